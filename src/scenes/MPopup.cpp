#include "scenes/MPopup.h"

#include "core/MApplication.h"
#include "data/Localization.h"
#include "platform/core/Camera.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Prefs.h"
#include "platform/scene/Physics.h"
#include "platform/scene/Renderers.h"
#include "platform/scene/Tweens.h"
#include "scenes/MFinish.h"
#include "scenes/MFinishLvl.h"
#include "scenes/MPause.h"
#include "scenes/SceneButtons.h"
#include "scenes/TextFit.h"
#include "ui/MButton.h"
#include "ui/MLabel.h"
#include "ui/MSprite.h"

#include <algorithm>

using eng::engine;

namespace {
void putOnPopupLayer(const eng::Component* c) {
    if (!c) return;
    if (auto* r = c->gameObject().getComponent<eng::RenderComponent>()) r->setSortingLayerName("popup");
}
} // namespace

void MPopup::reflect(eng::Reflector& r) {
    MScene::reflect(r);
    r.ref("label", label, "MLabel");
    r.ref("menuBtn", menuBtn, "MButton");
    r.ref("resumeBtn", resumeBtn, "MButton");
    r.ref("replayBtn", replayBtn, "MButton");
    r.field("labelWidth", labelWidth);
}

void MPopup::InitGui() {
    MApplication& app = MApplication::instance();
    app.setPause(true);
    scenes::wireButton(menuBtn, "menuBtn", [] { engine().loadScene("Menu"); });
    scenes::wireButton(replayBtn, "replayBtn", [] { engine().loadScene("Game"); });
    if (back) putOnPopupLayer(back->getComponent<eng::RenderComponent>());
    putOnPopupLayer(menuBtn);
    putOnPopupLayer(resumeBtn);
    putOnPopupLayer(replayBtn);

    if (!back || !back->getComponent<MSprite>())
        eng::log::error("MPopup " + name() + ": the background needs an MSprite");
    if (!gameObject().getComponent<eng::BoxCollider2D>())
        eng::log::error("MPopup " + name() + ": no box collider on the popup");
    overlay_->refit(true);
    ready_ = true;
}

// Up from the frame the popup is made, not from its InitGui in the next: two openers in one frame
// (the pause button and the level's end) must see the first, and the scene under it must not take
// that frame's touches.
// Its look is finished here too: a delayed opener makes the popup after the frame's Start pass,
// so the first frame shows it before its InitGui, and a template's text or size must not flash.
void MPopup::Awake() {
    overlay_ = &eng::Overlay::on(gameObject(), kOverlayKind, kOverlayRank);
    overlay_->cover = gameObject().getComponent<eng::BoxCollider2D>();
    overlay_->onFit = [this](const eng::Rect& v) { fitToView(v); };
    // A bounce in: BackOut overshoots a little and settles. The overlay refits with each step, so
    // the dim keeps covering the view while the panel grows.
    entrance_ = kEntranceFrom;
    overlay_->refit(true);
    if (label) labelSize_ = label->textSize();
    prepareLabel();
    fitLabel();
    eng::tween::Options in;
    in.ease = eng::Ease::BackOut;
    in.frameClock = true;
    eng::tween::value(gameObject(), kEntranceSeconds, in, [this](float t) {
        entrance_ = kEntranceFrom + (1 - kEntranceFrom) * t;
        fitted_ = false; // the label is measured at the popup's size of the moment
        if (overlay_) overlay_->refit(true);
    });
}

void MPopup::close() {
    // What the popup shows, copied into a plain picture without a collider or a button, so that
    // the popup itself (its overlay, its hold on the game) is gone at once.
    eng::GameObject& ghost = *engine().createObject("PopupOut");
    ghost.transform().setPosition(transform().position());
    const eng::Vec3 gs = transform().lossyScale();
    ghost.transform().setLocalScale(gs);
    for (eng::SpriteRenderer* sr : gameObject().getComponentsInChildren<eng::SpriteRenderer>(false)) {
        if (!sr->enabled()) continue;
        eng::GameObject* o = engine().createObject("PopupOutPart", &ghost.transform());
        const eng::Vec3 ls = sr->transform().lossyScale();
        o->transform().setLocalScale({gs.x != 0 ? ls.x / gs.x : 1, gs.y != 0 ? ls.y / gs.y : 1, 1});
        o->transform().setPosition(sr->transform().position());
        o->transform().setRotation(sr->transform().rotation());
        auto* copy = o->addComponent<eng::SpriteRenderer>();
        copy->setSprite(sr->sprite());
        copy->setSortingLayerID(sr->sortingLayerID());
        copy->sortingOrder = sr->sortingOrder;
        copy->materialColor = sr->materialColor;
    }
    eng::tween::scale(ghost, {gs.x * kEntranceFrom, gs.y * kEntranceFrom, 1}, kExitSeconds,
                      {0, eng::Ease::BackIn, {}});
    eng::tween::alpha(ghost, 0, kExitSeconds, {0, eng::Ease::QuadIn, [&ghost] { engine().destroy(ghost); }});
    engine().destroy(gameObject());
}

