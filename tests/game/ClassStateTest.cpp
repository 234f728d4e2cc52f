// The game's reset of its class-wide state: after a game with a popup up and an ad service
// installed, nothing of it reaches the next game started in the process.
#include "game/ClassState.h"
#include "GameFixture.h"
#include "platform/scene/Drawing.h"

namespace {

class ClassStateTest : public GameFixture {};

TEST_F(ClassStateTest, AGameLeavesNothingBehindForTheNext) {
    startLevel(0);
    AdCover ad;
    MPopup::shown = true;
    // Everything the reset is for must be held here, or the test shows nothing.
    ASSERT_TRUE(MApplication::exists());
    ASSERT_NE(MSound::registry(), nullptr);
    ASSERT_NE(MMusic::registry(), nullptr);
    ASSERT_TRUE(data::Localization::dictionary().has_value());
    ASSERT_GT(eng::drawing::textures().size(), 0u);
    ASSERT_NE(eng::ads::service(), nullptr);

    driver.reset();
    game::resetClassState();
    EXPECT_FALSE(MApplication::exists());
    EXPECT_EQ(MSound::registry(), nullptr);
    EXPECT_EQ(MMusic::registry(), nullptr);
    EXPECT_FALSE(data::Localization::dictionary().has_value());
    EXPECT_EQ(eng::drawing::textures().size(), 0u);
    EXPECT_FALSE(MPopup::shown);
    EXPECT_EQ(eng::ads::service(), nullptr);
}

} // namespace
