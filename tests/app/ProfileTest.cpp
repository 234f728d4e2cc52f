#include "AppFixture.h"
#include "bot/PlayBot.h"
#include "game/Game.h"
#include "game/Registration.h"
#include "platform/scene/Renderers.h"
#include "scenes/MFinishLvl.h"
#include "support/TempDir.h"

#include <climits>
#include <fstream>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class ProfileTest : public AppFixture {
  protected:
    // Reads the store back from disk, as a restart would.
    eng::Prefs& reload() {
        driver->engine().prefs().open(driver->prefsFolder());
        return driver->engine().prefs();
    }
    BaseProfile profile;
};

TEST_F(ProfileTest, FirstReadsCreateTheDefaultsOnDisk) {
    EXPECT_EQ(profile.levels(), 1);
    EXPECT_FLOAT_EQ(profile.musicVolume(), 0.5f);
    EXPECT_FLOAT_EQ(profile.soundVolume(), 1.f);
    EXPECT_EQ(profile.getStars(7), 0);
    EXPECT_TRUE(profile.isSound());
    eng::Prefs& p = reload();
    EXPECT_EQ(p.getInt("maxLevel"), 1);
    EXPECT_FLOAT_EQ(p.getFloat("musicVolume"), 0.5f);
    EXPECT_TRUE(p.hasKey("level7"));
    EXPECT_EQ(p.getInt("level7"), 0);
    EXPECT_EQ(p.getInt("isSound"), 1);
}

TEST_F(ProfileTest, OpenLevelCountRisesAndNeverFalls) {
    struct Step {
        int set;
        int stored;
        bool logsSave;
    };
    // Fresh install: completing index 0 opens level 2; then maxLevel 5 cases.
    {
        eng::log::Capture cap;
        profile.setLevels(1);
        EXPECT_EQ(reload().getInt("maxLevel"), 2);
        EXPECT_TRUE(cap.contains("save", eng::LogLevel::Info));
    }
    driver->engine().prefs().setInt("maxLevel", 5);
    driver->engine().prefs().flush();
    const Step steps[] = {{3, 5, false}, {5, 6, true}, {4, 6, false}, {6, 7, true}};
    for (const Step& s : steps) {
        eng::log::Capture cap;
        profile.setLevels(s.set);
        EXPECT_EQ(reload().getInt("maxLevel"), s.stored) << s.set;
        EXPECT_EQ(cap.contains("save", eng::LogLevel::Info), s.logsSave) << s.set;
    }
}

TEST_F(ProfileTest, WritesFlushAtOnceAndOverwrite) {
    profile.setStars(3, 3);
    profile.setStars(3, 1);
    profile.setMusicVolume(0.3f);
    profile.setIsMusic(false);
    profile.setScore(12);
    profile.setGold(4);
    eng::Prefs& p = reload();
    EXPECT_EQ(p.getInt("level3"), 1);
    EXPECT_FLOAT_EQ(p.getFloat("musicVolume"), 0.3f);
    EXPECT_EQ(p.getInt("isMusic"), 0);
    EXPECT_EQ(profile.score(), 12);
    EXPECT_EQ(profile.gold(), 4);
}

TEST_F(ProfileTest, SwitchIsTrueOnlyForExactlyOne) {
    driver->engine().prefs().setInt("isSound", 2);
    EXPECT_FALSE(profile.isSound());
    driver->engine().prefs().setFloat("isMusic", 1.f); // wrong kind reads as zero
    EXPECT_FALSE(profile.isMusic());
}

// One value of the wrong kind costs only its own key: the stars of every level stay, the key
// reads as zero, and one error line names it.
TEST_F(ProfileTest, ValueOfTheWrongKindLosesOnlyThatKey) {
    std::ofstream(driver->prefsFolder() / "prefs.json")
        << "{\"version\":1,\"int\":{\"level0\":3,\"level1\":2,\"level2\":1,\"maxLevel\":2.0,"
           "\"CurLvl\":3000000000},\"float\":{\"musicVolume\":0.25,\"soundVolume\":\"loud\"},\"string\":{}}";
    eng::log::Capture cap;
    reload();
    ASSERT_EQ(cap.count(eng::LogLevel::Error), 1);
    const std::string& line = cap.lines().back().text;
    for (const char* key : {"\"maxLevel\"", "\"soundVolume\"", "\"CurLvl\""})
        EXPECT_NE(line.find(key), std::string::npos) << key << " in: " << line;
    EXPECT_EQ(profile.getStars(0), 3);
    EXPECT_EQ(profile.getStars(1), 2);
    EXPECT_EQ(profile.getStars(2), 1);
    EXPECT_FLOAT_EQ(profile.musicVolume(), 0.25f);
    EXPECT_FLOAT_EQ(profile.soundVolume(), 0.f);
    EXPECT_EQ(driver->engine().prefs().getInt("CurLvl", -1), 0);
    EXPECT_EQ(profile.levels(), 1) << "zero open levels still leaves the first one open";
}

