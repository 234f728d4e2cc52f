// The play bot plays levels through the real UI, from the main menu, with injected touches only.
#include "bot/PlayBot.h"
#include "SoakSupport.h"
#include "game/Game.h"

#include <cstdio>

namespace {

class PlayBotTest : public soak::GameFixture {
  protected:
    bot::PlayBot player{[this] {
        driver->frames(1);
        return true;
    }};
    /// The game scene at level index 5, past the first level's cue, started and laid out.
    Game* startLevelSix() {
        driver->engine().prefs().setInt("CurLvl", 5);
        driver->engine().prefs().setInt("firstLevelPlayed", 1);
        if (!driver->load("Game")) return nullptr;
        driver->frames(30);
        return Game::instance();
    }
    void expectNoErrors() {
        for (const auto& line : driver->log().lines())
            if (line.level == eng::LogLevel::Error) ADD_FAILURE() << line.text;
    }
};

TEST_F(PlayBotTest, PlaysTheFirstLevelsFromTheMenu) {
    // Level 1 through the level select, the others through the next-level button and the
    // level-finished popup; level 7 is the first with the advertisement object switched on.
    ASSERT_TRUE(player.play(8)) << player.failure();
    EXPECT_EQ(player.completed(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(driver->engine().prefs().getInt("CurLvl", -1), 7);
    expectNoErrors();
    std::printf("bot: %zu levels in %ld frames\n", player.completed().size(), player.framesRun());
}

TEST_F(PlayBotTest, ContinuesAStoredLevelWithStagedInjuriesAndTwoCharacters) {
    // Level 30 is locked in the level select, so the bot continues the stored level; from level
    // 25 on both characters carry two- and three-stage injuries.
    driver->engine().prefs().setInt("CurLvl", 29);
    ASSERT_TRUE(player.play(2, 29)) << player.failure();
    EXPECT_EQ(player.completed(), (std::vector<int>{29, 30}));
    Game* game = Game::instance();
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->CurrentCountHeal, game->TotalCountHeal);
    EXPECT_TRUE(game->Girl2->activeSelf());
    expectNoErrors();
}

// A run stopped mid-stroke (the window closed, or a caller that wants half a level healed) lifts
// the finger where it is: lifted at the end of the planned path, the held instrument would jump
// there across the injuries between and heal them.
TEST_F(PlayBotTest, AStoppedRunLiftsTheFingerWhereItIs) {
    Game* game = startLevelSix();
    ASSERT_NE(game, nullptr);
    const int half = game->TotalCountHeal / 2;
    ASSERT_GT(half, 1);
    bot::PlayBot stopping([&] {
        driver->frames(1);
        return game->CurrentCountHeal < half;
    });
    EXPECT_FALSE(stopping.healLevel(*game));
    EXPECT_EQ(stopping.failure(), "the run was stopped");
    driver->frames(30);
    EXPECT_EQ(game->CurrentCountHeal, half) << "of " << game->TotalCountHeal;
}

// Both drivers carry out the same decisions: a level left without injuries can only be drawn
// anew, through the back key and the pause popup's replay, and then it is healed.
TEST_F(PlayBotTest, BothDriversReplayALevelWithoutInjuries) {
    using Aim = bot::PlayBot::Aim;
    for (const bool gestures : {false, true}) {
        SCOPED_TRACE(gestures ? "gesture player" : "play");
        Game* emptied = startLevelSix();
        ASSERT_NE(emptied, nullptr);
        emptied->HideDamage();
        driver->frames(1);
        emptied->TotalCountHeal = 0;
        ASSERT_EQ(bot::PlayBot::nextGesture().aim, Aim::EmptyLevel);
        const eng::ObjectId before = emptied->gameObject().id();
        if (gestures) {
            bot::GesturePlayer g(1);
            int frames = 0;
            while (g.step() && frames < 60 * 60) {
                driver->frames(1);
                ++frames;
            }
            EXPECT_EQ(g.completed(), 1) << "after " << frames << " frames";
        } else {
            ASSERT_TRUE(player.play(1, 5)) << player.failure();
            EXPECT_EQ(player.completed(), (std::vector<int>{5}));
        }
        Game* replayed = Game::instance();
        ASSERT_NE(replayed, nullptr);
        EXPECT_NE(replayed->gameObject().id(), before) << "the level was drawn anew";
        EXPECT_GT(replayed->TotalCountHeal, 0);
        EXPECT_EQ(replayed->CurrentCountHeal, replayed->TotalCountHeal);
    }
    expectNoErrors();
}

TEST_F(PlayBotTest, GesturePlayerPlaysLevelsAPieceOfAGestureAFrame) {
    // The browser's form of the bot: it never runs a frame itself. Eight levels take in the
    // advertisement from level 7 on.
    bot::GesturePlayer gestures(8);
    int frames = 0;
    while (gestures.step() && frames < 60 * 60 * 10) {
        driver->frames(1);
        ++frames;
    }
    EXPECT_EQ(gestures.completed(), 8);
    // The eighth level's next-level tap ends the run: the ninth is not started yet.
    EXPECT_EQ(driver->engine().prefs().getInt("CurLvl", -1), 7);
    expectNoErrors();
    std::printf("gesture player: 8 levels in %d frames\n", frames);
}

} // namespace
