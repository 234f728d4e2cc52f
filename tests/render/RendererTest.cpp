#include "platform/render/Renderer.h"

#include "RenderTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

using namespace eng;

namespace {

// Quad corners (sprite corner order) of a w × h rectangle centred at c, turned by `deg`
// counter-clockwise as seen on screen.
std::array<Vec2, 4> turned(Vec2 c, float w, float h, float deg) {
    // The corners are turned in a y up frame and flipped at the end, which makes a positive angle
    // counter-clockwise on screen. The order is bottom left, bottom right, top right, top left.
    // For a 100x100 square at 45 degrees, local (-50, -50) becomes (0, -70.7), so the first corner
    // lies 70.7 pixels below the centre.
    const float a = deg * kDeg2Rad, cs = std::cos(a), sn = std::sin(a);
    const Vec2 local[4] = {{-w / 2, -h / 2}, {w / 2, -h / 2}, {w / 2, h / 2}, {-w / 2, h / 2}}; // y up
    std::array<Vec2, 4> out;
    for (int i = 0; i < 4; ++i) {
        const float x = local[i].x * cs - local[i].y * sn, y = local[i].x * sn + local[i].y * cs;
        out[i] = {c.x + x, c.y - y}; // to GUI pixels, y down
    }
    return out;
}

// Alpha is left out, so tests that compare these strings compare red, green and blue only.
std::string hex(SDL_Color c) {
    char b[32];
    std::snprintf(b, sizeof b, "(%d,%d,%d)", c.r, c.g, c.b);
    return b;
}

// Offscreen video gives real renderers without a display; the suite's default driver is the
// dummy one, so switch before the video subsystem starts. An explicit x11 is kept, to check
// the display path under a (virtual) X server.
class Drawing : public ::testing::TestWithParam<bool /*software*/> {
  protected:
    void SetUp() override {
        const char* asked = SDL_getenv("SDL_VIDEODRIVER");
        if (!asked || std::string(asked) != "x11") SDL_setenv("SDL_VIDEODRIVER", "offscreen", 1);
        RendererOptions o;
        o.width = 320;
        o.height = 200;
        o.software = GetParam();
        o.vsync = false;
        o.hidden = true;
        renderer = Renderer::create(o);
        // A skip in SetUp also skips the test body, so tests may use renderer without a null
        // check. TearDown still runs, and resetting an empty pointer does nothing.
        if (!renderer) GTEST_SKIP() << "no offscreen renderer can be made here";
        assets.write("img/white.svg", rendertest::svgSquare(64, 64));
        assets.write("img/yellow.svg", rendertest::svgSquare(64, 64, "#ffff00"));
        // Left half red, right half blue: shows which part of a picture a region draws.
        assets.write("img/halves.svg", "<svg xmlns='http://www.w3.org/2000/svg' width='40' height='20'>"
                                       "<rect width='20' height='20' fill='#ff0000'/>"
                                       "<rect x='20' width='20' height='20' fill='#0000ff'/></svg>");
        assets.writePng("img/greenpng", 8, 8, {0, 255, 0, 255});
    }
    // The renderer goes while the store still holds its textures, so each test also ends in the
    // order that TexturesOutliveTheirRenderer examines.
    void TearDown() override { renderer.reset(); }

