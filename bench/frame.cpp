// Frame cost: the game frame against the same quads drawn by the same SDL calls, and against
// the same blended pixels from one texture.
//
// The game scene at level index 30 (both characters are up from level index 17): first with the
// seed that places the most damages, then with the level's damages replaced by 10, 25, 50, 100,
// 200 and 400 damages on as many anchors (kinds the wound instrument does not heal; beyond the
// level's anchors on copies of them). The wound instrument is taken through the tray and swept by
// a held finger: in a circle away from the injuries for the level's own damages, to and fro over
// the anchors for the others, so that every frame has contacts and the scene stays the same.
// 1280 x 720, in a window of the chosen renderer.
// One frame's draw calls are recorded (DrawRecorder stands in for the two SDL calls the game's
// renderer draws with). The replay floor makes exactly those calls — the same quads, textures,
// colour modulation, copies as copies and geometry as geometry — on the same renderer. The fill
// floor (GL) draws the same quads' corners from one small texture in one call: the cost of
// blending those pixels alone. Game frames, floor frames and drawing passes alone run in blocks
// whose order rotates; each ends with a one-pixel read-back so that deferred GPU work is inside the
// measured time. The figures are ratios of the medians.
// Blended screens: the on-screen area of every quad of the frame (cut to the screen) over the
// screen's; shown screens: the same for the texels of those quads that are not fully transparent
// (from the pictures' own pixels; text quads are in neither, their count is printed).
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
#include <map>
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
    double game = 0, floor = 0, pass = 0, fill = 0, gameMin = 0, floorMin = 0;
    double blended = 0, shown = 0; // screens of pixels
    int textQuads = 0;
    bool steady = false;
};

// A picture's texels as its GPU copy holds them, for counting the transparent ones.
struct Pixels {
    eng::SurfacePtr surface;
    // Whether the texel at (x, y) is not fully transparent.
    bool opaque(int x, int y) const {
        const auto* row = static_cast<const unsigned char*>(surface->pixels) +
                          static_cast<std::size_t>(surface->pitch) * static_cast<std::size_t>(y);
        Uint32 v = 0;
        std::memcpy(&v, row + 4 * x, 4);
        return (v & surface->format->Amask) != 0 || surface->format->Amask == 0;
    }
};

// The pixels behind every GPU copy the sprites of the scene draw from.
std::map<SDL_Texture*, Pixels> spritePixels(const eng::detail::DevicePtr& device) {
    std::map<SDL_Texture*, Pixels> out;
    for (eng::RenderComponent* r : eng::RenderHost::drawOrder()) {
        auto* sr = dynamic_cast<eng::SpriteRenderer*>(r);
        if (!sr || !sr->sprite().sprite || !sr->sprite().sprite->texture()) continue;
        const eng::Texture& t = *sr->sprite().sprite->texture();
        SDL_Texture* gpu = t.acquire(device);
        if (!gpu || out.count(gpu)) continue;
        eng::RasterBounds bounds;
        eng::SurfacePtr s = t.rasterizeKept(t.isVector() ? t.rasterScale() : 1.f, bounds);
        if (s && SDL_BYTESPERPIXEL(s->format->format) != 4)
            s.reset(SDL_ConvertSurfaceFormat(s.get(), SDL_PIXELFORMAT_ARGB8888, 0));
        int w = 0, h = 0;
        SDL_QueryTexture(gpu, nullptr, nullptr, &w, &h);
        if (s && s->w == w && s->h == h) out[gpu] = Pixels{std::move(s)};
    }
    return out;
}

