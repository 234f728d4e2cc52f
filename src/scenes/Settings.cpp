#include "scenes/Settings.h"

#include "audio/MMusic.h"
#include "audio/MSound.h"
#include "core/MApplication.h"
#include "data/Localization.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/scene/Renderers.h"
#include "scenes/ParentalGate.h"
#include "scenes/SceneButtons.h"
#include "scenes/TextFit.h"
#include "ui/MButton.h"
#include "ui/MLabel.h"
#include "ui/MSlider.h"

using eng::engine;

namespace {

// A switched-off volume shows as a dimmed button with the crossed-out picture.
void showSwitch(MButton& b, float volume, const char* onPicture, const char* offPicture) {
    b.setAlpha(volume == 0 ? 0.5f : 1.f);
    b.setSrc(volume == 0 ? offPicture : onPicture);
}

// The bar never draws less than one pixel, so a drag cannot reach 0 by itself: the left end of
// the bar (one pixel or less) means off, so a child who slides it all the way gets silence.
float sliderVolume(const MSlider& s) {
    const float v = s.value();
    if (s.fillWidth > 0 && v * s.fillWidth <= 1.0001f) return 0;
    return v;
}

} // namespace

void Settings::reflect(eng::Reflector& r) {
    MScene::reflect(r);
    r.field("Title", Title);
    r.field("Mascot", Mascot);
}

void Settings::InitGui() {
    sbtn = getButton("SoundBtn");
    mbtn = getButton("MusicBtn");
    mslider = getSlider("MusicSlider");
    sslider = getSlider("SoundSlider");
    if (!sbtn || !mbtn || !mslider || !sslider) {
        eng::log::error("Settings: the scene needs SoundBtn, MusicBtn, SoundSlider and MusicSlider");
        return;
    }
    showSwitch(*sbtn, MSound::volume(), "img/ui/btn_sound_on", "img/ui/btn_sound_off");
    showSwitch(*mbtn, MMusic::volume(), "img/ui/btn_music_on", "img/ui/btn_music_off");
    mslider->setValue(MMusic::volume());
    sslider->setValue(MSound::volume());

    sbtn->onDown = [](MButton&) { scenes::playSound("DownSnd"); };
    sbtn->onClick = [this](MButton&) { switchSound(); };
    mbtn->onDown = [](MButton&) { scenes::playSound("DownSnd"); };
    mbtn->onClick = [this](MButton&) { switchMusic(); };
    scenes::wireButton(getButton("BackBtn"), "BackBtn", [] { engine().loadScene("Menu"); });
    // The parents' corner is for an adult only.
    scenes::wireButton(getButton("ParentsBtn"), "ParentsBtn",
                       [] { ParentalGate::open([] { engine().loadScene("Parents"); }); });
    mslider->onUpdate = [this](MSlider&) { musicSliderChanged(); };
    sslider->onUpdate = [this](MSlider&) { soundSliderChanged(); };

    if (MLabel* title = Title ? Title->getComponent<MLabel>() : nullptr) {
        title->setText(data::Localization::getText("setting"));
        if (title->text() == "Text") title->setText("Settings");
        titleSize_ = title->textSize();
        fitTitle();
        showMascot();
    } else {
        eng::log::error("Settings: Title needs an MLabel");
    }
    distribToLayer();
}

void Settings::OnResize() {
    fitTitle();
    showMascot();
}

// A tall screen has room below the controls: the mascot stands there. A wide one shows it beside
// the sliders when it fits there whole; on a narrower one it stays away.
void Settings::showMascot() {
    if (!Mascot) return;
    auto* r = Mascot->getComponent<eng::RenderComponent>();
    if (!r) return;
    const MApplication& app = MApplication::instance();
    bool fits = !app.isLandscape;
    if (!fits) {
        // Aligned first: the scene's start-up may run before the mascot's own.
        if (auto* ui = Mascot->getComponent<MUIComponent>()) ui->OnResize();
        const eng::Bounds m = r->bounds();
        const eng::Rect& v = app.worldViewArea;
        fits = m.min.x >= v.x && m.max.x <= v.xMax() && m.min.y >= v.y && m.max.y <= v.yMax();
        for (MSlider* s : {sslider, mslider})
            if (s && s->renderer()) {
                s->OnResize();
                fits = fits && m.min.x > s->renderer()->bounds().max.x + 0.2f;
            }
    }
    r->setEnabled(fits);
    // Its parts (the waving arm, the lids of a blink) go with it.
    for (eng::Transform* part : Mascot->transform().children())
        part->gameObject().setActive(fits);
}

// The heading stays clear of the back button in the corner, in every language and orientation.
void Settings::fitTitle() {
    MLabel* title = Title ? Title->getComponent<MLabel>() : nullptr;
    eng::TextMesh* t = title ? title->textMesh() : nullptr;
    if (!t || titleSize_ <= 0) return;
    MButton* backBtn = getButton("BackBtn");
    const float corner = backBtn ? backBtn->width() + 0.4f : 0.f;
    scenes::fitWidth(*t, titleSize_, MApplication::instance().worldViewArea.width - 2 * corner);
}

void Settings::OnBackClick() {
    // With the gate up the back key only closes the gate.
    if (ParentalGate::isOpen()) return;
    engine().loadScene("Menu");
}

void Settings::switchSound() {
    const float v = MSound::volume() == 0 ? 1.f : 0.f;
    MApplication::instance().profile.setSoundVolume(v);
    MSound::setVolume(v);
    showSwitch(*sbtn, MSound::volume(), "img/ui/btn_sound_on", "img/ui/btn_sound_off");
    sslider->setValue(MSound::volume());
    // At the new volume: silent when the sound has just been switched off.
    scenes::playSound("UpSnd");
}

void Settings::switchMusic() {
    const float v = MMusic::volume() == 0 ? 0.5f : 0.f;
    MApplication::instance().profile.setMusicVolume(v);
    MMusic::setVolume(v);
    showSwitch(*mbtn, MMusic::volume(), "img/ui/btn_music_on", "img/ui/btn_music_off");
    mslider->setValue(MMusic::volume());
    scenes::playSound("UpSnd");
}

void Settings::soundSliderChanged() {
    const float v = sliderVolume(*sslider);
    MApplication::instance().profile.setSoundVolume(v);
    MSound::setVolume(v);
    showSwitch(*sbtn, MSound::volume(), "img/ui/btn_sound_on", "img/ui/btn_sound_off");
}

void Settings::musicSliderChanged() {
    const float v = sliderVolume(*mslider);
    MApplication::instance().profile.setMusicVolume(v);
    MMusic::setVolume(v);
    showSwitch(*mbtn, MMusic::volume(), "img/ui/btn_music_on", "img/ui/btn_music_off");
}
