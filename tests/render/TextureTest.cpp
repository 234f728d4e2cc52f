/*
 * Checks how picture sizes are read from SVG headers and PNG files, how pictures become pixels at
 * a given scale, and how TextureStore finds, caches and refuses them. Small files are written
 * through TempAssets and opened either directly or by a path without extension through a store. No
 * renderer is made: results are read from surfaces, sizes and captured log lines. A store
 * remembers misses as well as hits, so the order of writing files, looking them up and clearing
 * matters.
 */
#include "platform/render/Texture.h"

#include "RenderTestSupport.h"

#include <SDL_image.h>
#include <gtest/gtest.h>

#include <limits>

using namespace eng;
using rendertest::TempAssets;

namespace {

struct SvgCase {
    const char* name;
    std::string doc;
    // One value that three sources have to agree on: the header parser where it can answer, the
    // opened texture, and SDL_image.
    PixelSize expected;
    bool readFromHeader; // false: only the rasteriser can tell (drawing bounds)
};

// The size read from the document must agree with what the rasteriser makes of it, unit
// conversions and rounding included.
TEST(TextureSize, SvgDocumentSizeMatchesTheRasteriser) {
    rendertest::QuietLog quiet;
    const std::string ns = "xmlns='http://www.w3.org/2000/svg'";
    // Begins with the > that closes the svg tag, so each case adds its attributes in front of it.
    const std::string body = "><rect x='5' width='40' height='10' fill='#f00'/></svg>";
    // Units convert at 96 pixels per inch and fractions round up: 10mm is 37.8, so 38; 20pt is
    // 26.7, so 27; 2pc is 32; and 50.2 becomes 51, where rounding to nearest would give 50. With
    // only a width of 64, the height is the viewBox's 20 as it stands, not scaled in proportion to
    // 128.
    const SvgCase cases[] = {
        {"pixels", "<svg " + ns + " width='800' height='600'" + body, {800, 600}, true},
        {"px unit and fractions round up",
         "<svg " + ns + " width='100.6px' height=\"50.2\"" + body,
         {101, 51},
         true},
        {"physical units", "<svg " + ns + " width='10mm' height='1in'" + body, {38, 96}, true},
        {"points and picas", "<svg " + ns + " width='20pt' height='2pc'" + body, {27, 32}, true},
        {"viewBox only", "<svg " + ns + " viewBox='0 0 300 150'" + body, {300, 150}, true},
        {"percent falls back to viewBox",
         "<svg " + ns + " width='50%' height='50%' viewBox='0,0,30,15'" + body,
         {30, 15},
         true},
        {"width given, height from viewBox",
         "<svg " + ns + " width='64' viewBox='0 0 10 20'" + body,
         {64, 20},
         true},
        {"prolog, comment, doctype",
         "\xEF\xBB\xBF<?xml version='1.0'?>\n<!-- made by hand -->\n<!DOCTYPE svg [ <!ENTITY a 'b'> "
         "]>\n<svg " +
             ns + "\n   width = '12' height='34'" + body,
         {12, 34},
         true},
        {"no size at all: drawing bounds", "<svg " + ns + body, {40, 10}, false},
    };
    TempAssets assets;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto parsed = svgDocumentSize(c.doc);
        // Also checks the negative case: with neither size nor viewBox the parser must give no
        // answer, and the texture has to get 40 by 10 from the drawing itself.
        ASSERT_EQ(parsed.has_value(), c.readFromHeader);
        if (parsed) {
            EXPECT_EQ(*parsed, c.expected);
        }

        // Every case overwrites the same file and opens it directly. A store would return the
        // first case's texture for the repeated path.
        auto file = assets.write("img/doc.svg", c.doc);
        auto tex = Texture::open("img/doc", file);
        ASSERT_NE(tex, nullptr);
        EXPECT_EQ(tex->size(), c.expected);
        EXPECT_TRUE(tex->isVector());
        // Loads the file without going through Texture, so an error shared by the parser and the
        // texture cannot hide.
        SurfacePtr s(IMG_Load(file.string().c_str()));
        ASSERT_NE(s, nullptr);
        EXPECT_EQ((PixelSize{s->w, s->h}), c.expected) << "rasteriser disagrees";
    }
}

