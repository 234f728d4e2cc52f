// A long seeded run of random input across every scene and popup: taps anywhere and on buttons,
// mouse clicks, long presses, drags, two-finger pinches, scrolling, the back key and rotations
// between three screen sizes. Now and then the play bot heals a level, so that completions, the
// next-level button and the level-finished popup come up too. No crash, no sanitizer report, no
// error line beyond the content messages expected here, a few invariants of the game kept every
// frame, and resident memory at the end within 10 % of what it was after the first full level.
//
// Two tests: SoakTest.RandomInputAcrossEveryScene, one long run on a fixed seed that must reach
// every scene and popup (the parents' corner through a grown-up who answers its gate; the rest
// screen only when a reminder set there runs out, so it is not required), and
// Seeds/SoakSeed.KeepsTheRules/seed_N, shorter runs on a list of seeds, each a test of its own.
// GAME_SOAK_FRAMES sets the number of frames of each run (100000 for the long run, 12500 for a seed of the
// list by default, half that under AddressSanitizer); GAME_SOAK_SEED replaces the long run's seed and the
// whole list by that one seed. A failure names its seed and the command that replays it.
#include "SoakSupport.h"
#include "bot/PlayBot.h"
#include "support/Overlay.h"

#include "ads/HouseAd.h"
#include "game/Game.h"
#include "platform/core/Random.h"
#include "platform/scene/Physics.h"
#include "scenes/MFinish.h"
#include "scenes/MFinishLvl.h"
#include "scenes/MPause.h"
#include "scenes/MPopup.h"
#include "scenes/ParentalGate.h"
#include "ui/MButton.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#define SOAK_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SOAK_UNDER_ASAN 1
#endif
#endif