// Area of a convex polygon cut to the rectangle [0, w] x [0, h].
double areaOnScreen(std::vector<SDL_FPoint> poly, float w, float h) {
    auto clip = [&](auto inside, auto cross) {
        std::vector<SDL_FPoint> out;
        for (size_t i = 0; i < poly.size(); ++i) {
            const SDL_FPoint a = poly[i], b = poly[(i + 1) % poly.size()];
            if (inside(a)) out.push_back(a);
            if (inside(a) != inside(b)) out.push_back(cross(a, b));
        }
        poly = out;
    };
    auto atX = [](float x) {
        return [x](SDL_FPoint a, SDL_FPoint b) {
            return SDL_FPoint{x, a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x)};
        };
    };
    auto atY = [](float y) {
        return [y](SDL_FPoint a, SDL_FPoint b) {
            return SDL_FPoint{a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y), y};
        };
    };
    clip([](SDL_FPoint p) { return p.x >= 0; }, atX(0));
    clip([w](SDL_FPoint p) { return p.x <= w; }, atX(w));
    clip([](SDL_FPoint p) { return p.y >= 0; }, atY(0));
    clip([h](SDL_FPoint p) { return p.y <= h; }, atY(h));
    double a = 0;
    for (size_t i = 0; i < poly.size(); ++i) {
        const SDL_FPoint p = poly[i], q = poly[(i + 1) % poly.size()];
        a += static_cast<double>(p.x) * q.y - static_cast<double>(q.x) * p.y;
    }
    return std::abs(a) / 2;
}

