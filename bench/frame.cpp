// Frame cost: the game frame against the same quads drawn by the same SDL calls.
//
// The game scene at level index 30 (both characters are up from level index 17): first with the
// seed that places the most damages, then with the level's damages replaced by 10, 20, 40, 80
// and 100 damages on as many anchors (kinds the wound instrument does not heal). The wound
// instrument is taken through the tray and swept by a held finger: in a circle away from the
// injuries for the level's own damages, to and fro over the anchors for the others, so that
// every frame has contacts and the scene stays the same. 1280 x 720, in a window of the chosen
// renderer.
// One frame's draw calls are recorded (DrawRecorder stands in for the two SDL calls the game's
// renderer draws with); the floor replays exactly those calls — the same quads, textures,
// colour modulation, copies as copies and geometry as geometry — on the same renderer. Game
// frames and floor frames run in alternating blocks; each ends with a one-pixel read-back so
// that deferred GPU work is inside the measured time. The figure is the ratio of the medians.
// The drawing pass alone (the render system of the engine, up to the read-back) is timed too,
// and a least-squares line through its medians against the number of quads says how it grows.
// With --burst the heal's sparkles burst at an anchor every eighth frame (about 45 alive at a time),
// the children's idle motion running as always.
//   bench_frame [--software] [--frames N] [--seeds N] [--png FILE] [--burst]
// Environment: SDL_VIDEODRIVER (default offscreen), SDL_AUDIODRIVER (default dummy).
#include "DrawRecorder.h"
#include "GameBench.h"

#include "platform/scene/Drawing.h"
#include "platform/scene/Particles.h"

#include <cstring>
#include <set>
#include <vector>

namespace {

constexpr int kLevel = 30;
bool g_burst = false;

long texels(const std::set<SDL_Texture*>& textures) {
    long sum = 0;
    for (SDL_Texture* t : textures) {
        int w = 0, h = 0;
        if (t && SDL_QueryTexture(t, nullptr, nullptr, &w, &h) == 0) sum += static_cast<long>(w) * h;
    }
    return sum;
}

struct Row {
    int damages = 0;
    size_t quads = 0;
    int copies = 0;
    double game = 0, floor = 0, pass = 0, gameMin = 0, floorMin = 0;
    bool steady = false;
};

// One scene: `finger(i)` is the held finger's place at step i.
Row measure(bench::GameRun& run, Game& game, int damages, const std::function<eng::Vec2(int)>& finger,
            int frames, const std::string& png) {
    eng::Input& in = eng::engine().input();
    int step = 0;
    in.touchDown(0, finger(0));
    eng::GameObject* sparksObject = eng::engine().find("HealSparks");
    eng::ParticleEmitter* sparks =
        sparksObject ? sparksObject->getComponent<eng::ParticleEmitter>() : nullptr;
    auto gameFrame = [&] {
        in.touchMove(0, finger(++step));
        if (g_burst && sparks && step % 8 == 0 && !game.AllDots.empty())
            sparks->burstAt(
                game.AllDots[static_cast<size_t>(step / 8) % game.AllDots.size()]->transform().position());
        run.frame();
    };
    for (int i = 0; i < 120; ++i)
        gameFrame();
    const int healedBefore = game.CurrentCountHeal;

    bench::startRecording();
    gameFrame();
    const std::vector<bench::Quad> quads = bench::stopRecording();
    if (!png.empty()) run.runtime().screenshot(png);

    SDL_Renderer* sdl = run.sdl();
    auto floorFrame = [&] {
        SDL_SetRenderDrawColor(sdl, 143, 211, 255, 255);
        SDL_RenderClear(sdl);
        bench::replayCalls(sdl, quads);
        SDL_RenderPresent(sdl);
        run.sync();
    };
    eng::RenderHost* host = eng::engine().system<eng::RenderHost>();
    auto passOnly = [&] {
        host->render();
        run.sync();
    };
    for (int i = 0; i < 20; ++i) {
        floorFrame();
        passOnly();
    }

    std::vector<double> gameMs, floorMs, passMs;
    auto timed = [](std::vector<double>& into, const std::function<void()>& f) {
        for (int i = 0; i < 10; ++i) {
            const auto t0 = bench::nowNs();
            f();
            into.push_back(static_cast<double>(bench::nowNs() - t0) / 1e6);
        }
    };
    for (int done = 0; done < frames; done += 10) {
        timed(gameMs, gameFrame);
        timed(floorMs, floorFrame);
        timed(passMs, passOnly);
    }
    in.touchUp(0, finger(step));
    run.frame();

    Row r;
    r.damages = damages;
    for (const bench::Quad& q : quads)
        r.quads += q.count();
    for (const bench::Quad& q : quads)
        r.copies += q.copy ? 1 : 0;
    r.game = bench::median(gameMs);
    r.floor = bench::median(floorMs);
    r.pass = bench::median(passMs);
    r.gameMin = bench::minimum(gameMs);
    r.floorMin = bench::minimum(floorMs);
    r.steady = game.CurrentCountHeal == healedBefore;
    std::set<SDL_Texture*> used;
    for (const bench::Quad& q : quads)
        used.insert(q.texture);
    std::printf("%3d damages: %3zu quads (%3d copies) from %2zu textures (%7ld texels); floor %7.3f ms "
                "(min %7.3f), game %7.3f ms (min %7.3f), drawing pass %7.3f ms; ratio %.2f%s\n",
                r.damages, r.quads, r.copies, used.size(), texels(used), r.floor, r.floorMin, r.game,
                r.gameMin, r.pass, r.game / r.floor, r.steady ? "" : " (a heal happened: the scene changed)");
    std::fflush(stdout);
    return r;
}

// Least-squares line y = a + b x; the largest relative distance of a point from it.
void fit(const std::vector<Row>& rows, double Row::*y, const char* what) {
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    const double n = static_cast<double>(rows.size());
    for (const Row& r : rows) {
        const double x = static_cast<double>(r.quads);
        sx += x;
        sy += r.*y;
        sxx += x * x;
        sxy += x * (r.*y);
    }
    const double b = (n * sxy - sx * sy) / (n * sxx - sx * sx), a = (sy - b * sx) / n;
    double worst = 0;
    for (const Row& r : rows)
        worst = std::max(worst, std::abs(r.*y - (a + b * static_cast<double>(r.quads))) / (r.*y));
    std::printf("%s: %.3f ms + %.4f ms x quads, every point within %.1f %% of the line\n", what, a, b,
                100 * worst);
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
        else if (std::strcmp(argv[i], "--burst") == 0)
            g_burst = true;
        else {
            std::fprintf(stderr,
                         "usage: bench_frame [--software] [--frames N] [--seeds N] [--png FILE] [--burst]\n");
            return 2;
        }
    }
    bench::defaultEnv("SDL_VIDEODRIVER", "offscreen");
    bench::defaultEnv("SDL_AUDIODRIVER", "dummy");

