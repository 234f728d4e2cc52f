#pragma once
// The advertising service the game ships with: an interstitial of the maker's other game,
// drawn from the game's own pictures. It works offline and sends nothing anywhere: no network,
// no tracking, no personal data. The game identifier is only kept.
//
// Readiness: the placement "video" becomes ready kReadyDelay seconds of game time after
// initialisation; after a show, once the interstitial is closed and kReadyDelay has passed since
// it was shown.
// Game time is used so that a paused game (time scale 0) does not ripen an advertisement behind
// its pause popup.
#include "platform/ads/AdService.h"
#include "platform/core/Object.h"

#include <string>

class HouseAd;

class HouseAdService : public eng::AdService {
  public:
    static constexpr const char* kPlacement = "video";
    static constexpr const char* kTemplate = "templates/house_ad";
    static constexpr float kReadyDelay = 2.f;

    void initialise(const std::string& gameId, bool testMode) override;
    bool isInitialized() const override { return initialised_; }
    bool isShowing() const override { return overlay() != nullptr; }
    bool isReady(const std::string& placement) const override;
    void show(const std::string& placement) override;

    const std::string& gameId() const { return gameId_; }
    bool testMode() const { return testMode_; }
    /// The interstitial on screen, or null.
    HouseAd* overlay() const;

  private:
    bool initialised_ = false;
    bool testMode_ = false;
    std::string gameId_;
    float armedAt_ = 0; // game time of the arming; "video" is ready kReadyDelay after it
    eng::ObjectId overlay_ = 0;
};
