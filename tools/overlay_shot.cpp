// Screenshots of the overlays that only come up in play: the parental gate over the menu and the
// house advertisement (its close button shown), and the pause, finish and level-finished popups
// over a level in play, in one language and one screen size.
//   overlay_shot gate|ad|pause|finish|levelup FILE.png [--lang CODE] [--size WxH] [--cooldown]
// --cooldown answers the gate wrongly first, to show its cool-down.
#include "ShotKit.h"

#include "core/MApplication.h"
#include "data/Localization.h"
#include "game/Game.h"
#include "game/Registration.h"
#include "platform/ads/AdService.h"
#include "platform/core/Random.h"
#include "platform/scene/Runtime.h"

#include <cstdio>
#include <filesystem>
#include <string>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr,
                     "usage: overlay_shot gate|ad|pause|finish|levelup FILE.png [--lang CODE] [--size WxH] "
                     "[--cooldown]\n");
        return 2;
    }
    const std::string what = argv[1], file = argv[2];
    std::string lang;
    bool cooldown = false;
    eng::RuntimeOptions options = shot::offscreenOptions(1280, 720);
    for (int i = 3; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--lang" && i + 1 < argc)
            lang = argv[++i];
        else if (a == "--size" && i + 1 < argc &&
                 std::sscanf(argv[++i], "%dx%d", &options.width, &options.height) == 2)
            continue;
        else if (a == "--cooldown")
            cooldown = true;
        else {
            std::fprintf(stderr, "overlay_shot: unknown option %s\n", a.c_str());
            return 2;
        }
    }
    const bool popup = what == "pause" || what == "finish" || what == "levelup";
    // The popups come up over a level in play; its progress goes to a throw-away folder.
    if (popup) options.prefsFolder = std::filesystem::temp_directory_path() / "overlay_shot_prefs";
    eng::Runtime runtime(options);
    registerGameComponents();
    eng::random::seed(7);
    eng::Engine& e = eng::Engine::instance();
    if (popup) {
        e.prefs().setInt("CurLvl", 5);
        e.prefs().setInt("firstLevelPlayed", 1);
    }
    if (!e.loadSceneNow(popup ? "Game" : "Menu")) return 1;
    MApplication::instance();
    if (!lang.empty() && !data::Localization::use(lang)) return 2;
    for (int i = 0; i < 5; ++i)
        runtime.frame();
    if (what == "gate") {
        if (!shot::openGate(runtime, cooldown)) return 1;
    } else if (what == "ad") {
        if (!shot::showHouseAd(runtime)) return 1;
    } else if (popup) {
        // As the game opens them: the pause button, the end of a timed round, a healed level.
        Game* game = Game::instance();
        if (!game || !shot::openPopup(runtime, *game, what)) return 1;
    } else {
        std::fprintf(stderr, "overlay_shot: gate, ad, pause, finish or levelup, not %s\n", what.c_str());
        return 2;
    }
    for (int i = 0; i < 10; ++i)
        runtime.frame();
    if (!runtime.screenshot(file)) return 1;
    eng::ads::setService(nullptr);
    return 0;
}
