// The game's reset of its class-wide state: after a game with an ad service installed, nothing of
// it reaches the next game started in the process.
#include "game/ClassState.h"
#include "GameFixture.h"
#include "platform/ads/AdService.h"
#include "platform/scene/Drawing.h"

#include <memory>
#include <string>

namespace {

class ClassStateTest : public GameFixture {};

struct NoAds : eng::AdService {
    void initialise(const std::string&, bool) override {}
    bool isInitialized() const override { return true; }
    bool isShowing() const override { return false; }
    bool isReady(const std::string&) const override { return false; }
    void show(const std::string&) override {}
};

TEST_F(ClassStateTest, AGameLeavesNothingBehindForTheNext) {
    startLevel(0);
    eng::ads::setService(std::make_unique<NoAds>());
    // Everything the reset is for must be held here, or the test shows nothing.
    ASSERT_TRUE(MApplication::exists());
    ASSERT_NE(MSound::registry(), nullptr);
    ASSERT_NE(MMusic::registry(), nullptr);
    ASSERT_TRUE(data::Localization::dictionary().has_value());
    ASSERT_GT(eng::drawing::textures().size(), 0u);
    ASSERT_NE(eng::ads::service(), nullptr);

    driver.reset();
    // The pictures went with the game's engine; the class-wide state is the game's to reset.
    EXPECT_EQ(eng::drawing::textures().size(), 0u);
    game::resetClassState();
    EXPECT_FALSE(MApplication::exists());
    EXPECT_EQ(MSound::registry(), nullptr);
    EXPECT_EQ(MMusic::registry(), nullptr);
    EXPECT_FALSE(data::Localization::dictionary().has_value());
    EXPECT_EQ(eng::ads::service(), nullptr);
}

} // namespace