namespace {

// The sanitizer build runs about ten times slower: the seeds run half their frames there, but
// the long run keeps all of them, since at half of them it no longer reaches the players' page
// (the rarest scene) on its seed; about 45 s there, 150 s on two loaded cores.
#ifdef SOAK_UNDER_ASAN
constexpr long kLongFrames = 100000, kSeedFrames = 6250;
#else
constexpr long kLongFrames = 100000, kSeedFrames = 12500;
#endif

long envLong(const char* name, long fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::atol(v) : fallback;
}

long residentKb() {
    std::ifstream in("/proc/self/statm");
    long pages = 0, resident = 0;
    in >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Where the player is: the scene, or the popup or gate over it.
std::string context() {
    eng::Engine& e = eng::engine();
    if (ParentalGate::isOpen()) return e.sceneName() + "/gate";
    if (e.findObjectOfType<HouseAd>()) return e.sceneName() + "/advertisement";
    if (e.findObjectOfType<MFinishLvl>()) return e.sceneName() + "/level finished";
    if (e.findObjectOfType<MPause>()) return e.sceneName() + "/pause";
    if (e.findObjectOfType<MFinish>()) return e.sceneName() + "/finish";
    return e.sceneName();
}

using testsupport::onOverlay;

class SoakRun : public soak::GameFixture {
  protected:
    std::mt19937 rng;
    std::map<std::string, long> framesIn, actions;
    long frame = 0;

    float uniform(float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); }
    int pick(int a, int b) { return std::uniform_int_distribution<int>(a, b)(rng); }
    eng::Vec2 anywhere() {
        return {uniform(0, static_cast<float>(driver->engine().screenWidth())),
                uniform(0, static_cast<float>(driver->engine().screenHeight()))};
    }

    // One frame, then the rules that must hold whatever the input.
    void step() {
        driver->frames(1);
        ++frame;
        ++framesIn[context()];
        eng::Engine& e = driver->engine();
        const int popups = static_cast<int>(e.findObjectsOfType<MPopup>().size());
        if (popups > 1) FAIL() << "frame " << frame << ": " << popups << " popups at once in " << context();
        if (!MPopup::shown() && !ParentalGate::isOpen() && e.timeScale() != 1.f)
            FAIL() << "frame " << frame << ": time scale " << e.timeScale() << " with no popup up in "
                   << context();
        // An overlay that is up takes every touch: the corners and the middle of the screen.
        if (MPopup::shown() || ParentalGate::isOpen() || e.findObjectOfType<HouseAd>()) {
            const float w = static_cast<float>(e.screenWidth()), h = static_cast<float>(e.screenHeight());
            // As a press does: the colliders first follow what moved since the physics step.
            if (eng::PhysicsHost* host = eng::Engine::instance().system<eng::PhysicsHost>()) host->syncAll();
            for (eng::Vec2 p : {eng::Vec2{1, 1}, eng::Vec2{w - 1, 1}, eng::Vec2{1, h - 1},
                                eng::Vec2{w - 1, h - 1}, eng::Vec2{w / 2, h / 2}})
                if (const eng::Collider2D* c = eng::physics2d::topmostAtScreen(p); !onOverlay(c))
                    FAIL() << "frame " << frame << ": a touch at " << p.x << ", " << p.y << " on " << w
                           << " x " << h << " reaches "
                           << (c ? c->gameObject().name() : std::string("nothing")) << " under " << context();
        }
        if (Game* g = e.sceneName() == "Game" ? Game::instance() : nullptr)
            if (g->CurrentCountHeal > g->TotalCountHeal)
                FAIL() << "frame " << frame << ": " << g->CurrentCountHeal << " of " << g->TotalCountHeal
                       << " points";
    }
    void steps(int n) {
        for (int i = 0; i < n && !HasFatalFailure(); ++i)
            step();
    }

    // Now and then a grown-up answers the gate in front of the parents' corner (or of the rest
    // screen), and in the corner goes on to the players' page: random touches alone pass the gate
    // about once in 33,000 openings, so without this the corner, the reminder it sets, the
    // players and the rest screen would never come up.
    bool adultAnswersGate() {
        const std::string& where = driver->engine().sceneName();
        ParentalGate* gate = ParentalGate::current();
        // In the corner the grown-up sometimes goes on to the players' page.
        if (where == "Parents" && !gate && pick(0, 1) == 0) {
            ++actions["adult to the players"];
            steps(3); // a look first: a corner that has just come up lays itself out
            tapButtonNamed("PlayersBtn");
            return true;
        }
        if (!gate || (where != "Settings" && where != "Rest") || pick(0, 1) != 0) return false;
        ++actions["adult at the gate"];
        // The grown-up waits out a cool-down, confirms a child's digits first (a wrong answer
        // then cools down too) and answers every step; the gate goes once it is passed.
        for (int frames = 0; ParentalGate::current() == gate && !HasFatalFailure() && frames < 3000;
             ++frames) {
            if (gate->coolingDown()) {
                steps(1);
            } else if (!gate->typed.empty()) {
                tapButtonNamed("OkBtn");
            } else {
                for (char d : std::to_string(gate->answer()))
                    tapButtonNamed(std::string("Key") + d);
                tapButtonNamed("OkBtn");
            }
        }
        return true;
    }
    void tapButtonNamed(const std::string& name) {
        eng::GameObject* o = driver->engine().find(name);
        if (!o) return;
        eng::Input& in = driver->engine().input();
        const eng::Vec2 p = bot::touchPoint(*o);
        in.touchDown(0, p);
        steps(1);
        in.touchUp(0, p);
        steps(1);
    }

    void randomAction() {
        if (adultAnswersGate()) return;
        eng::Input& in = driver->engine().input();
        const int roll = pick(0, 99);
        if (roll < 22) {
            ++actions["tap"];
            const eng::Vec2 p = anywhere();
            in.touchDown(0, p);
            steps(pick(1, 3));
            in.touchUp(0, p);
            steps(1);
        } else if (roll < 44) {
            // A button that is up, pressed where it is, maybe held a while (the zoom buttons).
            std::vector<MButton*> buttons;
            for (MButton* b : driver->engine().findObjectsOfType<MButton>())
                if (b->isActiveAndEnabled()) buttons.push_back(b);
            if (buttons.empty()) return steps(1);
            ++actions["button"];
            const eng::Vec2 p = bot::touchPoint(
                buttons[static_cast<size_t>(pick(0, static_cast<int>(buttons.size()) - 1))]->gameObject());
            in.touchDown(0, p);
            steps(pick(0, 3) == 0 ? pick(5, 40) : 1);
            in.touchUp(0, p);
            steps(1);
        } else if (roll < 50) {
            ++actions["mouse click"];
            const eng::Vec2 p = anywhere();
            in.pointerMove(p);
            in.pointerDown(p);
            steps(1);
            in.pointerUp(p);
            steps(1);
        } else if (roll < 62) {
            ++actions["drag"];
            const eng::Vec2 a = anywhere(), b = anywhere();
            const int n = pick(2, 30);
            in.touchDown(0, a);
            steps(1);
            for (int i = 1; i <= n; ++i) {
                const float f = static_cast<float>(i) / static_cast<float>(n);
                in.touchMove(0, a + (b - a) * f);
                steps(1);
            }
            in.touchUp(0, b);
            steps(1);
        } else if (roll < 70) {
            ++actions["pinch"];
            const eng::Vec2 c = anywhere();
            const float from = uniform(20, 300), to = uniform(20, 300);
            const int n = pick(3, 30);
            in.touchDown(0, {c.x - from, c.y});
            in.touchDown(1, {c.x + from, c.y});
            steps(1);
            for (int i = 1; i <= n; ++i) {
                const float d = from + (to - from) * static_cast<float>(i) / static_cast<float>(n);
                in.touchMove(0, {c.x - d, c.y});
                in.touchMove(1, {c.x + d, c.y});
                steps(1);
            }
            // The fingers lift one after the other, sometimes the second first.
            const int first = pick(0, 1);
            in.touchUp(first, c);
            steps(1);
            in.touchUp(1 - first, c);
            steps(1);
        } else if (roll < 75) {
            ++actions["scroll"];
            in.scroll(uniform(-1, 1));
            steps(1);
        } else if (roll < 80) {
            ++actions["back"];
            in.backKey();
            steps(1);
        } else if (roll < 84) {
            ++actions["rotate"];
            static const int sizes[3][2] = {{1280, 720}, {720, 1280}, {1024, 768}};
            const auto& s = sizes[pick(0, 2)];
            driver->resize(s[0], s[1]);
            steps(1);
        } else if (roll < 92) {
            ++actions["wait"];
            steps(pick(1, 90));
        } else {
            // The bot heals the level in play (or gets there first), sometimes the next one too,
            // so that completions and the level-finished popup are part of the run.
            // The rest screen waits for a grown-up; the bot is a child.
            if (driver->engine().sceneName() == "Rest") return steps(1);
            ++actions["bot"];
            bot::PlayBot player([this] {
                step();
                return !HasFatalFailure();
            });
            // The play time may run out under it: the rest screen ends its play, not the run.
            if (!player.play(pick(1, 2), pick(0, 2)) && !HasFatalFailure() && !player.atRest())
                FAIL() << "frame " << frame << ": the bot stuck in " << context() << ": " << player.failure();
        }
        // The back key in the menu quits: the player opens the game again.
        if (driver->engine().quitRequested()) {
            ++actions["restart"];
            restart(driver->engine().screenWidth(), driver->engine().screenHeight());
        }
    }

    /// One seeded run of `total` frames; every context in `mustReach` must come up.
    void run(std::uint32_t seed, long total, const std::vector<std::string>& mustReach) {
        const std::string replay =
            "seed " + std::to_string(seed) + "; replay: GAME_SOAK_SEED=" + std::to_string(seed) +
            " GAME_SOAK_FRAMES=" + std::to_string(total) + " build/tests/test_soak --gtest_filter='" +
            ::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name() + ".*'";
        SCOPED_TRACE(replay);
        rng.seed(seed);
        eng::random::seed(seed);
        const auto started = std::chrono::steady_clock::now();

        bot::PlayBot player([this] {
            step();
            return !HasFatalFailure();
        });
        // The first full level, played from the menu, is the reference for memory. The parents'
        // corner draws every language's name in its own face, which costs several megabytes once
        // (the faces of the other scripts and their glyphs); a visit of the corner before the
        // reference keeps that one-off cost out of the growth measured.
        ASSERT_TRUE(driver->load("Parents"));
        driver->frames(5); // not counted: the run must reach the corner by itself
        ASSERT_TRUE(driver->load("Menu"));
        ASSERT_TRUE(player.play(1)) << player.failure();
        const long firstLevelKb = residentKb();

        while (frame < total && !HasFatalFailure())
            randomAction();
        ASSERT_FALSE(HasFatalFailure());
        driver->frames(2);
        const long endKb = residentKb();
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

        std::printf("soak: seed %u, %ld frames in %.1f s\n", seed, frame, seconds);
        for (const auto& [where, n] : framesIn)
            std::printf("  frames in %-22s %ld\n", where.c_str(), n);
        for (const auto& [what, n] : actions)
            std::printf("  action %-14s %ld\n", what.c_str(), n);
        std::printf("  resident memory: %ld kB after the first level, %ld kB at the end (%+.1f %%)\n",
                    firstLevelKb, endKb,
                    100.0 * static_cast<double>(endKb - firstLevelKb) / static_cast<double>(firstLevelKb));
        std::printf("  store pages opened through the gate: %zu\n", urls.size() - ungatedUrls.size());

        for (const std::string& where : mustReach)
            EXPECT_GT(framesIn[where], 0) << "the run never reached " << where;

        int unexpected = 0;
        for (const std::string& line : errorLines()) {
            std::printf("  error line: %s\n", line.c_str());
            ++unexpected;
        }
        EXPECT_EQ(unexpected, 0);
        // Only an adult who passed the parental gate leaves the game.
        for (const std::string& url : ungatedUrls)
            ADD_FAILURE() << "opened without the parental gate: " << url;

#ifdef SOAK_UNDER_ASAN
        std::printf("  memory bound not checked: AddressSanitizer keeps freed memory in quarantine\n");
#else
        EXPECT_LE(static_cast<double>(endKb), 1.10 * static_cast<double>(firstLevelKb));
#endif
    }
};

class SoakTest : public SoakRun {};

TEST_F(SoakTest, RandomInputAcrossEveryScene) {
    run(static_cast<std::uint32_t>(envLong("GAME_SOAK_SEED", 20261223)),
        envLong("GAME_SOAK_FRAMES", kLongFrames),
        {"Menu", "Levels", "Settings", "Game", "Game/pause", "Game/level finished", "Game/advertisement",
         "Menu/gate", "Settings/gate", "Parents", "Players"});
}

// The seeds of the list (or the one GAME_SOAK_SEED names): shorter runs that need not reach every
// scene, but keep every rule.
std::vector<std::uint32_t> listedSeeds() {
    if (const long one = envLong("GAME_SOAK_SEED", 0); one > 0) return {static_cast<std::uint32_t>(one)};
    return {1, 2, 3, 4, 5, 6, 7, 8};
}

class SoakSeed : public SoakRun, public ::testing::WithParamInterface<std::uint32_t> {};

TEST_P(SoakSeed, KeepsTheRules) {
    run(GetParam(), envLong("GAME_SOAK_FRAMES", kSeedFrames), {});
}

INSTANTIATE_TEST_SUITE_P(Seeds, SoakSeed, ::testing::ValuesIn(listedSeeds()),
                         [](const ::testing::TestParamInfo<std::uint32_t>& i) {
                             return "seed_" + std::to_string(i.param);
                         });

} // namespace
