/*
 * Checks how a region cut from a picture becomes geometry. Regions are in logical pixels measured
 * from the bottom-left, corners in world units relative to the pivot at 100 pixels per unit, and
 * texture coordinates have v running down. The fixture puts a 200 x 100 SVG on disk and fetches it
 * through a store, and the tests cut sprites from that texture. Corner arrays run bottom-left,
 * bottom-right, top-right, top-left, so positions and texture coordinates pair up by index.
 */
#include "platform/render/Sprite.h"

#include "RenderTestSupport.h"

#include <gtest/gtest.h>

using namespace eng;

namespace {

void expectNear(Vec2 got, Vec2 want, const char* what, int i) {
    EXPECT_NEAR(got.x, want.x, 1e-5f) << what << " corner " << i;
    EXPECT_NEAR(got.y, want.y, 1e-5f) << what << " corner " << i;
}

class SpriteGeometry : public ::testing::Test {
  protected:
    void SetUp() override {
        // 200 × 100 logical pixels.
        assets.write("img/pic.svg", rendertest::svgSquare(200, 100));
        // The file must exist before this call, because the store remembers a miss.
        tex = store.get("img/pic");
        ASSERT_NE(tex, nullptr);
    }
    rendertest::TempAssets assets;
    TextureStore store;
    std::shared_ptr<Texture> tex;
};

struct CutCase {
    const char* name;
    Rect rect;
    Vec2 pivot;
    Vec2 worldSize;
    std::array<Vec2, 4> local; // BL, BR, TR, TL relative to the pivot, world units
    std::array<Vec2, 4> uv;    // same corners, texture coordinates with v down
};

TEST_F(SpriteGeometry, CutRegionPivotAndCorners) {
    const float fill = 60.f;
    // The pivot is a fraction of the region, not of the picture: 0.15 of 60 pixels is 9 pixels or
    // 0.09 units, which puts the left edge at -0.09 and the right edge at 0.51.
    const float fillPivot = (fill * 0.5f) / 200.f; // a slider fill: 0.15 of its own region
    // Because v runs down, the upper-right quarter (y from 50 to 100) has v 0.5 at its bottom and
    // 0 at its top.
    const CutCase cases[] = {
        {"whole picture, centred",
         {0, 0, 200, 100},
         {0.5f, 0.5f},
         {2.f, 1.f},
         {Vec2{-1, -0.5f}, Vec2{1, -0.5f}, Vec2{1, 0.5f}, Vec2{-1, 0.5f}},
         {Vec2{0, 1}, Vec2{1, 1}, Vec2{1, 0}, Vec2{0, 0}}},
        {"fill from the bottom-left, pivot (fill*0.5)/w",
         {0, 0, fill, 100},
         {fillPivot, 0.5f},
         {0.6f, 1.f},
         {Vec2{-0.09f, -0.5f}, Vec2{0.51f, -0.5f}, Vec2{0.51f, 0.5f}, Vec2{-0.09f, 0.5f}},
         {Vec2{0, 1}, Vec2{0.3f, 1}, Vec2{0.3f, 0}, Vec2{0, 0}}},
        {"upper-right quarter, pivot at its bottom-left",
         {100, 50, 100, 50},
         {0, 0},
         {1.f, 0.5f},
         {Vec2{0, 0}, Vec2{1, 0}, Vec2{1, 0.5f}, Vec2{0, 0.5f}},
         {Vec2{0.5f, 0.5f}, Vec2{1, 0.5f}, Vec2{1, 0}, Vec2{0.5f, 0}}},
        {"bottom strip, pivot top-right",
         {20, 0, 40, 10},
         {1, 1},
         {0.4f, 0.1f},
         {Vec2{-0.4f, -0.1f}, Vec2{0, -0.1f}, Vec2{0, 0}, Vec2{-0.4f, 0}},
         {Vec2{0.1f, 1}, Vec2{0.3f, 1}, Vec2{0.3f, 0.9f}, Vec2{0.1f, 0.9f}}},
        {"empty fill (slider at zero)",
         {0, 0, 0, 100},
         {0, 0.5f},
         {0, 1.f},
         {Vec2{0, -0.5f}, Vec2{0, -0.5f}, Vec2{0, 0.5f}, Vec2{0, 0.5f}},
         {Vec2{0, 1}, Vec2{0, 1}, Vec2{0, 0}, Vec2{0, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        log::Capture cap;
        Sprite s = Sprite::cut(tex, c.rect, c.pivot);
        EXPECT_EQ(cap.count(LogLevel::Error), 0);
        EXPECT_EQ(s.rect(), c.rect);
        expectNear(s.worldSize(), c.worldSize, "size", 0);
        auto local = s.localCorners();
        auto uv = s.uvCorners();
        for (int i = 0; i < 4; ++i) {
            expectNear(local[i], c.local[i], "local", i);
            expectNear(uv[i], c.uv[i], "uv", i);
        }
        // The pivot offset is where the region's bottom-left corner sits relative to the pivot.
        expectNear(local[0] * -1.f, s.pivotOffset(), "pivot offset", 0);
    }
}

TEST_F(SpriteGeometry, FullSpriteIsWholePictureCentred) {
    Sprite s = Sprite::full(tex);
    EXPECT_EQ(s.rect(), (Rect{0, 0, 200, 100}));
    EXPECT_EQ(s.pivot(), (Vec2{0.5f, 0.5f}));
    EXPECT_EQ(s.texture(), tex);
}

// Clipping keeps the overlap: {-10, -10, 30, 30} spans -10 to 20 on both axes, so 0 to 20 is left.
// A negative width becomes 0, and a region wholly past the right edge collapses to zero width at x
// = 200.
TEST_F(SpriteGeometry, RegionOutsideThePictureIsClippedWithAnError) {
    rendertest::QuietLog quiet;
    struct {
        Rect asked, kept;
    } cases[] = {
        {{150, 0, 100, 100}, {150, 0, 50, 100}}, {{-10, -10, 30, 30}, {0, 0, 20, 20}},
        {{0, 90, 50, 50}, {0, 90, 50, 10}},      {{10, 10, -5, 5}, {10, 10, 0, 5}},
        {{300, 0, 10, 10}, {200, 0, 0, 10}},
    };
    for (const auto& c : cases) {
        log::Capture cap;
        Sprite s = Sprite::cut(tex, c.asked, {0.5f, 0.5f});
        EXPECT_EQ(s.rect(), c.kept);
        EXPECT_TRUE(cap.contains("outside picture \"img/pic\"", LogLevel::Error));
    }
}

// With y down the bottom edge is y + height, here 20 + 40 = 60, so the first corner is (10, 60).
TEST(SpriteGui, GuiCornersFollowSpriteCornerOrderWithYDown) {
    auto c = guiCorners({10, 20, 30, 40});
    const std::array<Vec2, 4> want = {Vec2{10, 60}, Vec2{40, 60}, Vec2{40, 20}, Vec2{10, 20}};
    EXPECT_EQ(c, want);
}

} // namespace
