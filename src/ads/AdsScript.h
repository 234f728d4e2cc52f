#pragma once
// Shows the "video" advertisement on the levels whose game scene activates this component's
// object: initialises the ad service if it is not, and shows the placement between levels only,
// that is before the level's first touch: from its first frame it tries each frame, never while
// a finger is down (one held on from the scene before waits until it is lifted), and stops at the
// first touch of the level or after one show. It does not try while game time stands (a popup).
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
    const char* typeName() const override { return "AdsScript"; }
    void reflect(eng::Reflector&) override {}

    static constexpr const char* kPlacement = "video";

    /// Whether this build shows advertisements at all.
    static bool adsEnabled();
    /// The game identifier of this build.
    static const char* gameId();
    /// The installed ad service; the house service is installed on first use when there is none.
    static eng::AdService& service();

    /// Initialises the service if needed, then the first attempt.
    void Start() override;
    /// Watches for the level's first touch; an attempt each frame until then.
    void Update() override;
    /// Initialises the ad service with the game identifier, without test mode.
    void InitAds();
    /// One attempt: shows "video" when it is ready, no finger is down and game time runs.
    void ShowAds();
    /// Whether this scene may still show the advertisement (not touched, not shown yet).
    bool waiting() const { return waiting_; }

  private:
    static bool fingerDown();
    bool waiting_ = true;
    bool fingerFromBefore_ = false; // a finger down since before the scene, not this level's touch
};
