// The screens around the game at every shape of screen: what a finger can tap lies inside the
// screen and above the strip along the bottom edge where a palm rests, no two tap areas overlap,
// every picture but the background is whole on the screen, and the level grid's gaps are even.
#include "ScreenFixture.h"
#include "platform/scene/Physics.h"
#include "scenes/Levels.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

struct Box {
    std::string name;
    float x0, y0, x1, y1; // screen pixels, origin bottom left
};

class LayoutTest : public ScreenFixture {
  protected:
    static eng::Vec2 screen(eng::Vec3 world) { return eng::Camera::main()->worldToScreenPoint(world).xy(); }
    static Box boxOf(const std::string& name, eng::Vec3 lo, eng::Vec3 hi) {
        const eng::Vec2 a = screen(lo), b = screen(hi);
        return {name, std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
    }
    std::vector<Box> tapAreas() const {
        std::vector<Box> out;
        for (eng::BoxCollider2D* c : driver->engine().findObjectsOfType<eng::BoxCollider2D>()) {
            if (!c->enabled() || !c->gameObject().activeInHierarchy()) continue;
            const eng::Vec3 s = c->transform().lossyScale(), p = c->transform().position();
            const eng::Vec3 mid{p.x + c->offset.x * s.x, p.y + c->offset.y * s.y, 0};
            const eng::Vec3 half{std::abs(c->size.x * s.x) * 0.5f, std::abs(c->size.y * s.y) * 0.5f, 0};
            out.push_back(boxOf(c->gameObject().name(), mid - half, mid + half));
        }
        return out;
    }
    std::vector<Box> pictures() const {
        std::vector<Box> out;
        for (eng::RenderComponent* r : driver->engine().findObjectsOfType<eng::RenderComponent>()) {
            if (!r->enabled() || !r->gameObject().activeInHierarchy() || r->gameObject().name() == "Back")
                continue;
            const eng::Bounds b = r->bounds();
            out.push_back(boxOf(r->gameObject().name(), b.min, b.max));
        }
        return out;
    }
};

struct Shape {
    int w, h;
};
constexpr Shape kShapes[] = {{1024, 768}, {1280, 720}, {2340, 1080}, {2520, 1080}, {720, 1280}};

TEST_F(LayoutTest, TapAreasAndPicturesFitEveryShapeOfScreen) {
    constexpr float kTol = 0.5f; // pixels
    for (const char* sceneName : {"Menu", "Levels", "Settings"})
        for (const Shape& sh : kShapes) {
            const std::string where =
                std::string(sceneName) + " " + std::to_string(sh.w) + "x" + std::to_string(sh.h);
            SCOPED_TRACE(where);
            start(sh.w, sh.h);
            appFirst().screenshotUnlock = true; // every level tile takes taps
            ASSERT_TRUE(driver->load(sceneName));
            driver->frames(2);
            const float W = static_cast<float>(sh.w), H = static_cast<float>(sh.h);
            const std::vector<Box> taps = tapAreas();
            ASSERT_GE(taps.size(), sceneName == std::string("Levels") ? 18u : 3u);
            for (const Box& b : taps) {
                EXPECT_GE(b.x0, -kTol) << b.name;
                EXPECT_LE(b.x1, W + kTol) << b.name;
                EXPECT_LE(b.y1, H + kTol) << b.name;
                EXPECT_GE(b.y0, 0.04f * H) << b.name << " reaches into the bottom strip";
            }
            for (size_t i = 0; i < taps.size(); ++i)
                for (size_t j = i + 1; j < taps.size(); ++j) {
                    const Box &a = taps[i], &b = taps[j];
                    const bool overlap =
                        a.x0 < b.x1 - kTol && b.x0 < a.x1 - kTol && a.y0 < b.y1 - kTol && b.y0 < a.y1 - kTol;
                    EXPECT_FALSE(overlap) << a.name << " and " << b.name << " overlap";
                }
            for (const Box& b : pictures()) {
                EXPECT_GE(b.x0, -kTol) << b.name << " is cut at the left edge";
                EXPECT_LE(b.x1, W + kTol) << b.name << " is cut at the right edge";
                EXPECT_GE(b.y0, -kTol) << b.name << " is cut at the bottom edge";
                EXPECT_LE(b.y1, H + kTol) << b.name << " is cut at the top edge";
            }
            TearDown();
            SetUp();
        }
}

// Neighbouring tiles of the level grid stand as far apart across as down.
TEST_F(LayoutTest, TheLevelGridsGapsAreEvenAcrossAndDown) {
    for (const Shape& sh : kShapes) {
        SCOPED_TRACE(std::to_string(sh.w) + "x" + std::to_string(sh.h));
        start(sh.w, sh.h);
        ASSERT_TRUE(driver->load("Levels"));
        driver->frames(1);
        Levels* levels = driver->engine().findObjectOfType<Levels>();
        ASSERT_TRUE(levels);
        const Levels::Layout l = levels->layout();
        ASSERT_GE(l.cols, 2);
        ASSERT_GE(l.rows, 2);
        ASSERT_EQ(levels->btns.size(), static_cast<size_t>(l.cols * l.rows));
        auto pic = [&](int i) {
            eng::GameObject* p = nullptr;
            levels->btns.at(static_cast<size_t>(i))->visit(false, [&](const eng::GameObject& o) {
                if (o.name() == "Pic") p = const_cast<eng::GameObject*>(&o);
                return p == nullptr;
            });
            EXPECT_TRUE(p);
            return p ? p->getComponent<eng::RenderComponent>()->bounds() : eng::Bounds{};
        };
        const float across = pic(1).min.x - pic(0).max.x;
        const float down = pic(0).min.y - pic(l.cols).max.y;
        ASSERT_GT(across, 0);
        ASSERT_GT(down, 0);
        EXPECT_LE(std::max(across, down) / std::min(across, down), 1.2f)
            << across << " across, " << down << " down";
        TearDown();
        SetUp();
    }
}

} // namespace
