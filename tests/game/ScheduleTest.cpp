// The level schedule pinned as recorded: for every level index 0 to 60 from a fixed seed, the
// clothes, whether the second character is in, the anchors in play, the points, and every damage
// placed (anchor and kind, in creation order). Any change to what a level lays out, or to the
// order in which it draws its random numbers, shows as a differing line.
#include "GameFixture.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

const std::filesystem::path kGolden =
    std::filesystem::path(GAME_ASSETS_DIR) / ".." / "tests" / "golden" / "level-schedule.txt";
constexpr int kLastLevel = 60;

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

} // namespace

class ScheduleTest : public GameFixture {
  protected:
    /// One line describing what level index `level` laid out.
    std::string describe(int level) {
        std::ostringstream s;
        s << level << " | " << spriteOf("skirt") << ' ' << spriteOf("bra") << ' ' << spriteOf("skirt2") << ' '
          << spriteOf("bra2") << " | girl2 " << (game()->Girl2->activeSelf() ? 1 : 0) << " dots "
          << game()->countDots << " points " << game()->TotalCountHeal << " |";
        std::vector<std::tuple<eng::ObjectId, size_t, std::string>> placed;
        const auto& dots = game()->AllDots;
        for (size_t i = 0; i < dots.size(); ++i)
            for (eng::Transform* c : dots[i]->transform().children())
                placed.emplace_back(c->gameObject().id(), i, c->gameObject().name());
        std::sort(placed.begin(), placed.end());
        for (const auto& [id, anchor, name] : placed)
            s << ' ' << anchor << ':' << name.substr(0, name.find('('));
        return s.str();
    }
};

// A schedule changed on purpose is recorded again with GAME_RECORD_SCHEDULE=1.
TEST_F(ScheduleTest, EveryLevelLaysOutWhatWasRecorded) {
    std::vector<std::string> actual;
    for (int level = 0; level <= kLastLevel; ++level) {
        eng::random::seed(1000u + static_cast<unsigned>(level));
        startLevel(level);
        actual.push_back(describe(level));
    }
    if (std::getenv("GAME_RECORD_SCHEDULE")) {
        std::ofstream out(kGolden, std::ios::binary);
        for (const std::string& line : actual)
            out << line << '\n';
        ASSERT_TRUE(out.good()) << "cannot write " << kGolden;
        GTEST_SKIP() << "recorded " << kGolden;
    }
    std::ifstream in(kGolden, std::ios::binary);
    ASSERT_TRUE(in) << "cannot read " << kGolden;
    std::stringstream buffer;
    buffer << in.rdbuf();
    const std::vector<std::string> expected = linesOf(buffer.str());
    ASSERT_EQ(expected.size(), actual.size());
    for (size_t level = 0; level < actual.size(); ++level)
        EXPECT_EQ(actual[level], expected[level]);
}
