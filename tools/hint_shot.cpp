// Screenshots of the game scene's idle cue in its three steps, played as a child would: the bag
// pulsing with the tray closed, the glowing slot once the tray is open, and the ghost hand once the
// glowing instrument is in the hand. Writes DIR/hint_bag.png, DIR/hint_slot.png, DIR/hint_path.png
// and a sheet of the three side by side, DIR/hints.png.
//   hint_shot DIR [--level N] [--size WxH]
#include "ShotKit.h"

#include "bot/Touch.h"
#include "core/MApplication.h"
#include "game/Game.h"
#include "game/HintCue.h"
#include "game/Registration.h"
#include "platform/core/Engine.h"
#include "platform/core/Random.h"
#include "platform/scene/Runtime.h"

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

HintCue::Step step() {
    HintCue* c = eng::engine().findObjectOfType<HintCue>();
    return c ? c->shownStep() : HintCue::Step::None;
}

// The three shots at half size in a row on a light frame.
bool sheet(const std::filesystem::path& dir) {
    std::vector<shot::Cell> cells;
    for (const char* name : {"hint_bag.png", "hint_slot.png", "hint_path.png"})
        cells.push_back({dir / name, ""});
    const eng::Engine& e = eng::engine();
    shot::SheetLayout layout;
    layout.columns = 3;
    layout.thumbWidth = e.screenWidth() / 2;
    layout.thumbHeight = e.screenHeight() / 2;
    return shot::writeSheet(cells, layout, dir / "hints.png");
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: hint_shot DIR [--level N] [--size WxH]\n");
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    int level = 16;
    eng::RuntimeOptions options = shot::offscreenOptions(1280, 720);
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--level" && i + 1 < argc)
            level = std::atoi(argv[++i]);
        else if (a == "--size" && i + 1 < argc &&
                 std::sscanf(argv[++i], "%dx%d", &options.width, &options.height) == 2)
            continue;
        else {
            std::fprintf(stderr, "hint_shot: unknown option %s\n", a.c_str());
            return 2;
        }
    }
    std::filesystem::create_directories(dir);
    options.prefsFolder = dir / "prefs";
    eng::Runtime runtime(options);
    registerGameComponents();
    eng::random::seed(7);
    eng::Engine& e = eng::Engine::instance();
    e.prefs().setInt("CurLvl", level);
    e.prefs().setInt("firstLevelPlayed", 1);
    if (!e.loadSceneNow("Game")) return 1;
    MApplication::instance();
    bot::Finger finger(bot::Finger::Kind::Pointer, [&runtime] {
        runtime.frame();
        return true;
    });
    // Long enough for the first cue, and into its pulse.
    const int wait = static_cast<int>(HintCue::kIdleSeconds * 60) + 120;
    auto shot = [&](HintCue::Step want, const char* name, int settle) {
        if (!shot::waitFor(
                runtime, [want] { return step() == want; }, wait)) {
            std::fprintf(stderr, "hint_shot: no cue for %s\n", name);
            return false;
        }
        finger.frames(settle);
        return runtime.screenshot(dir / name);
    };
    Game* game = Game::instance();
    if (!game || !shot(HintCue::Step::Bag, "hint_bag.png", 20)) return 1;
    finger.tapObject("moveBtn");
    if (!shot(HintCue::Step::Slot, "hint_slot.png", 20)) return 1;
    const int k = e.findObjectOfType<HintCue>()->shown().instrument;
    finger.tap(bot::touchPoint(*game->btns[static_cast<size_t>(k)]));
    // The instrument hangs from the finger: put it down on the empty floor, as a child would.
    const eng::Vec2 aside{static_cast<float>(e.screenWidth()) * 0.72f,
                          static_cast<float>(e.screenHeight()) * 0.4f};
    finger.press(aside);
    finger.frames(2);
    finger.release(aside);
    if (!shot(HintCue::Step::Path, "hint_path.png", 50)) return 1;
    return sheet(dir) ? 0 : 1;
}
