/*
 * Tests the application at three levels: MApplication inside the headless engine that AppFixture
 * drives, the SDL runtime with a hidden window, and the game binary run as a child process. The
 * fixture tests prepare a screen, preferences or an asset folder and then read the outcome from
 * MApplication or the engine. In the start-up tests that preparation has to come before
 * MApplication::instance(), because its effects are checked straight after that call. The fixture
 * resets the game's class-wide state around each test, so none of them depends on another.
 */
#include "AppFixture.h"
#include "core/SceneLoader.h"
#include "platform/core/SceneFile.h"
#include "platform/render/Renderer.h"
#include "platform/scene/Runtime.h"
#include "support/TempDir.h"

#include <SDL.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sys/wait.h>

using eng::Rect;

namespace {

class ApplicationTest : public AppFixture {};

// The size w by h is the input and the rest is expected output. The banner and game area are in
// screen pixels, while ortho is half the view height in world units.
struct Screen {
    int w, h;
    bool landscape;
    float bannerW, bannerH;
    Rect game;
    float scale, ortho;
};

TEST_F(ApplicationTest, GeometryOfTheSampleScreens) {
    // The scale is the shorter side over 720, so 1080 gives 1.5. For 1280x720 the game area is
    // what the banner leaves, 720 - 112.5 = 607.5 high, and 720 * 4 / 3 = 960 wide, centred at x =
    // (1280 - 960) / 2 = 160. The square screen counts as portrait.
    const Screen screens[] = {
        {1280, 720, true, 720, 112.5f, {160, 0, 960, 607.5f}, 1, 3.6f},
        {1920, 1080, true, 1080, 168.75f, {240, 0, 1440, 911.25f}, 1.5f, 3.6f},
        {1024, 768, true, 768, 120, {0, 0, 1024, 648}, 1.0666667f, 3.6f},
        {720, 1280, false, 720, 112.5f, {0, 160, 720, 960}, 1, 6.4f},
        {720, 1100, false, 720, 112.5f, {0, 27.5f, 720, 960}, 1, 6.4f},
        {720, 1000, false, 720, 112.5f, {34.6875f, 0, 650.625f, 867.5f}, 1, 6.4f},
        {768, 1024, false, 768, 120, {45, 0, 678, 904}, 1.0666667f, 6.4f},
        {1000, 1000, false, 1000, 156.25f, {121.09375f, 0, 757.8125f, 1010.4167f}, 1.3888888f, 6.4f},
    };
    MApplication& app = MApplication::instance();
    for (const Screen& s : screens) {
        SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
        // The window changes first, since app.resize takes no size of its own. The same 3.6 is
        // passed for each screen, yet portrait must end with an orthographic size of 6.4.
        driver->resize(s.w, s.h);
        app.resize(3.6f);
        EXPECT_EQ(app.isLandscape, s.landscape);
        EXPECT_FLOAT_EQ(MBanner::width(), s.bannerW);
        EXPECT_FLOAT_EQ(MBanner::height(), s.bannerH);
        EXPECT_FLOAT_EQ(app.gameArea.x, s.game.x);
        EXPECT_FLOAT_EQ(app.gameArea.y, s.game.y);
        EXPECT_FLOAT_EQ(app.gameArea.width, s.game.width);
        EXPECT_FLOAT_EQ(app.gameArea.height, s.game.height);
        EXPECT_FLOAT_EQ(app.scaleFactor, s.scale);
        EXPECT_FLOAT_EQ(eng::Camera::main()->orthographicSize, s.ortho);
        EXPECT_EQ(app.viewArea, (Rect{0, 0, float(s.w), float(s.h)}));
        // 100 reference pixels make one world unit.
        EXPECT_NEAR(app.worldViewArea.height, s.ortho * 2, 1e-4);
        // The screen's height spans twice the orthographic size, which converts pixels to units:
        // at 1280x720 this is 960 / 720 * 3.6 * 2 = 9.6.
        EXPECT_NEAR(app.worldGameArea.width, s.game.width / float(s.h) * s.ortho * 2, 1e-3);
    }
}

TEST_F(ApplicationTest, PortraitGameAreaIsCentredUntilTheBannerWouldOverlapIt) {
    // 720 wide: the area is 960 high and the banner 112.5; it fits under a centred area from
    // H = 960 + 2 * 112.5 = 1185 up. One pixel either side of that takes the other rule.
    struct Case {
        int h;
        float y;
    } const cases[] = {
        {1186, (1186.f - 720.f * 1.3333334f) * 0.5f}, // centred
        {1185, (1185.f - 720.f * 1.3333334f) * 0.5f}, // both rules agree
        {1184, 1184.f - 720.f * 1.3333334f - 112.5f}, // just above the banner
    };
    MApplication& app = MApplication::instance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.h);
        driver->resize(720, c.h);
        app.resize(3.6f);
        // The expected values are 113, 112.5 and 111.5. Centring at 1184 would give 112, so half a
        // pixel is all that separates the two rules there.
        EXPECT_FLOAT_EQ(app.gameArea.y, c.y);
        EXPECT_FLOAT_EQ(app.gameArea.x, 0);
        EXPECT_FLOAT_EQ(app.gameArea.width, 720);
    }
}