TEST(TextureSize, NonSvgRootOrBrokenHeaderGivesNoSize) {
    // In turn: an svg that is not the root, a tag that is never closed, a unit that depends on a
    // font size, and an element whose name merely starts with svg. The empty document must be
    // handled too.
    for (const char* doc : {"", "<html><svg width='3' height='4'/></html>", "<svg width='3' height='4'",
                            "<svg width='1em' height='4'></svg>", "<svgx width='3' height='4'></svgx>"}) {
        SCOPED_TRACE(doc);
        EXPECT_FALSE(svgDocumentSize(doc).has_value());
    }
}

TEST(TextureSize, PngSizeWithoutRendererAndPixelsOnRequest) {
    TempAssets assets;
    auto file = assets.writePng("img/box", 7, 3, {10, 200, 30, 255});
    auto tex = Texture::open("img/box", file);
    ASSERT_NE(tex, nullptr);
    EXPECT_EQ(tex->size(), (PixelSize{7, 3}));
    EXPECT_FALSE(tex->isVector());
    SurfacePtr s = tex->rasterize(2.f); // a PNG stays at its own size
    ASSERT_NE(s, nullptr);
    EXPECT_EQ((PixelSize{s->w, s->h}), (PixelSize{7, 3}));
    // The last pixel of the 7 by 3 picture, so the far corner is shown to be filled as well.
    SDL_Color px = rendertest::pixelAt(s.get(), 6, 2);
    EXPECT_EQ(px.g, 200);
    EXPECT_EQ(px.a, 255);
}

TEST(TextureSize, SvgRasterisedAtScale) {
    TempAssets assets;
    auto file = assets.write("img/sq.svg", rendertest::svgSquare(40, 20, "#00ff00"));
    auto tex = Texture::open("img/sq", file);
    ASSERT_NE(tex, nullptr);
    // These factors give whole sizes, 20 by 10 at one half for instance, so the casts below lose
    // nothing.
    for (float scale : {1.f, 2.f, 0.5f}) {
        SCOPED_TRACE(scale);
        SurfacePtr s = tex->rasterize(scale);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->w, static_cast<int>(40 * scale));
        EXPECT_EQ(s->h, static_cast<int>(20 * scale));
        SDL_Color px = rendertest::pixelAt(s.get(), s->w / 2, s->h / 2);
        EXPECT_EQ(px.g, 255);
        EXPECT_EQ(px.r, 0);
        EXPECT_EQ(px.a, 255);
    }
    EXPECT_EQ(tex->size(), (PixelSize{40, 20})) << "logical size does not follow the raster scale";
}

TEST(TextureStore, FindsSvgBeforePngAndCachesByPath) {
    TempAssets assets;
    assets.write("img/both.svg", rendertest::svgSquare(30, 10));
    // The two files differ in kind and size, so the result shows which one was picked.
    assets.writePng("img/both", 5, 5, {0, 0, 0, 255});
    assets.writePng("img/onlypng", 9, 4, {0, 0, 0, 255});
    TextureStore store;
    auto both = store.get("img/both");
    ASSERT_NE(both, nullptr);
    EXPECT_TRUE(both->isVector());
    EXPECT_EQ(both->size(), (PixelSize{30, 10}));
    EXPECT_EQ(both->path(), "img/both");
    EXPECT_EQ(store.get("img/both"), both) << "second lookup must return the cached texture";
    auto png = store.get("img/onlypng");
    ASSERT_NE(png, nullptr);
    EXPECT_EQ(png->size(), (PixelSize{9, 4}));
}

TEST(TextureStore, MissingIsRememberedRefusedIsLoggedAndNotCached) {
    rendertest::QuietLog quiet;
    TempAssets assets;
    TextureStore store;
    {
        log::Capture cap;
        EXPECT_EQ(store.get("img/later"), nullptr);
        EXPECT_EQ(cap.count(LogLevel::Error), 0) << "absence is for the caller to report";
    }
    // The one entry is the remembered miss.
    EXPECT_EQ(store.size(), 1u);
    assets.writePng("img/later", 2, 2, {0, 0, 0, 255});
    // The file exists by now, but the remembered miss wins until clear(). Code that adds pictures
    // while running has to clear the store before they can be found.
    EXPECT_EQ(store.get("img/later"), nullptr) << "a miss is cached";
    store.clear();
    EXPECT_NE(store.get("img/later"), nullptr);

    for (const char* bad : {"../outside", "/etc/passwd", "img\\x"}) {
        SCOPED_TRACE(bad);
        log::Capture cap;
        // A refused path must leave no entry, unlike a missing file, so the count is compared
        // around the call.
        const std::size_t before = store.size();
        EXPECT_EQ(store.get(bad), nullptr);
        EXPECT_TRUE(cap.contains("refused", LogLevel::Error));
        EXPECT_EQ(store.size(), before);
    }
}

