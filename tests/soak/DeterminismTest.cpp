// A seeded headless play of twenty levels ends in one state on every build: the same stored
// profile, the same frame count and the same objects in the same places. The state is hashed and
// the hash fixed here; a change of the game that changes the play changes the hash, and then the
// constant is updated on purpose, with the dump of both builds compared when in doubt.
// Positions are rounded to 1/100 of a unit so that a last-bit difference of a compiler's floating
// point does not count; everything else hashed is discrete.
#include "SoakSupport.h"
#include "bot/PlayBot.h"

#include "platform/core/Random.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace {

constexpr std::uint32_t kSeed = 20240601;
constexpr int kLevels = 20;
constexpr std::uint64_t kExpectedHash = 0x4a6421401c29fe48ull;

std::uint64_t fnv1a(const std::string& s) {
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (unsigned char c : s) {
        h ^= c;
        h *= 0x100000001b3ull;
    }
    return h;
}

long rounded(float v) {
    return std::lround(static_cast<double>(v) * 100.0);
}

class Determinism : public soak::GameFixture {
  protected:
    /// What the play leaves behind, one fact a line: the stored profile (current level, stars,
    /// looks), the levels and frames played, and every object of the final scenes in creation order.
    std::string finalState(const bot::PlayBot& player) {
        eng::Engine& e = driver->engine();
        std::ostringstream out;
        EXPECT_TRUE(e.prefs().flush());
        std::ifstream file(e.prefs().filePath(), std::ios::binary);
        out << "prefs " << std::string(std::istreambuf_iterator<char>(file), {}) << "\n";
        out << "scene " << e.sceneName() << "\n";
        out << "frames " << player.framesRun() << "\n";
        out << "levels";
        for (int l : player.completed())
            out << " " << l;
        out << "\n";
        for (eng::GameObject* o : e.allObjects()) {
            const eng::Vec3 p = o->transform().position();
            out << o->name() << " " << o->activeSelf() << " " << rounded(p.x) << " " << rounded(p.y) << " "
                << rounded(p.z) << "\n";
        }
        return out.str();
    }
};

TEST_F(Determinism, SeededTwentyLevelPlayEndsInTheFixedState) {
    eng::random::seed(kSeed);
    bot::PlayBot player([this] {
        driver->frames(1);
        return true;
    });
    ASSERT_TRUE(player.play(kLevels)) << player.failure() << " (seed " << kSeed << ")";
    ASSERT_EQ(static_cast<int>(player.completed().size()), kLevels);
    const std::string state = finalState(player);
    if (std::getenv("GAME_DETERMINISM_DUMP")) std::printf("%s", state.c_str());
    const std::uint64_t hash = fnv1a(state);
    char hex[32];
    std::snprintf(hex, sizeof hex, "0x%016llx", static_cast<unsigned long long>(hash));
    EXPECT_EQ(hash, kExpectedHash) << "state hash " << hex << " of seed " << kSeed
                                   << "; replay and print the state: GAME_DETERMINISM_DUMP=1 "
                                      "build/tests/test_soak --gtest_filter='Determinism.*'";
    EXPECT_TRUE(errorLines().empty()) << errorLines().front();
}

} // namespace
