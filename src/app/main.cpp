// The game's entry point. Without arguments it opens the window and plays from the main menu.
//   --screenshot FILE   render the first scene (or --scene NAME) offscreen to a PNG and exit
//   --scene NAME        the scene to start with (default "Menu")
//   --size WxH          window or screenshot size in pixels (default 1280x720)
//   --frames N          frames to run before the screenshot (default 30)
//   --software          use the software renderer
//   --lang CODE         the texts in one language ("ru", "jp", "ja", "zh-TW", ...), not the device's
//   --exit-after-first-frame   start-up measurement (bench/startup): see below
//   --autoplay N        a demo: the play bot plays N levels from the menu in the window
//   -h, --help          list the options and exit
#include "bot/PlayBot.h"
#include "core/MApplication.h"
#include "data/Languages.h"
#include "data/Localization.h"
#include "game/Registration.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/WebMark.h"
#include "platform/render/Renderer.h"
#include "platform/scene/Renderers.h"
#include "platform/scene/Runtime.h"

#include <algorithm>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

namespace {
// Every option, for --help (on stdout) and after a wrong one (on stderr).
void usage(std::FILE* out) {
    std::fputs(
        "usage: doctor [OPTION]...\n"
        "  --screenshot FILE          render the first scene (or --scene NAME) offscreen to a PNG and exit\n"
        "  --scene NAME               the scene to start with (default Menu)\n"
        "  --size WxH                 window or screenshot size in pixels (default 1280x720)\n"
        "  --frames N                 frames to run before the screenshot (default 30)\n"
        "  --software                 use the software renderer\n"
        "  --lang CODE                show the texts in one language (ru, en, jp, ...)\n"
        "  --exit-after-first-frame   print the time of the first frame and exit (start-up measurement)\n"
        "  --autoplay N               a demo: the play bot plays N levels from the menu\n"
        "  -h, --help                 show this text and exit\n",
        out);
}
} // namespace

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#include <nlohmann/json.hpp>

// The page's own notices ("a new version is ready") in the player's language.
extern "C" EMSCRIPTEN_KEEPALIVE const char* game_text(const char* key) {
    static std::string out;
    out = data::Localization::getText(key ? key : "");
    return out.c_str();
}

// The browser tests play through real touches: they ask the play bot what it would do next and
// perform it with the browser's own touch events (screen pixels from the top-left corner).
extern "C" EMSCRIPTEN_KEEPALIVE const char* game_next_gesture() {
    static std::string out;
    const bot::PlayBot::Gesture g = bot::PlayBot::nextGesture();
    static const char* kinds[] = {"wait", "tap", "slide", "back"};
    nlohmann::json j;
    j["kind"] = kinds[g.kind];
    j["what"] = g.what;
    const float h = static_cast<float>(eng::engine().screenHeight());
    j["points"] = nlohmann::json::array();
    for (eng::Vec2 p : g.points)
        j["points"].push_back({p.x, h - p.y});
    if (Game* game = eng::engine().sceneName() == "Game" ? Game::instance() : nullptr) {
        j["level"] = game->currentLevel;
        j["healed"] = game->CurrentCountHeal;
        j["total"] = game->TotalCountHeal;
    }
    out = j.dump();
    return out.c_str();
}
#endif

int main(int argc, char** argv) {
    eng::webMark("doctor:main");
    eng::RuntimeOptions options;
    options.headless = false;
    options.title = "Doctor";
    options.appFolder = {"brenvolk", "doctor"};
    options.prewarmWhile = {"Menu", "Levels"};
    options.prewarmScene = "Game";
    options.endsProcess = true;
    std::string screenshot, scene = "Menu", lang;
    int frames = 30;
    int autoplay = 0;
    bool exitAfterFirstFrame = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto next = [&]() -> std::string {
            if (i + 1 >= argc) {
                usage(stderr);
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--help" || a == "-h") {
            usage(stdout);
            return 0;
        } else if (a == "--screenshot")
            screenshot = next();
        else if (a == "--scene")
            scene = next();
        else if (a == "--frames")
            frames = std::atoi(next().c_str());
        else if (a == "--software")
            options.software = true;
        else if (a == "--lang")
            lang = next();
        else if (a == "--autoplay")
            autoplay = std::atoi(next().c_str());
        else if (a == "--exit-after-first-frame")
            exitAfterFirstFrame = true;
        else if (a == "--size") {
            std::string s = next();
            if (std::sscanf(s.c_str(), "%dx%d", &options.width, &options.height) != 2 || options.width <= 0 ||
                options.height <= 0) {
                usage(stderr);
                return 2;
            }
        } else {
            std::fprintf(stderr, "doctor: unknown option %s\n", a.c_str());
            usage(stderr);
            return 2;
        }
    }
    if (!screenshot.empty()) {
        options.hiddenWindow = true;
        options.offscreen = true; // screenshots need no display
    }
    eng::Runtime runtime(options);
    // A screenshot is the same picture on every run (the blinks and the level's draw included),
    // so that it can be compared with another build's.
    if (!screenshot.empty()) eng::random::seed(1);
    registerGameComponents();
    if (!eng::Engine::instance().loadSceneNow(scene)) return 1;
    eng::webMark("doctor:scene");
    MApplication::instance();
    if (!lang.empty()) {
        // The page passes its address's ?lang= on: a usual tag ("ja", "zh-TW") as well as the game's
        // codes. A code the game has no column for keeps the device's language, so the page still plays.
        if (const data::Language* l = data::languageByTag(lang))
            data::Localization::use(*l);
        else
            eng::log::error("Unknown language \"" + lang + "\": the device's language is used");
    }
    if (!screenshot.empty()) {
        for (int i = 0; i < frames; ++i)
            runtime.frame(1.f / 60.f);
        if (!runtime.screenshot(screenshot)) return 1;
        eng::log::info("Screenshot written: " + screenshot);
        return 0;
    }
    if (exitAfterFirstFrame) {
        // Start-up measurement: one frame, a one-pixel read-back so that the GPU's deferred work
        // is done, then the monotonic time of that moment for the launcher (bench/startup.cpp).
        runtime.frame(1.f / 60.f);
        const char* driver = "none";
        if (eng::Renderer* r = runtime.renderer()) {
            r->waitUntilDrawn();
            driver = r->driverName().c_str();
        }
        timespec ts{};
        clock_gettime(CLOCK_MONOTONIC, &ts);
        std::printf("first-frame %lld\nrenderer %s\n",
                    static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec, driver);
        return 0;
    }
#ifdef __EMSCRIPTEN__
    // The browser runs the frames: the bot acts a piece of a gesture in each.
    if (autoplay > 0) {
        static bot::GesturePlayer player(autoplay);
        eng::engine().setUrlHandler(
            [](const std::string& url) { eng::log::info("Autoplay: not opening " + url); });
        return runtime.run([] { player.step(); });
    }
#else
    if (autoplay > 0) return bot::runAutoplay(runtime, autoplay);
#endif
    return runtime.run();
}
