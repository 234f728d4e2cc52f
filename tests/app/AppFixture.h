#pragma once
// A headless game with a camera-only scene, a fresh preference folder and the class-wide state
// of the game reset.
#include "audio/MMusic.h"
#include "audio/MSound.h"
#include "core/MApplication.h"
#include "data/Localization.h"
#include "platform/core/Camera.h"
#include "platform/scene/Driver.h"

#include <gtest/gtest.h>
#include <memory>

class AppFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        eng::log::setEcho(false);
        resetGameState();
        driver = std::make_unique<eng::Driver>(1280, 720);
        driver->engine().registerSceneBuilder("Cam", [] {
            auto* cam = eng::Engine::instance().createObject("Main Camera");
            cam->transform().setLocalPosition({0, 0, -10});
            cam->addComponent<eng::Camera>()->orthographicSize = 3.6f;
        });
        driver->load("Cam");
    }
    void TearDown() override {
        driver.reset();
        resetGameState();
        eng::log::setEcho(true);
    }
    static void resetGameState() {
        MApplication::resetForTests();
        MSound::resetForTests();
        MMusic::resetForTests();
        data::Localization::resetForTests();
    }
    std::unique_ptr<eng::Driver> driver;
};
