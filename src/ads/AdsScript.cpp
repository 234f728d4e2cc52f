/*
 * Runs a chain of ShowAds attempts in which each one made on an initialised service queues the
 * next by name. Start begins the chain, and service() supplies the house service if none is
 * installed.
 */
#include "ads/AdsScript.h"

#include "ads/HouseAdService.h"
#include "platform/ads/AdService.h"

#if !defined(GAME_ADS_ENABLED) || !defined(GAME_ADS_ID)
#error "GAME_ADS_ENABLED and GAME_ADS_ID come from the build (CMake options GAME_ADS and GAME_ADS_ID)"
#endif

AdsScript::AdsScript() {
    registerMethod("ShowAds", [this] { ShowAds(); });
}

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

void AdsScript::Start() {
    if (!adsEnabled()) return;
    if (!service().isInitialized()) InitAds();
    if (!service().isShowing()) ShowAds();
}

void AdsScript::InitAds() {
    service().initialise(gameId(), false);
}

void AdsScript::ShowAds() {
    if (!adsEnabled()) return;
    eng::AdService& ads = service();
    if (!ads.isInitialized()) {
        InitAds();
        return;
    }
    // With the house service initialised at 0 s, the first attempt finds nothing ready, the one at
    // 5 s shows, and the next comes at 305 s.
    float next = kRetryDelay;
    if (ads.isReady(kPlacement)) {
        ads.show(kPlacement);
        next = kNextAdDelay;
    }
    Invoke("ShowAds", next);
}
