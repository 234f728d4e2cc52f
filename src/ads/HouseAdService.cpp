#include "ads/HouseAdService.h"

#include "ads/HouseAd.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

using eng::engine;

void HouseAdService::initialise(const std::string& gameId, bool testMode) {
    gameId_ = gameId;
    testMode_ = testMode;
    if (initialised_) return;
    initialised_ = true;
    armedAt_ = engine().time();
    eng::log::info("Ads: house advertisement ready to serve game " + gameId);
}

HouseAd* HouseAdService::overlay() const {
    if (overlay_ == 0) return nullptr;
    eng::GameObject* o = engine().findById(overlay_);
    if (!o || o->isDestroyed()) return nullptr;
    return o->getComponent<HouseAd>();
}

bool HouseAdService::isReady(const std::string& placement) const {
    if (!initialised_ || placement != kPlacement || isShowing()) return false;
    // The time elapsed since the arming, not a moment compared with a moment moved by the delay:
    // in float, that moved moment minus the delay may lie after the arming. A clock behind the
    // arming belongs to a fresh engine: count it ripe.
    const float elapsed = engine().time() - armedAt_;
    return elapsed >= kReadyDelay || elapsed < 0;
}

void HouseAdService::show(const std::string& placement) {
    if (!isReady(placement)) {
        eng::log::error("Ads: placement " + placement + " is not ready");
        return;
    }
    eng::GameObject* tpl = engine().loadTemplate(kTemplate);
    eng::GameObject* o = tpl ? engine().instantiate(*tpl) : nullptr;
    if (!o || !o->getComponent<HouseAd>()) {
        eng::log::error(std::string("Ads: template ") + kTemplate + " missing or without HouseAd");
        if (o) engine().destroy(*o);
        return;
    }
    o->setName("HouseAd");
    overlay_ = o->id();
    armedAt_ = engine().time();
}