TEST_F(ApplicationTest, PauseFollowsTheTimeScaleExactly) {
    MApplication& app = MApplication::instance();
    app.setPause(true);
    EXPECT_EQ(driver->engine().timeScale(), 0.f);
    EXPECT_TRUE(app.pause());
    // Slow motion is not a pause: only a scale of exactly 0 counts, and pause() follows the engine
    // even when the scale was changed behind the application's back.
    driver->engine().setTimeScale(0.5f);
    EXPECT_FALSE(app.pause());
    app.setPause(false);
    // Leaving the pause sets the scale to 1 and does not bring back the 0.5 from before.
    EXPECT_EQ(driver->engine().timeScale(), 1.f);
}

TEST_F(ApplicationTest, CurrentLevelInfoOnlyInsideTheList) {
    MApplication& app = MApplication::instance();
    const int n = static_cast<int>(app.levelsInfo.levels()->size());
    // An empty list would turn the last index, n - 1, into -1 and make the final checks
    // meaningless.
    ASSERT_GT(n, 0);
    // These are the nearest indices outside the list, one on each side.
    for (int i : {-1, n}) {
        app.currentLevel = i;
        EXPECT_EQ(app.currentLevelInfo(), nullptr) << i;
    }
    app.currentLevel = n - 1;
    ASSERT_NE(app.currentLevelInfo(), nullptr);
    // Indices start at 0 and ids at 1, so the last entry, at n - 1, has id n.
    EXPECT_EQ(app.currentLevelInfo()->id(), n);
}

TEST_F(ApplicationTest, ScreenshotFlagIsReadAsAWholeWordInAnyCase) {
    struct Case {
        const char* text;
        bool value;
        bool error;
    } cases[] = {{" TRUE ", true, false},
                 {"false", false, false},
                 {"\xEF\xBB\xBFtrue", true, false},
                 {"yes", false, true},
                 {nullptr, false, true}};
    for (const Case& c : cases) {
        testsupport::TempDir dir;
        if (c.text) dir.write("screenshot.txt", c.text);
        // Points the resource lookup at this case's own folder, so no file from an earlier case or
        // from the real assets can answer.
        testsupport::AssetRoot root(dir.path());
        eng::log::Capture cap;
        EXPECT_EQ(MApplication::GetValueFromFile("screenshot"), c.value) << (c.text ? c.text : "(missing)");
        EXPECT_EQ(cap.contains("File screenshot not found", eng::LogLevel::Error), c.error);
    }
}

TEST_F(ApplicationTest, StartUpSetsVolumesFromTheProfileAndKeepsTheScreenAwake) {
    auto& prefs = driver->engine().prefs();
    // Both must be stored before instance() below, whose start-up copies them to the sound and
    // music volumes.
    prefs.setFloat("soundVolume", 0.25f);
    prefs.setFloat("musicVolume", 0.75f);
    MApplication& app = MApplication::instance();
    EXPECT_FLOAT_EQ(MSound::volume(), 0.25f);
    EXPECT_FLOAT_EQ(MMusic::volume(), 0.75f);
    // A timeout of -1 means the screen never sleeps.
    EXPECT_EQ(driver->engine().sleepTimeout(), -1);
    EXPECT_TRUE(app.useStars);
    EXPECT_FALSE(app.screenshotUnlock); // the shipped resource says false
}