float MPopup::layoutSize() const {
    const eng::Camera* cam = eng::Camera::main();
    const float appHeight = MApplication::instance().appHeight;
    if (!cam || cam->orthographicSize <= 0 || appHeight <= 0) return MScene::layoutSize();
    return cam->orthographicSize * 720.f / appHeight;
}

void MPopup::setLabel(const std::string& text) {
    if (!label) return;
    label->setText(text);
    fitLabel();
}

void MPopup::fitLabel() {
    eng::TextMesh* t = label ? label->textMesh() : nullptr;
    if (!t) return;
    // Measured at the popup's size of the moment (it grows as it comes in).
    scenes::fitWidth(*t, labelSize_, labelWidth * fitScale_ * entrance_);
    fittedText_ = t->text;
    fitted_ = true;
}

// The panel sits on the middle of what the camera shows (also when the game's camera has been
// panned away from the origin) and the background covers all of it. The overlay redoes it
// whenever the view changes while the popup is up: a resize lays the game out again and may move
// the camera under the popup.
void MPopup::fitToView(const eng::Rect& v) {
    const eng::Vec3 centre{v.x + v.width * 0.5f, v.y + v.height * 0.5f, transform().position().z};
    transform().setPosition(centre);
    // On a narrow phone the panel (with the trophy on top) would run past the screen's sides:
    // the whole popup shrinks to fit. The dim is covered below, after the scale.
    transform().setLocalScale({1, 1, 1});
    // The popup is drawn for the view of the default zoom; at the player's zoom it keeps its size
    // on the screen (the camera is the game's and stays where the player left it).
    const float appHeight = MApplication::instance().appHeight;
    const float designHeight = 2 * kDesignSize / 720.f * (appHeight > 0 ? appHeight : 720.f);
    float k = v.height > 0 ? v.height / designHeight : 1.f;
    if (const auto* panel = gameObject().getComponent<eng::RenderComponent>()) {
        const eng::Vec3 size = panel->bounds().size();
        if (size.x > 0) k = std::min(k, v.width * kViewShare / size.x);
        if (size.y > 0) k = std::min(k, v.height * kViewShare / size.y);
    }
    transform().setLocalScale({k * entrance_, k * entrance_, 1});
    if (k != fitScale_) fitted_ = false; // the label's room shrank or grew with the panel
    fitScale_ = k;
    if (MSprite* s = back ? back->getComponent<MSprite>() : nullptr) coverWith(*s, v);
}

// The scene base's re-layout has just fitted the background to the application's view area,
// which is not centred on a panned camera: the popup's own fit comes back.
void MPopup::OnResize() {
    if (overlay_) overlay_->refit(true);
}

void MPopup::OnUpdate() {
    eng::TextMesh* t = label ? label->textMesh() : nullptr;
    if (!t || (fitted_ && t->text == fittedText_)) return;
    fitLabel();
}

void MPopup::OnDestroy() {
    if (MApplication::exists())
        MApplication::instance().setPause(false);
    else
        engine().setTimeScale(1);
}

// ---------------------------------------------------------------- pause

void MPause::InitGui() {
    MPopup::InitGui();
    scenes::wireButton(resumeBtn, "resumeBtn", [this] { close(); });
}

void MPause::prepareLabel() {
    if (label) label->setText(data::Localization::getText("pause"));
}

void MPause::OnBackClick() {
    close();
}

// ---------------------------------------------------------------- finish

void MFinish::InitGui() {
    MPopup::InitGui();
    scenes::wireButton(resumeBtn, "resumeBtn", [] {
        MApplication::instance().setPause(false);
        engine().loadScene("Levels");
    });
}

void MFinish::OnBackClick() {
    engine().loadScene("Menu");
}

// ---------------------------------------------------------------- level finished

void MFinishLvl::reflect(eng::Reflector& r) {
    MPopup::reflect(r);
    r.field("BackLvl", BackLvl);
    r.field("labelKey", labelKey);
}

void MFinishLvl::InitGui() {
    MPopup::InitGui();
    scenes::wireButton(resumeBtn, "resumeBtn", [] { engine().loadScene("Game"); });
    // The next-level button has stored the next level already.
    scenes::wireButton(replayBtn, "replayBtn", [this] {
        if (healedLevel >= 0)
            engine().prefs().setInt(MApplication::instance().profile.key("CurLvl"), healedLevel);
        engine().loadScene("Game");
    });
}

void MFinishLvl::prepareLabel() {
    if (label && !labelKey.empty()) label->setText(data::Localization::getText(labelKey));
}

void MFinishLvl::OnBackClick() {
    engine().loadScene("Menu");
}
