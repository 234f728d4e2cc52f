// Timings of the drawing backend. Disabled by default (they take seconds and the figures
// depend on the machine); run with --gtest_also_run_disabled_tests --gtest_filter='Measure.*'.
// They print figures and check only that the work was really done.
#include "platform/render/Renderer.h"

#include "RenderTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

using namespace eng;

namespace {

using Clock = std::chrono::steady_clock;

double ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// The vector is taken by value, so sorting leaves the caller's run order alone. It must not be
// empty, since index 0 would then be read past the end. Nine runs give index 4, the true middle;
// 20 frames give index 10, the upper of the two middle values.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// A picture with the usual ingredients of the game's art: curves, strokes, a gradient.
std::string busySvg() {
    std::string s =
        "<svg xmlns='http://www.w3.org/2000/svg' width='800' height='800'>"
        "<defs><linearGradient id='g' x1='0%' y1='0%' x2='100%' y2='100%'>"
        "<stop offset='0%' stop-color='#ffcc99'/><stop offset='100%' stop-color='#cc6633'/>"
        "</linearGradient></defs>"
        "<ellipse cx='400' cy='420' rx='330' ry='360' fill='url(#g)' stroke='#663300' stroke-width='12'/>";
    for (int i = 0; i < 40; ++i) {
        // The multipliers scatter the 40 shapes in a fixed pattern, so each run times the same
        // picture. For i = 20, x is 100 + 740 % 600 = 240 and y is 120 + 1060 % 560 = 620. Start
        // points stay within 100..699 and 120..679, inside the 800 pixel canvas.
        const int x = 100 + (i * 37) % 600, y = 120 + (i * 53) % 560;
        s += "<path d='M" + std::to_string(x) + " " + std::to_string(y) +
             " c 40 -60 90 -60 120 0 s 60 80 0 110 z' fill='#" +
             (i % 2 ? std::string("ff6666") : std::string("66aaff")) + "' stroke='#222' stroke-width='3'/>";
    }
    return s + "</svg>";
}

TEST(Measure, DISABLED_SvgRasterising800) {
    rendertest::TempAssets assets;
    assets.write("img/busy.svg", busySvg());
    assets.write("img/plain.svg", rendertest::svgSquare(800, 800, "#3366cc"));
    TextureStore store;
    // The store is asked by name without the extension, though the files were written as .svg.
    for (const char* path : {"img/plain", "img/busy"}) {
        auto tex = store.get(path);
        ASSERT_NE(tex, nullptr);
        for (float scale : {1.f, 2.f}) {
            std::vector<double> t;
            for (int i = 0; i < 9; ++i) {
                auto t0 = Clock::now();
                SurfacePtr s = tex->rasterize(scale);
                // The clock is read before the checks below, so only rasterize() is counted. All
                // nine runs call it on the same texture object.
                t.push_back(ms(Clock::now() - t0));
                ASSERT_NE(s, nullptr);
                ASSERT_EQ(s->w, static_cast<int>(800 * scale));
            }
            std::printf("rasterise %s (800x800) at scale %.0f: median %.1f ms, min %.1f ms (9 runs)\n", path,
                        scale, median(t), *std::min_element(t.begin(), t.end()));
        }
    }
}

class MeasureQuads : public ::testing::TestWithParam<bool /*software*/> {};

TEST_P(MeasureQuads, DISABLED_TintedRotatedQuads200) {
    // Set before Renderer::create, because SDL picks its video driver when the video subsystem
    // starts. The last argument replaces a value already in the environment.
    SDL_setenv("SDL_VIDEODRIVER", "offscreen", 1);
    rendertest::TempAssets assets;
    assets.write("img/ball.svg",
                 "<svg xmlns='http://www.w3.org/2000/svg' width='128' height='128'>"
                 "<circle cx='64' cy='64' r='60' fill='#ffffff' stroke='#888' stroke-width='4'/></svg>");
    RendererOptions o;
    o.software = GetParam();
    o.vsync = false;
    o.hidden = true;
    auto r = Renderer::create(o);
    if (!r) GTEST_SKIP() << "no offscreen renderer";
    TextureStore store;
    Sprite ball = Sprite::full(store.get("img/ball"));
    ASSERT_NE(ball.texture(), nullptr);
    std::vector<double> t;
    // The loop runs three more frames than this, 23 or 63, and drops the first three from the
    // figures.
    const int frames = GetParam() ? 20 : 60;
    Uint32 probe = 0;
    for (int f = 0; f < frames + 3; ++f) {
        auto t0 = Clock::now();
        r->begin({0.2f, 0.3f, 0.4f, 1});
        for (int i = 0; i < 200; ++i) {
            // Centres fall in x 64..1215 and y 64..655, so at 1280x720 an unturned quad lies
            // wholly on the screen. A turned corner reaches about 90 pixels from its centre and
            // may stick out a little.
            const float cx = 64.f + static_cast<float>((i * 97) % 1152),
                        cy = 64.f + static_cast<float>((i * 61) % 592);
            // Both values carry the half side of 64, so the corners below need only sums. At angle
            // 0, c is 64 and s is 0, which gives bottom left, bottom right, top right, top left
            // with y down. The angle grows by 3 degrees per frame and 7 per quad.
            const float a = (static_cast<float>(f * 3 + i * 7)) * kDeg2Rad, c = std::cos(a) * 64,
                        s = std::sin(a) * 64;
            const std::array<Vec2, 4> q = {Vec2{cx - c + s, cy + s + c}, Vec2{cx + c + s, cy - s + c},
                                           Vec2{cx + c - s, cy - s - c}, Vec2{cx - c - s, cy + s - c}};
            r->drawQuad(ball, q, {1.f, static_cast<float>(i % 5) / 4.f, 0.5f, 0.8f});
        }
        // Offscreen GL defers the work: reading a pixel back waits for it.
        SDL_Rect one{0, 0, 1, 1};
        // The read comes before present(), after which the back buffer's content is no longer
        // defined. The pitch of 4 bytes is one ARGB8888 pixel, just what probe holds.
        SDL_RenderReadPixels(r->sdlRenderer(), &one, SDL_PIXELFORMAT_ARGB8888, &probe, 4);
        r->present();
        if (f >= 3) t.push_back(ms(Clock::now() - t0)); // first frames upload and warm up
    }
    std::printf("200 tinted rotated 128x128 quads, %s renderer, 1280x720: median %.2f ms/frame, min %.2f ms "
                "(%d frames)\n",
                r->driverName().c_str(), median(t), *std::min_element(t.begin(), t.end()), frames);
    // A request for acceleration that ended in the software renderer would print figures under the
    // wrong heading, so it fails here.
    EXPECT_EQ(r->isSoftware(), GetParam());
}

INSTANTIATE_TEST_SUITE_P(Renderers, MeasureQuads, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) {
                             return p.param ? "software" : "accelerated";
                         });

} // namespace