TEST_F(ApplicationTest, LoadSceneGoesThroughTheLoaderScene) {
    eng::ComponentRegistry::add<SceneLoader>("SceneLoader");
    // Stands in for the real game scene with a single marker object, so finding the marker later
    // proves that this builder ran.
    driver->engine().registerSceneBuilder("Game", [] { eng::Engine::instance().createObject("GameMarker"); });
    MApplication::instance().LoadScene("Game");
    // The target's name travels through the preferences and is already there before any frame has
    // run.
    EXPECT_EQ(driver->engine().prefs().getString("LoadScene"), "Game");
    // The change takes effect with the frames: after the first one the intermediate scene is up,
    // and two more bring the requested one.
    driver->frames(1);
    EXPECT_EQ(driver->engine().sceneName(), "dummy");
    driver->frames(2);
    EXPECT_EQ(driver->engine().sceneName(), "Game");
    EXPECT_NE(driver->engine().find("GameMarker"), nullptr);
}

} // namespace

namespace {

TEST_F(ApplicationTest, MalformedLevelsFileGivesOneErrorAndTheGameStillStarts) {
    testsupport::TempDir dir;
    // The level element is never closed, so the document cannot be parsed.
    dir.write("xml/levels.xml", "<?xml version=\"1.0\"?><game><levels><level id=\"1\"></levels></game>");
    // The temporary folder replaces the whole asset root, so start-up needs its other small files
    // here as well.
    dir.write("screenshot.txt", "false");
    dir.write("language.txt", "en");
    testsupport::AssetRoot root(dir.path());
    // The capture has to exist before instance(), or the errors of start-up would go unseen.
    eng::log::Capture cap;
    MApplication& app = MApplication::instance();
    int levelErrors = 0;
    for (const auto& l : cap.lines())
        if (l.level == eng::LogLevel::Error && l.text.find("xml/levels") != std::string::npos) ++levelErrors;
    // Exactly one: the failure must be reported, but not again for each later use of the missing
    // list.
    EXPECT_EQ(levelErrors, 1);
    EXPECT_FALSE(app.levelsInfo.levels().has_value());
    EXPECT_EQ(app.currentLevelInfo(), nullptr);
    EXPECT_EQ(data::Localization::getText("play"), "play"); // no table: keys come back
}

} // namespace

