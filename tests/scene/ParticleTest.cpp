// The particle emitter as a scene file places it: its pool, its life, the game clock that holds
// it, the seeded stream that fixes it and the motion switch that silences it.
#include "platform/core/Camera.h"
#include "platform/core/Random.h"
#include "platform/core/SceneFile.h"
#include "platform/scene/Driver.h"
#include "platform/scene/Motion.h"
#include "platform/scene/Particles.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace eng;

namespace {

// A template, placed as a scene file's entry places one: the copy carries every field.
constexpr const char* kTemplate = R"({"version": 1, "object":
  {"name": "Sparks", "position": [1, 2, 0], "components": [
    {"type": "ParticleEmitter", "sprite": "img/fx/sparkle", "sortingLayer": "ui", "sortingOrder": 5,
     "capacity": 8, "burstCount": 6, "lifetime": 0.5, "lifetimeJitter": 0, "speed": 3,
     "speedJitter": 1, "gravity": -4}]}})";

class ParticleTest : public ::testing::Test {
  protected:
    void SetUp() override {
        log::setEcho(false);
        driver = std::make_unique<Driver>(1280, 720);
        driver->engine().registerSceneBuilder("Sparks", [] {
            auto* cam = Engine::instance().createObject("Main Camera");
            cam->transform().setLocalPosition({0, 0, -10});
            cam->addComponent<Camera>()->orthographicSize = 3.6f;
            if (GameObject* t = scenefile::loadTemplateText(kTemplate, "sparks"))
                Engine::instance().instantiate(*t)->setName("Sparks");
        });
        ASSERT_TRUE(driver->load("Sparks"));
        emitter = driver->engine().find("Sparks")->getComponent<ParticleEmitter>();
        ASSERT_NE(emitter, nullptr);
    }
    void TearDown() override {
        motion::setDecorative(true);
        driver->engine().setTimeScale(1);
        driver.reset();
        log::setEcho(true);
    }
    std::unique_ptr<Driver> driver;
    ParticleEmitter* emitter = nullptr;
};

TEST_F(ParticleTest, SceneFileFieldsReachTheEmitter) {
    EXPECT_EQ(emitter->capacity, 8);
    EXPECT_EQ(emitter->burstCount, 6);
    EXPECT_FLOAT_EQ(emitter->gravity, -4.f);
    EXPECT_EQ(emitter->sortingLayerName(), "ui");
    EXPECT_TRUE(emitter->sprite);
    EXPECT_EQ(driver->log().count(LogLevel::Error), 0);
}

TEST_F(ParticleTest, BurstsShareAPoolAndDieAtTheEndOfTheirLife) {
    emitter->burst();
    EXPECT_EQ(emitter->aliveCount(), 6);
    EXPECT_EQ(emitter->started(), 1);
    // A second burst finds two free slots and takes the oldest four: never more than the pool.
    emitter->burst();
    EXPECT_EQ(emitter->aliveCount(), 8);
    EXPECT_EQ(emitter->started(), 2);
    // They spread away from the emitter and are gone by the end of their half second.
    driver->frames(10);
    const Bounds b = emitter->bounds();
    EXPECT_GT(b.size().x, 0.3f);
    EXPECT_GT(b.size().y, 0.3f);
    driver->frames(25);
    EXPECT_EQ(emitter->aliveCount(), 0);
}

TEST_F(ParticleTest, APausedGameHoldsItsParticles) {
    emitter->burst();
    driver->frames(3);
    const Bounds before = emitter->bounds();
    driver->engine().setTimeScale(0);
    driver->frames(120);
    EXPECT_EQ(emitter->aliveCount(), 6);
    const Bounds held = emitter->bounds();
    EXPECT_EQ(held.min, before.min);
    EXPECT_EQ(held.max, before.max);
    driver->engine().setTimeScale(1);
    driver->frames(40);
    EXPECT_EQ(emitter->aliveCount(), 0);
}

TEST_F(ParticleTest, TheSameSeedGivesTheSameParticlesAndLeavesTheGameStreamAlone) {
    auto run = [&](std::uint32_t seed) {
        random::seed(seed);
        emitter->burst();
        driver->frames(5);
        const Bounds b = emitter->bounds();
        const int game = random::range(0, 1000000);
        driver->frames(40);
        return std::make_tuple(b.min.x, b.min.y, b.max.x, b.max.y, game);
    };
    const auto first = run(7), again = run(7), other = run(8);
    EXPECT_EQ(first, again);
    EXPECT_NE(first, other);
    // Bursts draw from the effects' stream: the game's next number is the one without them.
    random::seed(7);
    EXPECT_EQ(std::get<4>(first), random::range(0, 1000000));
}

TEST_F(ParticleTest, LessMotionStartsNoDecorativeParticles) {
    motion::setDecorative(false);
    emitter->burst();
    emitter->rate = 30;
    emitter->play();
    driver->frames(10);
    EXPECT_EQ(emitter->aliveCount(), 0);
    EXPECT_EQ(emitter->started(), 0);
    // One that the rules need still shows.
    emitter->decorative = false;
    emitter->burst();
    EXPECT_EQ(emitter->aliveCount(), 6);
}

TEST_F(ParticleTest, AStreamEmitsItsRateInGameTime) {
    emitter->rate = 7.5f; // one every eight frames at 60 a second
    emitter->play();
    driver->frames(30);
    EXPECT_EQ(emitter->aliveCount(), 3);
    emitter->stop();
    driver->frames(40);
    EXPECT_EQ(emitter->aliveCount(), 0);
}

} // namespace
