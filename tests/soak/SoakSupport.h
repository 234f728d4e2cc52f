#pragma once
// A headless game from the main menu with a preference folder of its own, the class-wide state of
// the game reset, and no URL ever opened: each one is recorded, with whether the parental gate was
// up when it was asked for (the gate's right answer opens it from within the gate). restart() ends the game
// and starts it again on the same preferences, as a player who closes and reopens it.
#include "core/MApplication.h"
#include "game/Registration.h"
#include "platform/ads/AdService.h"
#include "platform/core/Log.h"
#include "platform/scene/Driver.h"
#include "scenes/ParentalGate.h"
#include "support/GameState.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace soak {

class GameFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        eng::log::setEcho(false);
        std::random_device rd;
        prefs = std::filesystem::temp_directory_path() /
                ("doctor-soak-" + std::to_string(rd()) + std::to_string(rd()));
        start();
    }
    void TearDown() override {
        stop();
        std::error_code ec;
        std::filesystem::remove_all(prefs, ec);
        eng::log::setEcho(true);
    }
    void restart(int width, int height) {
        stop();
        start(width, height);
    }
    /// Error lines of every run so far (the current one included).
    std::vector<std::string> errorLines() const {
        std::vector<std::string> out = earlierErrors;
        for (const auto& line : driver->log().lines())
            if (line.level == eng::LogLevel::Error) out.push_back(line.text);
        return out;
    }

    std::unique_ptr<eng::Driver> driver;
    std::vector<std::string> urls;
    /// URLs asked for while no parental gate was up.
    std::vector<std::string> ungatedUrls;
    std::filesystem::path prefs;

  private:
    void start(int width = 1280, int height = 720) {
        // A started game has a fresh ad service, as after a real start; and a run is the same
        // whichever runs came before it in the process.
        testsupport::resetGameState();
        eng::RuntimeOptions options; // headless
        options.width = width;
        options.height = height;
        options.prefsFolder = prefs;
        driver = std::make_unique<eng::Driver>(options);
        registerGameComponents();
        driver->engine().setUrlHandler([this](const std::string& url) {
            urls.push_back(url);
            if (!ParentalGate::isOpen()) ungatedUrls.push_back(url);
        });
        ASSERT_TRUE(driver->load("Menu"));
        MApplication::instance();
    }
    void stop() {
        if (!driver) return;
        for (const auto& line : driver->log().lines())
            if (line.level == eng::LogLevel::Error) earlierErrors.push_back(line.text);
        driver.reset();
        testsupport::resetGameState();
    }
    std::vector<std::string> earlierErrors;
};

} // namespace soak
