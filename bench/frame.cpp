// Frame cost: the heaviest game frame against raw SDL drawing of the same quads.
//
// The game scene at level index 30 with the seed that places the most damages (both characters
// are up from level index 17), an instrument taken through the tray and swept in a circle by a
// held finger, at 1280 x 720 in a window of the chosen renderer. One frame's textured quads are
// recorded (corners, colours, texture coordinates, textures); the floor draws exactly those quads
// from the same textures with SDL_RenderGeometry, on the same renderer. Using the game's own
// textures keeps their contents too, which the software renderer's cost depends on.
// Game frames and floor frames run in alternating blocks; each frame ends with a one-pixel
// read-back so that deferred GPU work is inside the measured time. The figure is the ratio of
// the medians. A second floor replays the very SDL calls the game made (the software renderer
// draws rectangles through its copy path, which is far cheaper there than geometry).
//   bench_frame [--software] [--frames N] [--seeds N] [--png FILE]
// Environment: SDL_VIDEODRIVER (default offscreen), SDL_AUDIODRIVER (default dummy).
#include "DrawRecorder.h"
#include "GameBench.h"

#include "platform/scene/Drawing.h"

#include <cstring>
#include <set>
#include <vector>

namespace {

long texels(const std::set<SDL_Texture*>& textures) {
    long sum = 0;
    for (SDL_Texture* t : textures) {
        int w = 0, h = 0;
        if (t && SDL_QueryTexture(t, nullptr, nullptr, &w, &h) == 0) sum += static_cast<long>(w) * h;
    }
    return sum;
}

double quadPixels(const std::vector<bench::Quad>& quads) {
    double sum = 0;
    for (const bench::Quad& q : quads) {
        // Shoelace area of the quad on the screen.
        double a = 0;
        for (size_t i = 0; i < 4; ++i) {
            const SDL_FPoint p = q.corners[i].position, n = q.corners[(i + 1) % 4].position;
            a += static_cast<double>(p.x) * n.y - static_cast<double>(n.x) * p.y;
        }
        sum += std::abs(a) / 2;
    }
    return sum;
}

} // namespace

