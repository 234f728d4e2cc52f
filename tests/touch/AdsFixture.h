#pragma once
// A fake ad service that records every call, and a fixture that installs it (advertising must be
// on in the build).
#include "TouchFixture.h"
#include "ads/AdsScript.h"
#include "platform/ads/AdService.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

// Records every call; readiness from a moment of game time on.
class FakeAds : public eng::AdService {
  public:
    bool initialised = true;
    bool initialiseTakesEffect = true;
    bool showing = false;
    float readyFrom = 1e9f;
    int inits = 0;
    std::string initId;
    bool initTestMode = true;
    mutable std::vector<float> queries;
    mutable std::vector<std::string> placements;
    std::vector<float> shows;

    void initialise(const std::string& gameId, bool testMode) override {
        ++inits;
        initId = gameId;
        initTestMode = testMode;
        if (initialiseTakesEffect) initialised = true;
    }
    bool isInitialized() const override { return initialised; }
    bool isShowing() const override { return showing; }
    bool isReady(const std::string& placement) const override {
        queries.push_back(eng::engine().time());
        placements.push_back(placement);
        return eng::engine().time() >= readyFrom;
    }
    void show(const std::string& placement) override {
        shows.push_back(eng::engine().time());
        placements.push_back("show " + placement);
    }
};

class AdsFixture : public TouchFixture {
  protected:
    void SetUp() override {
        TouchFixture::SetUp();
        if (!AdsScript::adsEnabled()) GTEST_SKIP() << "advertising is off in this build";
    }
    FakeAds* installFake() {
        auto fake = std::make_unique<FakeAds>();
        FakeAds* raw = fake.get();
        eng::ads::setService(std::move(fake));
        return raw;
    }
    AdsScript* script() { return engine().createObject("ADS")->addComponent<AdsScript>(); }
    /// Brings game time to a multiple of `step`, so that steps of `step` keep it exact and
    /// delayed calls fall due exactly on a frame.
    void alignTime(float step) {
        for (int i = 0; i < 4 && std::fmod(engine().time(), step) != 0; ++i)
            driver->frames(1, step - std::fmod(engine().time(), step));
        ASSERT_EQ(std::fmod(engine().time(), step), 0.f);
    }
    /// Times relative to `t0`.
    static std::vector<float> since(const std::vector<float>& times, float t0) {
        std::vector<float> out;
        for (float t : times)
            out.push_back(t - t0);
        return out;
    }
    static void expectTimes(const std::vector<float>& got, const std::vector<float>& want, const char* what) {
        ASSERT_EQ(got.size(), want.size()) << what;
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_NEAR(got[i], want[i], 0.01f) << what << " #" << i;
    }
};
