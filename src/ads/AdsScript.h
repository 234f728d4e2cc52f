#pragma once
// Shows the "video" advertisement on the levels whose game scene activates this component's
// object: initialises the ad service if it is not, shows the placement as soon as it is ready
// (polling every 5 s of game time), then offers it again every 300 s while the scene lasts.
// Attempts are delayed calls in game time, so they wait while a popup holds the time scale at 0.
//
// Build settings: GAME_ADS_ENABLED (0 turns advertising off: the component then does nothing)
// and GAME_ADS_ID, the seven-digit game identifier of the ad service.
#include "platform/core/Object.h"
#include "platform/core/Reflect.h"

namespace eng {
class AdService;
}

class AdsScript : public eng::Component {
  public:
    AdsScript();
    const char* typeName() const override { return "AdsScript"; }
    void reflect(eng::Reflector&) override {}

    static constexpr const char* kPlacement = "video";
    static constexpr float kRetryDelay = 5.f;
    static constexpr float kNextAdDelay = 300.f;

    /// Whether this build shows advertisements at all.
    static bool adsEnabled();
    /// The game identifier of this build.
    static const char* gameId();
    /// The installed ad service; the house service is installed on first use when there is none.
    static eng::AdService& service();

    /// Initialises the service if needed, then one attempt unless an advertisement is showing.
    void Start() override;
    /// Initialises the ad service with the game identifier, without test mode.
    void InitAds();
    /// One attempt: shows "video" when ready and schedules the next attempt (5 s, or 300 s
    /// after a show). On a service that is not initialised it only initialises it and stops.
    void ShowAds();
};
