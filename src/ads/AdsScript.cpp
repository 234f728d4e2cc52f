/*
 * Start and Update both lead to ShowAds, which checks every condition for itself; waiting_ is the
 * latch between them, and once it is false nothing here sets it again.
 */
#include "ads/AdsScript.h"

#include "ads/HouseAdService.h"
#include "platform/ads/AdService.h"
#include "platform/core/Engine.h"
#include "platform/scene/Pointer.h"

#if !defined(GAME_ADS_ENABLED) || !defined(GAME_ADS_ID)
#error "GAME_ADS_ENABLED and GAME_ADS_ID come from the build (CMake options GAME_ADS and GAME_ADS_ID)"
#endif

bool AdsScript::adsEnabled() {
    return GAME_ADS_ENABLED != 0;
}

const char* AdsScript::gameId() {
    return GAME_ADS_ID;
}

eng::AdService& AdsScript::service() {
    if (!eng::ads::service()) eng::ads::setService(std::make_unique<HouseAdService>());
    return *eng::ads::service();
}

bool AdsScript::fingerDown() {
    const eng::Pointer finger = eng::pointer::primary();
    return finger.held || finger.fingers > 0;
}

void AdsScript::Start() {
    if (!adsEnabled()) return;
    if (!service().isInitialized()) InitAds();
    fingerFromBefore_ = fingerDown();
    // Has to precede ShowAds: an advertisement already on screen uses up this scene's turn.
    if (service().isShowing()) waiting_ = false;
    ShowAds();
}

void AdsScript::Update() {
    if (!adsEnabled() || !waiting_) return;
    if (!fingerDown()) {
        // Forgets the held-over finger for good: held at Start, lifted in frame 5, pressed in
        // frame 9, the attempts end in frame 9.
        fingerFromBefore_ = false;
    } else if (!fingerFromBefore_) {
        waiting_ = false; // the level has begun: no interstitial in the middle of play
        return;
    }
    ShowAds();
}

void AdsScript::InitAds() {
    service().initialise(gameId(), false);
}

void AdsScript::ShowAds() {
    // Returning here leaves waiting_ as it was, so a pause only postpones the attempt to a later
    // Update.
    if (!adsEnabled() || !waiting_ || fingerDown() || eng::engine().timeScale() == 0) return;
    eng::AdService& ads = service();
    if (!ads.isInitialized()) return; // asked for at Start; it may take a while
    if (ads.isReady(kPlacement)) {
        ads.show(kPlacement);
        waiting_ = false;
    }
}
