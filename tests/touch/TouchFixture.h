#pragma once
// A headless game for the touch, carousel and advertisement tests: every game component
// registered, a camera-only scene on a 1280 x 720 screen, the application object, no ad service
// installed and the class-wide game state reset.
#include "audio/MMusic.h"
#include "audio/MSound.h"
#include "core/MApplication.h"
#include "core/MAssets.h"
#include "data/Localization.h"
#include "game/Registration.h"
#include "platform/ads/AdService.h"
#include "platform/core/Camera.h"
#include "platform/scene/Driver.h"
#include "platform/scene/Physics.h"
#include "platform/scene/Renderers.h"
#include "scenes/MPopup.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

class TouchFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        eng::log::setEcho(false);
        resetGameState();
        driver = std::make_unique<eng::Driver>(1280, 720);
        registerGameComponents();
        driver->engine().registerSceneBuilder("Cam", [] {
            auto* cam = eng::Engine::instance().createObject("Main Camera");
            cam->transform().setLocalPosition({0, 0, -10});
            cam->addComponent<eng::Camera>()->orthographicSize = 3.6f;
        });
        ASSERT_TRUE(driver->load("Cam"));
        MApplication::instance();
    }
    void TearDown() override {
        driver.reset();
        resetGameState();
        eng::log::setEcho(true);
    }
    static void resetGameState() {
        MApplication::resetForTests();
        MAssets::resetForTests();
        MSound::resetForTests();
        MMusic::resetForTests();
        data::Localization::resetForTests();
        eng::ads::setService(nullptr);
    }

    eng::Engine& engine() { return driver->engine(); }
    /// A new object showing the picture at `sprite` (a resource path) at `pos`.
    eng::GameObject* pictureObject(const std::string& name, const std::string& sprite, eng::Vec3 pos = {}) {
        eng::GameObject* o = engine().createObject(name);
        o->addComponent<eng::SpriteRenderer>()->setSprite(eng::SpriteRef::load(sprite));
        o->transform().setPosition(pos);
        return o;
    }
    eng::Vec2 screenOf(eng::Vec3 world) const { return eng::Camera::main()->worldToScreenPoint(world).xy(); }
    eng::Vec2 screenOf(const eng::GameObject& o) const { return screenOf(o.transform().position()); }
    /// Runs frames of `dt` until `seconds` of game time have passed.
    void seconds(float s, float dt = 1.f / 60.f) { driver->frames(static_cast<int>(s / dt + 0.5f), dt); }

    std::unique_ptr<eng::Driver> driver;
};
