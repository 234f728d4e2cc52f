#pragma once
// A headless game from the main menu with a fresh preference folder, the class-wide state of the
// game reset, and no URL ever opened.
#include "audio/MMusic.h"
#include "audio/MSound.h"
#include "core/MApplication.h"
#include "data/Localization.h"
#include "game/Registration.h"
#include "platform/core/Log.h"
#include "platform/scene/Driver.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace soak {

inline void resetGameState() {
    MApplication::resetForTests();
    MSound::resetForTests();
    MMusic::resetForTests();
    data::Localization::resetForTests();
}

class GameFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        eng::log::setEcho(false);
        resetGameState();
        driver = std::make_unique<eng::Driver>(1280, 720);
        registerGameComponents();
        driver->engine().setUrlHandler([this](const std::string& url) { urls.push_back(url); });
        ASSERT_TRUE(driver->load("Menu"));
        MApplication::instance();
    }
    void TearDown() override {
        driver.reset();
        resetGameState();
        eng::log::setEcho(true);
    }
    std::unique_ptr<eng::Driver> driver;
    std::vector<std::string> urls;
};

} // namespace soak
