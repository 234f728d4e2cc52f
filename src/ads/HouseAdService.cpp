/*
 * Serves one placement by instantiating a template and tracking the resulting object by id.
 * Initialising and each successful show arm a two-second wait, and isReady refuses until it has
 * passed and the object is gone. Nothing reports the closing back here: overlay() finds it out on
 * each query.
 */
#include "ads/HouseAdService.h"

#include "ads/HouseAd.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

using eng::engine;

void HouseAdService::initialise(const std::string& gameId, bool testMode) {
    gameId_ = gameId;
    testMode_ = testMode;
    // A repeated call updates the identifier and mode but does not restart the wait.
    if (initialised_) return;
    initialised_ = true;
    readySince_ = engine().time() + kReadyDelay;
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
    // Armed at 100 s, readySince_ is 102: a clock at 101 is refused, while 102 passes, and so does
    // 5.
    const float now = engine().time();
    // A clock behind the moment of the last arming belongs to a fresh engine: count it ripe.
    return now >= readySince_ || now < readySince_ - kReadyDelay;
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
        // A failed show leaves overlay_ and readySince_ alone, so the placement stays ready for
        // another try.
        if (o) engine().destroy(*o);
        return;
    }
    o->setName("HouseAd");
    overlay_ = o->id();
    readySince_ = engine().time() + kReadyDelay;
}
