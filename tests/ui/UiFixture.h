#pragma once
// A headless game for UI and scene tests: a temporary assets folder with box pictures made to
// order, a camera-only scene, a fresh preference folder and the class-wide game state reset.
#include "platform/scene/Drawing.h"
#include "platform/scene/Driver.h"
#include "platform/scene/Renderers.h"
#include "support/GameState.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

class UiFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        eng::log::setEcho(false);
        resetGameState();
    }
    void TearDown() override {
        driver.reset();
        resetGameState();
        eng::log::setEcho(true);
    }
    static void resetGameState() { testsupport::resetGameState(); }

    /// Starts the game on a w x h screen: camera scene, then the application object.
    void start(int w = 1280, int h = 720) {
        driver = std::make_unique<eng::Driver>(w, h);
        testsupport::registerCameraScene(*driver);
        driver->load("Cam");
        MApplication::instance();
    }
    /// A new screen size with the geometry recomputed, as after a rotation.
    void screen(int w, int h) {
        driver->resize(w, h);
        MApplication::instance().resize(3.6f);
    }

    /// A picture of w x h world units (an SVG of 100 pixels per unit).
    eng::SpriteRef picture(float w, float h) {
        const int pw = static_cast<int>(w * 100 + 0.5f), ph = static_cast<int>(h * 100 + 0.5f);
        const std::string path = "img/box_" + std::to_string(pw) + "x" + std::to_string(ph);
        assets.write(path + ".svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
                                        std::to_string(pw) + "\" height=\"" + std::to_string(ph) +
                                        "\"><rect width=\"" + std::to_string(pw) + "\" height=\"" +
                                        std::to_string(ph) + "\" fill=\"#336699\"/></svg>");
        eng::SpriteRef r = eng::SpriteRef::load(path);
        EXPECT_TRUE(r.sprite) << path;
        return r;
    }
    /// An object showing a w x h picture at `pos`, with component T added.
    template <class T>
    T* make(const std::string& name, float w, float h, eng::Vec3 pos = {}, eng::Transform* parent = nullptr) {
        eng::GameObject* o = driver->engine().createObject(name, parent);
        if (w > 0 && h > 0) o->addComponent<eng::SpriteRenderer>()->setSprite(picture(w, h));
        o->transform().setPosition(pos);
        return o->template addComponent<T>();
    }
    eng::Vec3 screenToWorld(eng::Vec2 s) const {
        return eng::Camera::main()->screenToWorldPoint({s.x, s.y, 0});
    }

    testsupport::TempDir assets;
    testsupport::AssetRoot root{assets.path()};
    std::unique_ptr<eng::Driver> driver;
};