TEST(TextureStore, UnreadablePictureIsAnErrorAndAMiss) {
    rendertest::QuietLog quiet;
    TempAssets assets;
    assets.write("img/broken.png", "not a picture at all");
    assets.write("img/badsvg.svg", "<html>no svg here</html>");
    TextureStore store;
    for (const char* path : {"img/broken", "img/badsvg"}) {
        SCOPED_TRACE(path);
        log::Capture cap;
        EXPECT_EQ(store.get(path), nullptr);
        EXPECT_TRUE(cap.contains(path, LogLevel::Error));
        // Emptied so that the count below sees the second lookup alone. No error there means the
        // failure was stored as a miss.
        cap.clear();
        EXPECT_EQ(store.get(path), nullptr);
        EXPECT_EQ(cap.count(LogLevel::Error), 0) << "reported once";
    }
}

// A picture declaring more than the budget on a side is one error line and a miss, never a
// raster of gigabytes; one at the budget opens.
TEST(TextureStore, APictureBeyondTheSizeBudgetIsRefusedOnce) {
    rendertest::QuietLog quiet;
    TempAssets assets;
    // At 4 bytes per pixel this would take 40 GB, so it has to be refused from its declared size,
    // before any raster is made.
    assets.write("img/huge.svg", rendertest::svgSquare(100000, 100000));
    // One side a single pixel over the limit is enough for refusal, while img/edge, exactly at the
    // limit, must open.
    assets.write("img/wide.svg", rendertest::svgSquare(Texture::kMaxSide + 1, 10));
    assets.write("img/giant.svg", "<svg xmlns='http://www.w3.org/2000/svg' width='1e9' height='10'/>");
    assets.write("img/edge.svg", rendertest::svgSquare(Texture::kMaxSide, 10));
    TextureStore store;
    for (const char* path : {"img/huge", "img/wide", "img/giant"}) {
        SCOPED_TRACE(path);
        log::Capture cap;
        EXPECT_EQ(store.get(path), nullptr);
        ASSERT_EQ(cap.count(LogLevel::Error), 1);
        // The limit is spelled out here while the files above use kMaxSide, so a change of the
        // constant needs a change of this text.
        EXPECT_NE(cap.lines().back().text.find("more than 8192 on a side"), std::string::npos)
            << cap.lines().back().text;
        cap.clear();
        EXPECT_EQ(store.get(path), nullptr);
        EXPECT_EQ(cap.count(LogLevel::Error), 0) << "reported once";
    }
    auto edge = store.get("img/edge");
    ASSERT_NE(edge, nullptr);
    EXPECT_EQ(edge->width(), Texture::kMaxSide);
}

TEST(TextureStore, RasterScaleReachesCachedAndLaterTextures) {
    rendertest::QuietLog quiet;
    TempAssets assets;
    assets.write("img/a.svg", rendertest::svgSquare(10, 10));
    assets.write("img/b.svg", rendertest::svgSquare(10, 10));
    TextureStore store;
    auto a = store.get("img/a");
    ASSERT_NE(a, nullptr);
    // Must reach a texture already handed out, and also be taken over by one opened afterwards.
    store.setRasterScale(2.f);
    EXPECT_EQ(a->rasterScale(), 2.f);
    auto b = store.get("img/b");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->rasterScale(), 2.f);
    // NaN compares false with everything, so a plain test for values at or below zero would let it
    // through, and infinity is positive.
    for (float bad :
         {0.f, -1.f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        log::Capture cap;
        store.setRasterScale(bad);
        EXPECT_TRUE(cap.contains("Raster scale", LogLevel::Error));
        // The scale in force stays at 2 after a rejected value, in the store and in its textures,
        // and does not fall back to 1.
        EXPECT_EQ(store.rasterScale(), 2.f);
        EXPECT_EQ(a->rasterScale(), 2.f);
    }
}

} // namespace