// Stored level numbers near the int limit (an edited file) are clamped before any arithmetic:
// the game shows a level number, opens the next level and stores the count without overflow.
TEST_F(ProfileTest, StoredLevelNumbersAreClampedBeforeUse) {
    const int limit = BaseProfile::kLevelLimit;
    auto& prefs = driver->engine().prefs();
    prefs.setInt("maxLevel", INT_MAX);
    EXPECT_EQ(profile.levels(), limit);
    profile.setLevels(INT_MAX);
    EXPECT_EQ(profile.levels(), limit);
    prefs.setInt("maxLevel", 5);
    profile.setLevels(INT_MAX);
    EXPECT_EQ(prefs.getInt("maxLevel"), limit);
    prefs.setInt("maxLevel", INT_MIN);
    EXPECT_EQ(profile.levels(), 1);

    registerGameComponents();
    for (const auto& [stored, index] : {std::pair{INT_MAX, limit - 1}, {INT_MIN, 0}, {limit, limit - 1}}) {
        SCOPED_TRACE(stored);
        prefs.setInt("CurLvl", stored);
        ASSERT_TRUE(driver->load("Game"));
        Game* game = Game::instance();
        ASSERT_NE(game, nullptr);
        EXPECT_EQ(game->currentLevel, index);
        ASSERT_NE(game->LevelTxt, nullptr);
        const std::string shown = std::to_string(index + 1);
        const std::string& text = game->LevelTxt->text;
        EXPECT_EQ(text.substr(text.size() - std::min(text.size(), shown.size() + 1)), " " + shown) << text;
    }
}

// ---- Saved progress across a real restart: the game runs in a child process that then ends at
// once, with no destructor and no flush of its own, as a game ended by the system in the
// background or killed. The next start, in this process, reads the folder through the game.

// Runs `play` in a child process on the folder; true when the child reported success.
bool playInChild(const std::filesystem::path& folder, const std::function<bool(eng::Driver&)>& play) {
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        eng::log::setEcho(false);
        testsupport::resetGameState();
        eng::RuntimeOptions o;
        o.prefsFolder = folder;
        auto* d = new eng::Driver(o); // never freed: the process ends without cleaning up
        registerGameComponents();
        _exit(play(*d) ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

class RestartTest : public ::testing::Test {
  protected:
    void SetUp() override {
        eng::log::setEcho(false);
        testsupport::resetGameState();
    }
    void TearDown() override {
        next.reset();
        testsupport::resetGameState();
        eng::log::setEcho(true);
    }
    void store(const std::string& key, int v) {
        eng::Prefs p;
        p.open(dir.path());
        p.setInt(key, v);
        ASSERT_TRUE(p.flush());
    }
    /// The next start of the game on the folder, in the game scene.
    Game* startAgain() {
        testsupport::resetGameState();
        eng::RuntimeOptions o;
        o.prefsFolder = dir.path();
        next = std::make_unique<eng::Driver>(o);
        registerGameComponents();
        if (!next->load("Game")) return nullptr;
        return Game::instance();
    }
    testsupport::TempDir dir;
    std::unique_ptr<eng::Driver> next;
};

TEST_F(RestartTest, RestylingSurvivesTheGameBeingEnded) {
    store("CurLvl", 17); // both characters, so all three restyling buttons
    ASSERT_TRUE(playInChild(dir.path(), [](eng::Driver& d) {
        if (!d.load("Game")) return false;
        for (const char* b : {"ChangeHairBtn", "ChangeHairBtn2", "ChangeHairBtn2", "ChangeEyesBtn2"})
            if (!d.tapObject(b)) return false;
        return true;
    }));
    Game* game = startAgain();
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->IndexHair, 1);
    EXPECT_EQ(game->IndexHair2, 2);
    EXPECT_EQ(game->IndexEyes2, 1);
}

TEST_F(RestartTest, NextLevelSurvivesTheGameBeingEnded) {
    ASSERT_TRUE(playInChild(dir.path(), [](eng::Driver& d) {
        if (!d.load("Menu")) return false;
        bot::PlayBot player([&d] {
            d.frames(1);
            return true;
        });
        if (!player.play(1)) return false;
        Game* game = Game::instance();
        if (!game || !player.tapButton(game->NextBtn, "next level")) return false;
        return player.waitFor([] { return eng::engine().findObjectOfType<MFinishLvl>() != nullptr; }, 180);
    }));
    Game* game = startAgain();
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->currentLevel, 1) << "the continue button would replay the finished level";
}

TEST_F(RestartTest, AKeyChangedJustBeforeQuittingSurvives) {
    store("CurLvl", 2);
    ASSERT_TRUE(playInChild(dir.path(), [](eng::Driver& d) {
        if (!d.load("Game") || !Game::instance()) return false;
        // After the last frame, as a quit button's handler would: only the quit writes it.
        d.runtime().run([] {
            Game::instance()->HairChange();
            eng::engine().quit();
        });
        return true;
    }));
    Game* game = startAgain();
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->IndexHair, 1);
}

} // namespace