int main(int argc, char** argv) {
    bool software = false;
    int frames = 300, seeds = 100;
    std::string png;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--software") == 0)
            software = true;
        else if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc)
            frames = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--seeds") == 0 && i + 1 < argc)
            seeds = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--png") == 0 && i + 1 < argc)
            png = argv[++i];
        else {
            std::fprintf(stderr, "usage: bench_frame [--software] [--frames N] [--seeds N] [--png FILE]\n");
            return 2;
        }
    }
    bench::defaultEnv("SDL_VIDEODRIVER", "offscreen");
    bench::defaultEnv("SDL_AUDIODRIVER", "dummy");
    constexpr int kLevel = 30;

    int damages = 0;
    const std::uint32_t seed = bench::heaviestSeed(kLevel, seeds, &damages);

    bench::GameRun run(false, software);
    eng::Renderer* renderer = run.runtime().renderer();
    if (!renderer) {
        std::fprintf(stderr, "no window renderer\n");
        return 1;
    }
    Game* game = run.loadGame(kLevel, seed);
    if (!game || bench::damageCount(*game) != damages) {
        std::fprintf(stderr, "the game scene did not place the damages it placed headless\n");
        return 1;
    }
    // The wound instrument in hand, through the tray, and a finger held down on the right of
    // the view, away from the injuries and the buttons, so that the scene stays the same.
    bot::PlayBot player = run.player();
    if (!player.tapNamed("moveBtn") ||
        !player.tapButton(game->btns[0]->getComponent<MButton>(), "tray button 0")) {
        std::fprintf(stderr, "could not take an instrument: %s\n", player.failure().c_str());
        return 1;
    }
    const eng::Vec2 centre{1280 * 0.78f, 720 * 0.45f};
    const float radius = 70;
    eng::Input& in = eng::engine().input();
    in.touchDown(0, bench::sweepPoint(0, centre, radius));
    int step = 0;
    auto gameFrame = [&] {
        in.touchMove(0, bench::sweepPoint(++step, centre, radius));
        run.frame();
    };
    for (int i = 0; i < 120; ++i)
        gameFrame();
    const int healedBefore = game->CurrentCountHeal;

    bench::startRecording();
    gameFrame();
    const std::vector<bench::Quad> quads = bench::stopRecording();
    if (!png.empty()) {
        run.runtime().frame(1.f / 60.f);
        run.runtime().screenshot(png);
    }
    std::set<SDL_Texture*> used;
    for (const bench::Quad& q : quads)
        used.insert(q.texture);

    SDL_Renderer* sdl = run.sdl();
    auto floorFrame = [&] {
        SDL_SetRenderDrawColor(sdl, 143, 211, 255, 255);
        SDL_RenderClear(sdl);
        bench::drawQuads(sdl, quads);
        SDL_RenderPresent(sdl);
        run.sync();
    };
    auto callsFrame = [&] {
        SDL_SetRenderDrawColor(sdl, 143, 211, 255, 255);
        SDL_RenderClear(sdl);
        bench::replayCalls(sdl, quads);
        SDL_RenderPresent(sdl);
        run.sync();
    };
    for (int i = 0; i < 20; ++i) {
        floorFrame();
        callsFrame();
    }

    std::vector<double> gameMs, floorMs, callsMs;
    for (int done = 0; done < frames; done += 10) {
        for (int i = 0; i < 10; ++i) {
            const auto t0 = bench::nowNs();
            gameFrame();
            gameMs.push_back(static_cast<double>(bench::nowNs() - t0) / 1e6);
        }
        for (int i = 0; i < 10; ++i) {
            const auto t0 = bench::nowNs();
            floorFrame();
            floorMs.push_back(static_cast<double>(bench::nowNs() - t0) / 1e6);
        }
        for (int i = 0; i < 10; ++i) {
            const auto t0 = bench::nowNs();
            callsFrame();
            callsMs.push_back(static_cast<double>(bench::nowNs() - t0) / 1e6);
        }
    }
    const bool steady = game->CurrentCountHeal == healedBefore;

    const double g = bench::median(gameMs), f = bench::median(floorMs);
    std::printf("renderer %s, %d x %d, level index %d, seed %u: %d damages, both characters %s\n",
                renderer->driverName().c_str(), eng::engine().screenWidth(), eng::engine().screenHeight(),
                kLevel, seed, damages, game->Girl2 && game->Girl2->activeInHierarchy() ? "up" : "NOT up");
    std::printf("one frame draws %zu textured quads (%.0f screen pixels) from %zu textures (%ld texels)\n",
                quads.size(), quadPixels(quads), used.size(), texels(used));
    std::printf("scene unchanged during the measurement: %s\n", steady ? "yes" : "NO (a heal happened)");
    std::printf("floor (SDL_RenderGeometry, same quads): median %.3f ms, min %.3f ms, %zu frames\n", f,
                bench::minimum(floorMs), floorMs.size());
    std::printf("game frame:                             median %.3f ms, min %.3f ms, %zu frames\n", g,
                bench::minimum(gameMs), gameMs.size());
    const double c = bench::median(callsMs);
    int copies = 0;
    for (const bench::Quad& q : quads)
        copies += q.copy ? 1 : 0;
    std::printf("the same SDL calls (%d copies, %zu geometry): median %.3f ms, min %.3f ms\n", copies,
                quads.size() - static_cast<size_t>(copies), c, bench::minimum(callsMs));
    std::printf("ratio to the geometry floor %.2f (target at most 1.50): %s\n", g / f,
                g / f <= 1.5 ? "met" : "MISSED");
    std::printf("ratio to the same calls     %.2f\n", g / c);
    return 0;
}
