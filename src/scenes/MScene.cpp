#include "scenes/MScene.h"

#include "audio/MSound.h"
#include "core/MApplication.h"
#include "core/MAssets.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/scene/Drawing.h"
#include "platform/scene/Renderers.h"
#include "scenes/ParentalGate.h"
#include "ui/MButton.h"
#include "ui/MLabel.h"
#include "ui/MSlider.h"
#include "ui/MSprite.h"
#include "ui/MUIComponent.h"

#include <algorithm>

using eng::engine;

namespace {

template <class T> T* componentOn(const std::string& name) {
    eng::GameObject* o = engine().find(name);
    return o ? o->getComponent<T>() : nullptr;
}

void putOnLayer(const eng::GameObject& o, const char* layer) {
    if (auto* r = o.getComponent<eng::RenderComponent>()) r->setSortingLayerName(layer);
}

eng::Vec2 liveScreenSize() {
    return {static_cast<float>(engine().screenWidth()), static_cast<float>(engine().screenHeight())};
}

} // namespace

void MScene::reflect(eng::Reflector& r) {
    r.field("back", back);
    r.field("debugGameArea", debugGameArea);
    r.field("debugBanner", debugBanner);
}

// Geometry first, so that InitGui may read the application's areas; then the layout of what
// InitGui configured.
void MScene::Start() {
    resizeBase(layoutSize());
    InitGui();
    resizeGUI();
}

void MScene::Update() {
    OnUpdate();
    if (engine().input().backKeyDown()) OnBackClick();
    // One controller per screen counts (a popup's controller sits on top of the screen's).
    if (!isPopup()) checkPlayTime();
}

void MScene::checkPlayTime() {
    PlayTime& t = MApplication::instance().playTime;
    const float dt = engine().unscaledDeltaTime();
    t.tick(dt);
    // A parent busy at the gate is not interrupted.
    if (!t.due() || !mayRest() || ParentalGate::isOpen()) {
        restWait_ = 0;
        return;
    }
    restWait_ += dt;
    if (restWait_ < kRestDelay) return;
    OnRest();
    engine().loadScene("Rest");
}

void MScene::OnGUI() {
    // A change of screen size (a device rotation, a window resize) is noticed here. The scene's
    // layout size is used even if the scene had set another one.
    const eng::Vec2 live = liveScreenSize();
    if (screenSize.x != live.x || screenSize.y != live.y) {
        resizeBase(layoutSize());
        resizeGUI();
        OnResize();
    }
    if (debugBanner) {
        const float bw = MBanner::width(), bh = MBanner::height();
        // GUI pixels run from the top-left: this is a strip at the bottom centre of the screen.
        if (MAssets::getTexture("banner/banner"))
            eng::drawing::guiTexture("banner/banner", {(live.x - bw) * 0.5f, live.y - bh, bw, bh});
    }
    if (debugGameArea) {
        // The game area is taken as stored: its y is not flipped into GUI pixels.
        if (MAssets::getTexture("banner/test"))
            eng::drawing::guiTexture("banner/test", MApplication::instance().gameArea);
    }
}

void MScene::resize(float orthographiS) {
    resizeBase(orthographiS);
    resizeGUI();
    OnResize();
}

void MScene::resizeBase(float orthographiS) {
    MApplication& app = MApplication::instance();
    app.resize(orthographiS);
    screenSize = liveScreenSize();
    if (!back) return;
    MSprite* s = back->getComponent<MSprite>();
    if (!s) {
        eng::log::error("MScene " + name() + ": the background " + back->name() + " has no MSprite");
        return;
    }
    coverWith(*s, app.worldViewArea);
}

// Keeping the aspect; the excess is cut off on one axis.
void MScene::coverWith(MSprite& s, const eng::Rect& v) {
    s.setScaleY(1);
    s.setScaleX(1);
    const float scale = std::max(v.width / s.width(), v.height / s.height());
    s.setScaleY(scale);
    s.setScaleX(scale);
    s.setX(v.x + v.width * 0.5f);
    s.setY(v.y + v.height * 0.5f);
}

void MScene::resizeGUI() {
    for (MUIComponent* c : engine().findObjectsOfType<MUIComponent>())
        c->OnResize();
}

void MScene::distribToLayer() {
    for (MSprite* s : engine().findObjectsOfType<MSprite>())
        putOnLayer(s->gameObject(), "main");
    // UI components are sprites too: this pass overrides the one above for them.
    for (MUIComponent* c : engine().findObjectsOfType<MUIComponent>())
        putOnLayer(c->gameObject(), "ui");
    for (MScene* sc : engine().findObjectsOfType<MScene>())
        if (sc->isPopup()) putOnLayer(sc->gameObject(), "popup");
    if (!back || !back->getComponent<eng::RenderComponent>()) {
        eng::log::error("MScene " + name() + ": distribToLayer needs a background with a renderer");
        return;
    }
    putOnLayer(*back, "back");
}

void MScene::DestroyChildrens(const std::string& objName) {
    eng::GameObject* root = engine().find(objName);
    if (!root) return;
    std::vector<eng::GameObject*> doomed;
    root->visit(false, [&](const eng::GameObject& o) {
        if (o.name() != objName) doomed.push_back(const_cast<eng::GameObject*>(&o));
        return true;
    });
    // Flagged now, freed at the end of the frame; a destroyed object takes its children along.
    for (eng::GameObject* o : doomed)
        engine().destroy(*o);
}

MButton* MScene::getButton(const std::string& n) const {
    return componentOn<MButton>(n);
}
MLabel* MScene::getLabel(const std::string& n) const {
    return componentOn<MLabel>(n);
}
MSprite* MScene::getSprite(const std::string& n) const {
    return componentOn<MSprite>(n);
}
MSound* MScene::getSound(const std::string& n) const {
    return componentOn<MSound>(n);
}
MSlider* MScene::getSlider(const std::string& n) const {
    return componentOn<MSlider>(n);
}