// Blended and shown screens of pixels of one frame's quads.
void countPixels(Row& r, const std::vector<bench::Quad>& quads, const std::map<SDL_Texture*, Pixels>& pixels,
                 int sw, int sh) {
    double blended = 0, shown = 0;
    for (const bench::Quad& q : quads) {
        auto it = pixels.find(q.texture);
        if (it == pixels.end()) {
            ++r.textQuads;
            continue;
        }
        std::vector<SDL_FPoint> poly;
        for (const SDL_Vertex& v : q.corners)
            poly.push_back(v.position);
        const double area = areaOnScreen(poly, static_cast<float>(sw), static_cast<float>(sh));
        // The share of the quad's texels that are not fully transparent.
        const SDL_Surface& s = *it->second.surface;
        float u0 = 1, u1 = 0, v0 = 1, v1 = 0;
        for (const SDL_Vertex& v : q.corners) {
            u0 = std::min(u0, v.tex_coord.x);
            u1 = std::max(u1, v.tex_coord.x);
            v0 = std::min(v0, v.tex_coord.y);
            v1 = std::max(v1, v.tex_coord.y);
        }
        const int x0 = std::clamp(static_cast<int>(u0 * static_cast<float>(s.w)), 0, s.w - 1);
        const int x1 = std::clamp(static_cast<int>(std::ceil(u1 * static_cast<float>(s.w))), x0 + 1, s.w);
        const int y0 = std::clamp(static_cast<int>(v0 * static_cast<float>(s.h)), 0, s.h - 1);
        const int y1 = std::clamp(static_cast<int>(std::ceil(v1 * static_cast<float>(s.h))), y0 + 1, s.h);
        long opaque = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                opaque += it->second.opaque(x, y) ? 1 : 0;
        blended += area;
        shown += area * static_cast<double>(opaque) / (static_cast<double>(x1 - x0) * (y1 - y0));
    }
    r.blended = blended / (static_cast<double>(sw) * sh);
    r.shown = shown / (static_cast<double>(sw) * sh);
}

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
    // The fill floor: every quad's corners, from one small opaque texture, in one call.
    SDL_Texture* white = SDL_CreateTexture(sdl, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, 16, 16);
    {
        std::vector<Uint32> px(16 * 16, 0xFFFFFFFFu);
        SDL_UpdateTexture(white, nullptr, px.data(), 16 * 4);
        SDL_SetTextureBlendMode(white, SDL_BLENDMODE_BLEND);
    }
    std::vector<SDL_Vertex> fillVertices;
    std::vector<int> fillIndices;
    for (const bench::Quad& q : quads) {
        const int base = static_cast<int>(fillVertices.size());
        for (const SDL_Vertex& v : q.corners)
            fillVertices.push_back(
                {v.position, v.color, {v.tex_coord.x > 0.5f ? 1.f : 0.f, v.tex_coord.y > 0.5f ? 1.f : 0.f}});
        for (int k : {0, 1, 2, 0, 2, 3})
            fillIndices.push_back(base + k);
    }
    auto fillFrame = [&] {
        SDL_SetRenderDrawColor(sdl, 143, 211, 255, 255);
        SDL_RenderClear(sdl);
        SDL_RenderGeometry(sdl, white, fillVertices.data(), static_cast<int>(fillVertices.size()),
                           fillIndices.data(), static_cast<int>(fillIndices.size()));
        SDL_RenderPresent(sdl);
        run.sync();
    };
    const bool fill = !run.runtime().renderer()->isSoftware(); // software geometry is no floor
    eng::RenderHost* host = eng::engine().system<eng::RenderHost>();
    auto passOnly = [&] {
        host->render();
        run.sync();
    };
    for (int i = 0; i < 20; ++i) {
        floorFrame();
        passOnly();
        if (fill) fillFrame();
    }

    std::vector<double> gameMs, floorMs, passMs, fillMs;
    auto timed = [](std::vector<double>& into, const std::function<void()>& f) {
        for (int i = 0; i < 10; ++i) {
            const auto t0 = bench::nowNs();
            f();
            into.push_back(static_cast<double>(bench::nowNs() - t0) / 1e6);
        }
    };
    const int kinds = fill ? 4 : 3;
    for (int done = 0, block = 0; done < frames; done += 10, ++block)
        for (int k = 0; k < kinds; ++k) // the order rotates from block to block
            switch ((k + block) % kinds) {
            case 0:
                timed(gameMs, gameFrame);
                break;
            case 1:
                timed(floorMs, floorFrame);
                break;
            case 2:
                timed(passMs, passOnly);
                break;
            default:
                timed(fillMs, fillFrame);
                break;
            }
    SDL_DestroyTexture(white);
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
    r.fill = fill ? bench::median(fillMs) : 0;
    r.steady = game.CurrentCountHeal == healedBefore;
    countPixels(r, quads, spritePixels(run.runtime().renderer()->device()), eng::engine().screenWidth(),
                eng::engine().screenHeight());
    std::set<SDL_Texture*> used;
    for (const bench::Quad& q : quads)
        used.insert(q.texture);
    std::printf(
        "%3d damages: %3zu quads (%3d copies, %d text) from %2zu textures (%7ld texels); floor %7.3f ms "
        "(min %7.3f), game %7.3f ms (min %7.3f), drawing pass %7.3f ms; ratio %.2f%s\n",
        r.damages, r.quads, r.copies, r.textQuads, used.size(), texels(used), r.floor, r.floorMin, r.game,
        r.gameMin, r.pass, r.game / r.floor, r.steady ? "" : " (a heal happened: the scene changed)");
    std::printf("             blended %.2f screens a frame, of them not transparent %.2f (%.2f x)", r.blended,
                r.shown, r.blended / r.shown);
    if (fill) std::printf("; fill floor %7.3f ms, game / fill %.2f", r.fill, r.game / r.fill);
    std::printf("\n");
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
    for (int n : {10, 25, 50, 100, 200, 400}) {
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
    double worst = 0, worstFill = 0, worstBlend = 0;
    bool steady = true;
    for (const Row& r : all) {
        worst = std::max(worst, r.game / r.floor);
        if (r.fill > 0) worstFill = std::max(worstFill, r.game / r.fill);
        worstBlend = std::max(worstBlend, r.blended / r.shown);
        steady = steady && r.steady;
    }
    std::printf("scene unchanged during every measurement: %s\n", steady ? "yes" : "NO");
    std::printf("largest ratio to the replay floor %.2f (target at most 1.10): %s\n", worst,
                worst <= 1.1 ? "met" : "MISSED");
    std::printf("largest blended / not transparent %.2f (target at most 1.30): %s\n", worstBlend,
                worstBlend <= 1.3 ? "met" : "MISSED");
    if (worstFill > 0)
        std::printf("largest ratio to the fill floor %.2f (target at most 1.30): %s\n", worstFill,
                    worstFill <= 1.3 ? "met" : "MISSED");
    return 0;
}
