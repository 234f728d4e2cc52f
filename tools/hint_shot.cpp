// Screenshots of the game scene's idle cue in its three steps, played as a child would: the bag
// pulsing with the tray closed, the glowing slot once the tray is open, and the ghost hand once the
// glowing instrument is in the hand. Writes DIR/hint_bag.png, DIR/hint_slot.png, DIR/hint_path.png
// and a sheet of the three side by side, DIR/hints.png.
//   hint_shot DIR [--level N] [--size WxH]
#include "bot/Touch.h"
#include "core/MApplication.h"
#include "game/Game.h"
#include "game/HintCue.h"
#include "game/Registration.h"
#include "platform/core/Engine.h"
#include "platform/core/Random.h"
#include "platform/scene/Runtime.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

namespace {

bool waitFor(eng::Runtime& runtime, const std::function<bool()>& done, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
        if (done()) return true;
        runtime.frame();
    }
    return done();
}

HintCue::Step step() {
    HintCue* c = eng::engine().findObjectOfType<HintCue>();
    return c ? c->shownStep() : HintCue::Step::None;
}

// The three shots at half size in a row on a light frame.
bool sheet(const std::filesystem::path& dir) {
    const char* names[] = {"hint_bag.png", "hint_slot.png", "hint_path.png"};
    SDL_Surface* shots[3] = {};
    for (int i = 0; i < 3; ++i)
        if (!(shots[i] = IMG_Load((dir / names[i]).string().c_str()))) return false;
    const int w = shots[0]->w / 2, h = shots[0]->h / 2, gap = 12;
    SDL_Surface* out =
        SDL_CreateRGBSurfaceWithFormat(0, 3 * w + 4 * gap, h + 2 * gap, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(out, nullptr, SDL_MapRGBA(out->format, 0xDD, 0xEB, 0xF7, 0xFF));
    for (int i = 0; i < 3; ++i) {
        SDL_Rect to{gap + i * (w + gap), gap, w, h};
        SDL_BlitScaled(shots[i], nullptr, out, &to);
        SDL_FreeSurface(shots[i]);
    }
    const bool ok = IMG_SavePNG(out, (dir / "hints.png").string().c_str()) == 0;
    SDL_FreeSurface(out);
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: hint_shot DIR [--level N] [--size WxH]\n");
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    int level = 16;
    eng::RuntimeOptions options;
    options.headless = false;
    options.software = true;
    options.hiddenWindow = true;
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
    if (!SDL_getenv("SDL_VIDEODRIVER") || std::string(SDL_getenv("SDL_VIDEODRIVER")) == "dummy")
        SDL_setenv("SDL_VIDEODRIVER", "offscreen", 1);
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
        if (!waitFor(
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
