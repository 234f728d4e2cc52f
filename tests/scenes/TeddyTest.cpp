// The one teddy of the title screen and the rest screen lives without a touch: on the title it
// blinks and waves its arm, on the rest screen it breathes under its blanket and "z" rise; with
// less motion it stands still, and a paused game's clock holds it.
#include "ScreenFixture.h"

#include "platform/core/Random.h"
#include "platform/scene/Motion.h"
#include "platform/scene/Particles.h"
#include "ui/MCharacter.h"

class TeddyTest : public ScreenFixture {
  protected:
    void TearDown() override {
        eng::motion::setDecorative(true);
        ScreenFixture::TearDown();
    }
    /// Runs `seconds` of frames; true when `seen` held in one of them.
    bool seenWithin(float seconds, const std::function<bool()>& seen) {
        for (int f = 0; f < static_cast<int>(seconds * 60); ++f) {
            if (seen()) return true;
            driver->frames(1);
        }
        return false;
    }
};

TEST_F(TeddyTest, OnTheTitleItBlinksAndWavesWithinSixSeconds) {
    for (std::uint32_t seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        eng::random::seed(seed);
        start();
        ASSERT_TRUE(driver->load("Menu"));
        auto* bear = on<MCharacter>("Mascot");
        ASSERT_NE(bear, nullptr);
        const float rest = find("MascotArm")->transform().localRotation();
        bool blinked = false, waved = false;
        EXPECT_TRUE(seenWithin(6.f,
                               [&] {
                                   blinked = blinked || bear->face() == MCharacter::Face::Blink;
                                   waved = waved || find("MascotArm")->transform().localRotation() != rest;
                                   return blinked && waved;
                               }))
            << "blinked " << blinked << ", waved " << waved;
        driver.reset();
    }
}

TEST_F(TeddyTest, OnTheRestScreenItBreathesAndZRise) {
    start();
    ASSERT_TRUE(driver->load("Rest"));
    eng::GameObject* bear = find("TeddyBear");
    auto* z = on<eng::ParticleEmitter>("Zzz");
    ASSERT_TRUE(bear && z);
    const eng::Vec3 scale = bear->transform().localScale();
    EXPECT_TRUE(
        seenWithin(3.f, [&] { return bear->transform().localScale() != scale && z->aliveCount() > 0; }));
    // Its bed stays where it is: the breath is the bear's.
    EXPECT_EQ(find("Teddy")->transform().localScale(), (eng::Vec3{1, 1, 1}));
}

TEST_F(TeddyTest, LessMotionHoldsItStillAndAPauseHoldsItWhereItIs) {
    start();
    // As the parents' corner does: kept, so that the game's start applies it too, and applied.
    appFirst().profile.setLessMotion(true);
    eng::motion::setDecorative(false);
    ASSERT_TRUE(driver->load("Rest"));
    eng::GameObject* bear = find("TeddyBear");
    const eng::Vec3 scale = bear->transform().localScale();
    driver->frames(360);
    EXPECT_EQ(bear->transform().localScale(), scale);
    EXPECT_EQ(on<eng::ParticleEmitter>("Zzz")->aliveCount(), 0);

    eng::motion::setDecorative(true);
    driver->frames(40);
    driver->engine().setTimeScale(0);
    const eng::Vec3 held = bear->transform().localScale();
    driver->frames(120);
    EXPECT_EQ(bear->transform().localScale(), held);
    driver->engine().setTimeScale(1);
}
