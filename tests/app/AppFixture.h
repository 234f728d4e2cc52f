#pragma once
// A headless game with a camera-only scene, a fresh preference folder and the class-wide state
// of the game reset.
#include "support/GameState.h"

#include <gtest/gtest.h>
#include <memory>

class AppFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        eng::log::setEcho(false);
        resetGameState();
        driver = std::make_unique<eng::Driver>(1280, 720);
        testsupport::registerCameraScene(*driver);
        driver->load("Cam");
    }
    void TearDown() override {
        driver.reset();
        resetGameState();
        eng::log::setEcho(true);
    }
    static void resetGameState() { testsupport::resetGameState(); }
    std::unique_ptr<eng::Driver> driver;
};