namespace {

// What the preference file holds at the start of a frame's update, after the frame's events
// were handled and before the frame's own end.
struct DiskProbe : eng::System {
    std::filesystem::path file;
    std::string seen;
    void beforeUpdate() override {
        // The file is opened anew each frame. If it does not exist yet, the stream yields nothing
        // and seen becomes empty.
        std::ifstream in(file, std::ios::binary);
        seen.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
};

// A runtime with a hidden window of the software renderer, its preferences in `prefs`.
eng::RuntimeOptions hiddenWindow(const std::filesystem::path& prefs) {
    eng::RuntimeOptions o;
    o.headless = false;
    o.software = true;
    o.hiddenWindow = true;
    o.prefsFolder = prefs;
    return o;
}

// "Never dim" holds the system's screen saver off while the game runs, on a system that would
// let it start; another timeout lets it start again.
TEST(RuntimeEvents, NeverSleepingHoldsOffTheScreenSaver) {
    eng::log::setEcho(false);
    // SDL reads this hint when its video part starts, so it has to be set before the Runtime is
    // made. Without it SDL itself would keep the screen saver off and the first check would fail.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    testsupport::TempDir dir;
    {
        eng::Runtime rt(hiddenWindow(dir.path()));
        if (!rt.renderer()) GTEST_SKIP() << "no window renderer on this machine";
        EXPECT_TRUE(SDL_IsScreenSaverEnabled());
        eng::Engine::instance().setSleepTimeout(-1);
        EXPECT_FALSE(SDL_IsScreenSaverEnabled());
        eng::Engine::instance().setSleepTimeout(30);
        EXPECT_TRUE(SDL_IsScreenSaverEnabled());
        eng::Engine::instance().setSleepTimeout(-1);
        EXPECT_FALSE(SDL_IsScreenSaverEnabled());
    }
    // Changed back only after the block above has destroyed the runtime.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "0");
    eng::log::setEcho(true);
}

// Quitting, closing the window, and the system's terminating and will-enter-background events
// write the preferences at once: a phone may end the game before another frame.
TEST(RuntimeEvents, QuitCloseTerminatingAndBackgroundWriteThePreferences) {
    eng::log::setEcho(false);
    testsupport::TempDir dir;
    eng::Runtime rt(hiddenWindow(dir.path()));
    if (!rt.renderer()) GTEST_SKIP() << "no window renderer on this machine";
    auto probe = std::make_unique<DiskProbe>();
    // The engine takes ownership of the probe below. This plain pointer stays usable while the
    // engine keeps the system.
    DiskProbe* disk = probe.get();
    disk->file = dir.path() / "prefs.json";
    eng::Engine::instance().addSystem(std::move(probe));
    struct Case {
        const char* name;
        Uint32 type;
        Uint8 windowEvent;
    } cases[] = {{"quit", SDL_QUIT, 0},
                 {"window close", SDL_WINDOWEVENT, SDL_WINDOWEVENT_CLOSE},
                 {"terminating", SDL_APP_TERMINATING, 0},
                 {"will enter background", SDL_APP_WILLENTERBACKGROUND, 0}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new key for every event, so that text written for an earlier case cannot satisfy a
        // later one.
        const std::string key = "probe" + std::to_string(++n);
        eng::Engine::instance().prefs().setInt(key, n);
        SDL_Event ev{};
        ev.type = c.type;
        if (c.type == SDL_WINDOWEVENT) {
            ev.window.event = c.windowEvent;
            // A window event names its window by id, which is taken here from the runtime's own
            // renderer.
            ev.window.windowID = SDL_GetWindowID(SDL_RenderGetWindow(rt.renderer()->sdlRenderer()));
        }
        // SDL_PushEvent returns 1 when the event was queued, 0 when it was filtered out and a
        // negative value on error.
        ASSERT_EQ(SDL_PushEvent(&ev), 1) << SDL_GetError();
        rt.frame();
        // The quotes make the search match the whole key as JSON writes it, not a part of a longer
        // one.
        EXPECT_NE(disk->seen.find("\"" + key + "\""), std::string::npos) << "not written when the event came";
    }
    EXPECT_TRUE(eng::Engine::instance().quitRequested());
    eng::log::setEcho(true);
}

// The game binary as a user starts it.
struct GameRun {
    // The exit status, or -1 when the program could not be run through the pipe or did not end by
    // a normal exit.
    int code;
    std::string out;
};
GameRun runGame(const std::string& args) {
    // The shell splits args into words, so they must already be quoted where needed. Error output
    // is dropped, which leaves only standard output in the result.
    const std::string cmd = std::string(GAME_BINARY) + " " + args + " 2>/dev/null";
    GameRun r{-1, {}};
    std::FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    size_t n;
    // Reads to the end before pclose waits for the child. A child with more output than the pipe
    // holds could otherwise not finish writing.
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
        r.out.append(buf, n);
    const int status = pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

TEST(CommandLine, HelpListsEveryOptionAndSucceeds) {
    for (const char* help : {"--help", "-h"}) {
        SCOPED_TRACE(help);
        const GameRun r = runGame(help);
        EXPECT_EQ(r.code, 0);
        for (const char* option :
             {"--screenshot FILE", "--scene NAME", "--size WxH", "--frames N", "--software", "--lang CODE",
              "--exit-after-first-frame", "--autoplay N", "--help"})
            EXPECT_NE(r.out.find(option), std::string::npos) << option << " missing from:\n" << r.out;
    }
    const GameRun wrong = runGame("--no-such-option");
    // A wrong option has its own exit status, 2, apart from the 0 of a requested help text.
    EXPECT_EQ(wrong.code, 2);
    EXPECT_TRUE(wrong.out.empty()) << "the usage after a wrong option goes to the error stream";
}

} // namespace