    rendertest::TempAssets assets;
    TextureStore store;
    std::unique_ptr<Renderer> renderer;
};

TEST_P(Drawing, TintedRotatedQuadsBlendOverTheClearColour) {
    EXPECT_EQ(renderer->isSoftware(), GetParam()) << renderer->driverName();
    EXPECT_EQ(renderer->outputSize(), (PixelSize{320, 200}));
    FontSet fonts;
    auto label = fonts.render("Hi", FontFace::Latin, 32, {0, 0, 0, 1});
    ASSERT_NE(label, nullptr);

    renderer->begin(Color::white());
    // Red at half alpha, a 100 × 100 diamond (45°) around (80, 100).
    renderer->drawQuad(Sprite::full(store.get("img/white")), turned({80, 100}, 100, 100, 45),
                       {1, 0, 0, 0.5f});
    // Yellow picture times cyan tint gives green.
    renderer->drawQuad(Sprite::full(store.get("img/yellow")), turned({200, 50}, 40, 40, 30), {0, 1, 1, 1});
    // Only the right (blue) half of the picture, stretched over 40 × 40.
    renderer->drawQuad(Sprite::cut(store.get("img/halves"), {20, 0, 20, 20}, {0.5f, 0.5f}),
                       guiCorners({180, 130, 40, 40}), Color::white());
    // The 8x8 picture is stretched to 40x40; being one colour, it gives the same result with any
    // filtering.
    renderer->drawGuiTexture(*store.get("img/greenpng"), {260, 10, 40, 40});
    renderer->fillQuad(guiCorners({260, 130, 40, 40}), {0, 0, 0, 0.5f});
    renderer->drawText(*label, Vec2{240, 70});

    // The frame is read before present(), because the back buffer's content is not defined
    // afterwards.
    SurfacePtr frame = renderer->readPixels();
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(frame->w, 320);
    ASSERT_TRUE(
        renderer->readPixelsToPNG(testing::TempDir() + "render-test-" + renderer->driverName() + ".png"));
    renderer->present();

    // Half red over white is 255 red and about 127 in the other channels. The diamond's tips lie
    // 70.7 pixels from (80, 100), so points 60 away are inside it, though an unturned square would
    // end at 50. The point (35, 55) is 45 off on both axes: inside that square, but 45 + 45 = 90
    // exceeds 70.7, so it is outside the diamond.
    struct Probe {
        const char* what;
        int x, y;
        SDL_Color want;
    } probes[] = {
        {"diamond centre", 80, 100, {255, 127, 127, 255}},
        {"diamond, near its top tip", 80, 40, {255, 127, 127, 255}},
        {"diamond, near its right tip", 140, 100, {255, 127, 127, 255}},
        {"inside the unturned square but outside the diamond", 35, 55, {255, 255, 255, 255}},
        {"outside everything", 5, 195, {255, 255, 255, 255}},
        {"yellow times cyan", 200, 50, {0, 255, 0, 255}},
        {"right half of the picture", 200, 150, {0, 0, 255, 255}},
        {"gui texture", 280, 30, {0, 255, 0, 255}},
        {"half black fill", 280, 150, {127, 127, 127, 255}},
    };
    for (const auto& p : probes) {
        SDL_Color got = rendertest::pixelAt(frame.get(), p.x, p.y);
        // The three channel differences are added and may reach 6 in total, which leaves room for
        // rounding: half of 255 may come out as 127 or 128.
        EXPECT_LE(std::abs(got.r - p.want.r) + std::abs(got.g - p.want.g) + std::abs(got.b - p.want.b), 6)
            << p.what << " at " << p.x << "," << p.y << ": got " << hex(got) << ", want " << hex(p.want);
    }
    // Smoothed glyph edges make exact text pixels unreliable, so dark ones are counted instead.
    // The other shapes keep clear of this: the green ones lie higher up, and the half black fill
    // stays near 127, above the limit of 64.
    int dark = 0;
    for (int y = 70; y < 70 + label->height(); ++y)
        for (int x = 240; x < 240 + label->width(); ++x)
            if (rendertest::pixelAt(frame.get(), x, y).r < 64) ++dark;
    EXPECT_GT(dark, 20) << "text drawn";
}

// A picture much larger than the screen and partly off it (a zoomed-in backdrop): the part on
// the screen stays where it belongs.
TEST_P(Drawing, PictureLargerThanTheScreenKeepsItsPlace) {
    renderer->begin(Color::white());
    // Red half from x = -440 to 60, blue half from 60 to 560; 800 high from y = -300.
    renderer->drawQuad(Sprite::full(store.get("img/halves")), guiCorners({-440, -300, 1000, 800}),
                       Color::white());
    SurfacePtr frame = renderer->readPixels();
    ASSERT_NE(frame, nullptr);
    // The picture is 40 pixels wide and drawn 1000 wide, so one of its pixels covers 25 on the
    // screen. The probes at x = 35 and 85 keep that distance from the colour edge at 60, where
    // smooth filtering may mix red and blue. The others sit near the screen's corners.
    const struct {
        int x, y;
        bool red;
    } probes[] = {{1, 1, true}, {35, 100, true}, {85, 100, false}, {318, 198, false}, {1, 198, true}};
    for (const auto& p : probes) {
        const SDL_Color got = rendertest::pixelAt(frame.get(), p.x, p.y);
        // Both conditions are checked for each probe, so a white or mixed pixel fails as well as a
        // swapped colour.
        EXPECT_EQ(got.r > 200 && got.b < 50, p.red) << p.x << "," << p.y << ": " << hex(got);
        EXPECT_EQ(got.b > 200 && got.r < 50, !p.red) << p.x << "," << p.y << ": " << hex(got);
    }
    // Wholly off the screen: nothing drawn.
    renderer->begin(Color::white());
    // The left edge at 400 is beyond the 320 pixel wide target, while the picture's height still
    // spans it.
    renderer->drawQuad(Sprite::full(store.get("img/halves")), guiCorners({400, -300, 1000, 800}),
                       Color::white());
    frame = renderer->readPixels();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(hex(rendertest::pixelAt(frame.get(), 318, 100)), "(255,255,255)");
}

// A picture mostly transparent keeps only its opaque bounds on the GPU, and every quad is cut to
// them: the opaque part still lands where it was, whole, cut by a region, or turned; a region
// wholly outside them draws nothing.
TEST_P(Drawing, TransparentMarginsAreCutAwayAndTheOpaquePartKeepsItsPlace) {
    // 100 x 60, transparent but for a red square from (60, 20) to (80, 40).
    assets.write("img/corner.svg", "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='60'>"
                                   "<rect x='60' y='20' width='20' height='20' fill='#ff0000'/></svg>");
    auto tex = store.get("img/corner");
    ASSERT_NE(tex, nullptr);
    PixelSize copy;
    SDL_QueryTexture(tex->acquire(renderer->device()), nullptr, nullptr, &copy.width, &copy.height);
    EXPECT_EQ(copy, (PixelSize{22, 22})) << "the square and one texel of margin";
    EXPECT_EQ(tex->rasterBounds(), (RasterBounds{{100, 60}, 59, 19, {22, 22}}));

    const struct Case {
        const char* name;
        Sprite sprite;
        std::array<Vec2, 4> corners;
        std::vector<std::pair<Vec2, bool>> probes; // screen point, red there
    } cases[] = {
        {"whole",
         Sprite::full(tex),
         guiCorners({100, 50, 100, 60}),
         {{{170, 80}, true},
          {{161, 71}, true},
          {{178, 88}, true},
          {{157, 80}, false},
          {{182, 80}, false},
          {{170, 67}, false},
          {{130, 80}, false}}},
        {"turned half a turn",
         Sprite::full(tex),
         turned({160, 100}, 100, 60, 180),
         {{{140, 100}, true}, {{180, 100}, false}}},
        // Picture x 65..100 drawn over screen x 0..35: the square's part 65..80 at 0..15.
        {"a region across the bounds",
         Sprite::cut(tex, {65, 0, 35, 60}),
         guiCorners({0, 0, 35, 60}),
         {{{5, 30}, true}, {{13, 30}, true}, {{18, 30}, false}, {{5, 15}, false}}},
        {"a region outside them", Sprite::cut(tex, {0, 0, 50, 60}), guiCorners({0, 0, 320, 200}), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        renderer->begin(Color::white());
        renderer->drawQuad(c.sprite, c.corners, Color::white());
        SurfacePtr frame = renderer->readPixels();
        ASSERT_NE(frame, nullptr);
        int red = 0;
        for (int y = 0; y < frame->h; ++y)
            for (int x = 0; x < frame->w; ++x)
                red += rendertest::pixelAt(frame.get(), x, y).g < 128 ? 1 : 0;
        if (c.probes.empty()) {
            EXPECT_EQ(red, 0);
        }
        for (const auto& [at, isRed] : c.probes) {
            const SDL_Color got =
                rendertest::pixelAt(frame.get(), static_cast<int>(at.x), static_cast<int>(at.y));
            EXPECT_EQ(got.r > 200 && got.g < 60, isRed) << at.x << "," << at.y << ": " << hex(got);
            if (!isRed) {
                EXPECT_EQ(hex(got), "(255,255,255)") << at.x << "," << at.y;
            }
        }
    }
}

TEST_P(Drawing, VectorPicturesFollowTheRasterScaleOnNextUse) {
    auto svg = store.get("img/white");
    auto png = store.get("img/greenpng");
    ASSERT_TRUE(svg && png);
    // Measures the copy that acquire() returns for this renderer, not the picture's nominal size.
    auto copySize = [&](const Texture& t) {
        PixelSize s;
        SDL_QueryTexture(t.acquire(renderer->device()), nullptr, nullptr, &s.width, &s.height);
        return s;
    };
    EXPECT_EQ(copySize(*svg), (PixelSize{64, 64}));
    SDL_Texture* first = svg->acquire(renderer->device());
    EXPECT_EQ(svg->acquire(renderer->device()), first) << "the copy is kept between draws";
    // The scale is set on the store, yet it reaches a texture handed out earlier: the next
    // acquire() gives a copy of 64 x 2 = 128 pixels.
    store.setRasterScale(2.f);
    EXPECT_EQ(copySize(*svg), (PixelSize{128, 128}));
    EXPECT_EQ(copySize(*png), (PixelSize{8, 8})) << "pixel pictures are not rescaled";
    // The nominal size does not follow the scale, so layouts based on size() stay as they are.
    EXPECT_EQ(svg->size(), (PixelSize{64, 64}));
    store.setRasterScale(0.5f);
    EXPECT_EQ(copySize(*svg), (PixelSize{32, 32}));
}

TEST_P(Drawing, TexturesOutliveTheirRenderer) {
    auto tex = store.get("img/white");
    // The FontSet is a temporary and is gone after this statement, so the rendered text has to
    // work without it.
    auto text = FontSet().render("x", FontFace::Latin, 20, {0, 0, 0, 1});
    ASSERT_TRUE(tex && text);
    renderer->begin(Color::white());
    renderer->drawGuiTexture(*tex, {0, 0, 32, 32});
    renderer->drawText(*text, Vec2{0, 0});
    renderer->present();
    renderer.reset(); // frees the GPU copies with it; the texture must not free them again

    RendererOptions o;
    o.width = 64;
    o.height = 64;
    o.software = GetParam();
    o.vsync = false;
    o.hidden = true;
    renderer = Renderer::create(o);
    ASSERT_NE(renderer, nullptr);
    renderer->begin({0, 0, 0, 1});
    // The blue tint on a white picture gives pure blue over a black clear colour, so the probe
    // fails if the texture is not drawn or its tint is lost.
    renderer->drawGuiTexture(*tex, {0, 0, 64, 64}, {0, 0, 1, 1});
    SurfacePtr frame = renderer->readPixels();
    ASSERT_NE(frame, nullptr);
    SDL_Color got = rendertest::pixelAt(frame.get(), 32, 32);
    EXPECT_EQ(hex(got), hex({0, 0, 255, 255})) << "a new copy is made for the new renderer";
    // Here the textures are released while the second renderer is still alive, the opposite order
    // to the first half of the test.
    tex.reset();
    text.reset();
}

INSTANTIATE_TEST_SUITE_P(Renderers, Drawing, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) {
                             // The returned text becomes part of the test's name, where only
                             // letters, digits and underscores are allowed.
                             return p.param ? "software" : "accelerated";
                         });

} // namespace

