// The idle cue only draws: the play bot's twenty levels take the same frames whether the cue
// keeps coming up or is switched off.
#include "SoakSupport.h"
#include "bot/PlayBot.h"

#include "game/HintCue.h"
#include "platform/core/Engine.h"
#include "platform/core/Random.h"

#include <filesystem>

namespace {

constexpr std::uint32_t kSeed = 20240601;
constexpr int kLevels = 20;

class HintPlay : public soak::GameFixture {
  protected:
    /// Plays from the menu on a fresh profile; counts the frames with a cue on the screen.
    long playFrames(bool cue, long& cueFrames) {
        const std::filesystem::path used = prefs;
        prefs += "-" + std::to_string(runs_++);
        restart(1280, 720);
        std::error_code ec;
        std::filesystem::remove_all(used, ec);
        HintCue::setEnabled(cue);
        // The bot hardly ever rests: one idle frame brings the cue up, far sooner than for a child.
        HintCue::setIdleOverride(0.01f);
        eng::random::seed(kSeed);
        cueFrames = 0;
        bot::PlayBot player([&] {
            driver->frames(1);
            if (auto* c = eng::engine().findObjectOfType<HintCue>();
                c && c->shownStep() != HintCue::Step::None)
                ++cueFrames;
            return true;
        });
        EXPECT_TRUE(player.play(kLevels)) << player.failure() << " (seed " << kSeed << ")";
        return player.framesRun();
    }
    int runs_ = 0;
};

TEST_F(HintPlay, TheBotPlaysAsFastWithTheCueAsWithout) {
    long shownWith = 0, shownWithout = 0;
    const long with = playFrames(true, shownWith);
    const long without = playFrames(false, shownWithout);
    EXPECT_GT(shownWith, 0) << "the cue came up during the play";
    EXPECT_EQ(shownWithout, 0);
    EXPECT_EQ(with, without) << "frames with the cue, without it";
    std::printf("bot: %d levels in %ld frames, a cue shown in %ld of them\n", kLevels, with, shownWith);
    EXPECT_TRUE(errorLines().empty()) << errorLines().front();
}

} // namespace
