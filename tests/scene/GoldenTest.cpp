// Draws a reference scene (turned, tinted and half-transparent pictures, an SVG, a line of text in
// each of the game's languages, all four sorting layers) with the software renderer offscreen and
// compares it with the committed picture. GAME_UPDATE_GOLDEN=1 writes a new reference. ContentTest
// holds the scene's lines to the table of languages.
#include "platform/core/Engine.h"
#include "platform/scene/Runtime.h"
#include "support/TempDir.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace {

const std::filesystem::path kGolden =
    std::filesystem::path(GAME_ASSETS_DIR) / ".." / "tests" / "golden" / "reference-scene.png";

// A fault that changes a small part of the picture (one line of text gone, one sprite moved) hides
// in whole-picture figures, so the picture is also judged tile by tile.
constexpr int kTile = 32;

struct Diff {
    double meanAbs = 0;
    double differing = 0;       // fraction of pixels with a channel off by more than 48
    double worstTile = 0;       // the same fraction in the worst kTile x kTile tile
    int worstX = 0, worstY = 0; // that tile's top-left corner
};

Diff compare(SDL_Surface* a, SDL_Surface* b) {
    SDL_Surface* ca = SDL_ConvertSurfaceFormat(a, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_Surface* cb = SDL_ConvertSurfaceFormat(b, SDL_PIXELFORMAT_RGBA32, 0);
    Diff d;
    long long sum = 0, off = 0;
    const long long n = static_cast<long long>(ca->w) * ca->h;
    const int tilesX = (ca->w + kTile - 1) / kTile, tilesY = (ca->h + kTile - 1) / kTile;
    std::vector<int> tileOff(static_cast<size_t>(tilesX * tilesY), 0);
    for (int y = 0; y < ca->h; ++y) {
        const auto* ra = static_cast<const Uint8*>(ca->pixels) + y * ca->pitch;
        const auto* rb = static_cast<const Uint8*>(cb->pixels) + y * cb->pitch;
        for (int x = 0; x < ca->w; ++x) {
            int worst = 0;
            for (int ch = 0; ch < 3; ++ch) {
                int dv = std::abs(int(ra[x * 4 + ch]) - int(rb[x * 4 + ch]));
                sum += dv;
                worst = std::max(worst, dv);
            }
            if (worst > 48) {
                ++off;
                ++tileOff[static_cast<size_t>((y / kTile) * tilesX + x / kTile)];
            }
        }
    }
    d.meanAbs = double(sum) / double(n * 3);
    d.differing = double(off) / double(n);
    for (int ty = 0; ty < tilesY; ++ty)
        for (int tx = 0; tx < tilesX; ++tx) {
            const int w = std::min(kTile, ca->w - tx * kTile), h = std::min(kTile, ca->h - ty * kTile);
            const double f = double(tileOff[static_cast<size_t>(ty * tilesX + tx)]) / double(w * h);
            if (f > d.worstTile) {
                d.worstTile = f;
                d.worstX = tx * kTile;
                d.worstY = ty * kTile;
            }
        }
    SDL_FreeSurface(ca);
    SDL_FreeSurface(cb);
    return d;
}

TEST(Golden, ReferenceSceneLooksAsCommitted) {
    SDL_setenv("SDL_VIDEODRIVER", "offscreen", 1);
    testsupport::TempDir dir;
    const auto shot = dir.path() / "shot.png";
    {
        eng::RuntimeOptions o;
        o.headless = false;
        o.software = true;
        o.hiddenWindow = true;
        o.prefsFolder = dir.path() / "prefs";
        eng::Runtime rt(o);
        if (!rt.renderer()) GTEST_SKIP() << "no offscreen renderer on this machine";
        ASSERT_TRUE(eng::Engine::instance().loadSceneNow("test/Golden"));
        rt.frame();
        rt.frame();
        ASSERT_TRUE(rt.screenshot(shot));
    }
    if (const char* up = std::getenv("GAME_UPDATE_GOLDEN"); up && std::string(up) == "1") {
        std::filesystem::create_directories(kGolden.parent_path());
        std::filesystem::copy_file(shot, kGolden, std::filesystem::copy_options::overwrite_existing);
        GTEST_SKIP() << "reference written to " << kGolden;
    }
    SDL_Surface* now = IMG_Load(shot.c_str());
    SDL_Surface* ref = IMG_Load(kGolden.c_str());
    ASSERT_NE(now, nullptr);
    ASSERT_NE(ref, nullptr) << "missing " << kGolden;
    ASSERT_EQ(now->w, ref->w);
    ASSERT_EQ(now->h, ref->h);
    Diff d = compare(now, ref);
    EXPECT_LT(d.meanAbs, 3.0);
    EXPECT_LT(d.differing, 0.015);
    // Renderers differ by a texel at edges; a missing glyph or picture changes a good part of a tile.
    EXPECT_LT(d.worstTile, 0.08) << "tile at (" << d.worstX << ", " << d.worstY << ") of the picture differs";
    std::printf("golden: mean %.3f, differing %.4f, worst tile %.3f at (%d, %d)\n", d.meanAbs, d.differing,
                d.worstTile, d.worstX, d.worstY);
    SDL_FreeSurface(now);
    SDL_FreeSurface(ref);
}

} // namespace