namespace {

TEST(RendererSetup, FallsBackToSoftwareWithoutAcceleration) {
    rendertest::QuietLog quiet;
    SDL_setenv("SDL_VIDEODRIVER", "dummy", 1); // no GL at all
    // QuietLog stops the echo only; the capture still receives the message checked below.
    log::Capture cap;
    RendererOptions o;
    o.width = 100;
    o.height = 50;
    o.vsync = false;
    // The software option is left at its default, so the software renderer below comes from the
    // fallback and not from a request.
    auto r = Renderer::create(o);
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(r->isSoftware());
    EXPECT_EQ(r->driverName(), "software");
    EXPECT_TRUE(cap.contains("No accelerated renderer", LogLevel::Info));
    EXPECT_EQ(r->outputSize(), (PixelSize{100, 50}));
    // A blue clear read back from the centre shows that the fallback renderer really draws and was
    // not merely created.
    r->begin({0, 0, 1, 1});
    SurfacePtr frame = r->readPixels();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(rendertest::pixelAt(frame.get(), 50, 25).b, 255);
}

TEST(RendererSetup, FullscreenToggles) {
    rendertest::QuietLog quiet;
    SDL_setenv("SDL_VIDEODRIVER", "offscreen", 1);
    RendererOptions o;
    o.vsync = false;
    o.hidden = true;
    auto r = Renderer::create(o);
    if (!r) GTEST_SKIP() << "no offscreen renderer";
    EXPECT_FALSE(r->isFullscreen());
    // The return value is the state after the switch, and isFullscreen() must agree with it both
    // ways.
    EXPECT_TRUE(r->toggleFullscreen());
    EXPECT_TRUE(r->isFullscreen());
    EXPECT_FALSE(r->toggleFullscreen());
    EXPECT_FALSE(r->isFullscreen());
}

} // namespace