    int most = 0;
    const std::uint32_t seed = bench::heaviestSeed(kLevel, seeds, &most);

    bench::GameRun run(false, software);
    eng::Renderer* renderer = run.runtime().renderer();
    if (!renderer) {
        std::fprintf(stderr, "no window renderer\n");
        return 1;
    }
    // The wound instrument in hand, through the tray.
    auto start = [&](std::uint32_t s) -> Game* {
        Game* game = run.loadGame(kLevel, s);
        bot::PlayBot player = run.player();
        if (!game || !player.tapNamed("moveBtn") ||
            !player.tapButton(game->btns[0]->getComponent<MButton>(), "tray button 0")) {
            std::fprintf(stderr, "could not take an instrument: %s\n", player.failure().c_str());
            return nullptr;
        }
        return game;
    };
    std::printf("renderer %s, %d x %d, level index %d; floor: the same SDL calls as the game's frame%s\n",
                renderer->driverName().c_str(), eng::engine().screenWidth(), eng::engine().screenHeight(),
                kLevel, g_burst ? "; sparkles bursting" : "");

    Game* game = start(seed);
    if (!game || bench::damageCount(*game) != most) {
        std::fprintf(stderr, "the game scene did not place the damages it placed headless\n");
        return 1;
    }
    std::printf(
        "the level's own damages (seed %u), both characters %s, the finger circling away from them:\n", seed,
        game->Girl2 && game->Girl2->activeInHierarchy() ? "up" : "NOT up");
    const eng::Vec2 centre{1280 * 0.78f, 720 * 0.45f};
    std::vector<Row> all;
    all.push_back(measure(
        run, *game, most, [&](int i) { return bench::sweepPoint(i, centre, 70); }, frames, png));

    std::printf("damages placed on the anchors, the finger sweeping over them:\n");
    std::vector<Row> sized;
    for (int n : {10, 20, 40, 80, 100}) {
        game = start(1);
        if (!game) return 1;
        const std::string why = bench::placeDamages(*game, n, [&] { run.frame(); });
        if (!why.empty()) {
            std::fprintf(stderr, "%d damages: %s\n", n, why.c_str());
            return 1;
        }
        const bench::AnchorSweep sweep(*game);
        sized.push_back(measure(
            run, *game, n, [&](int i) { return sweep.at(i); }, frames, ""));
        all.push_back(sized.back());
    }
    fit(sized, &Row::pass, "drawing pass");
    fit(sized, &Row::game, "game frame  ");
    fit(sized, &Row::floor, "floor       ");
    double worst = 0;
    bool steady = true;
    for (const Row& r : all) {
        worst = std::max(worst, r.game / r.floor);
        steady = steady && r.steady;
    }
    std::printf("scene unchanged during every measurement: %s\n", steady ? "yes" : "NO");
    std::printf("largest ratio to the floor %.2f (target at most 1.10): %s\n", worst,
                worst <= 1.1 ? "met" : "MISSED");
    return 0;
}
