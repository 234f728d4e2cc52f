// The screens around the game at every shape of screen and in every language: what a finger can
// tap lies inside the screen and above the strip along the bottom edge where a palm rests, no two
// tap areas overlap, every picture but the background is whole on the screen, a text written on
// a picture stays inside it (a caption lies on its own backing, not beside it), and the level
// grid's gaps are even.
#include "support/Layout.h"
#include "ScreenFixture.h"
#include "data/Languages.h"
#include "platform/core/Camera.h"
#include "platform/scene/Physics.h"
#include "platform/scene/Renderers.h"
#include "scenes/Levels.h"
#include "support/BuildSpeed.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace lay = testsupport::layout;

class LayoutTest : public ScreenFixture {
  protected:
    std::vector<lay::Box> tapAreas() const {
        std::vector<lay::Box> out;
        for (eng::BoxCollider2D* c : driver->engine().findObjectsOfType<eng::BoxCollider2D>())
            if (c->enabled() && c->gameObject().activeInHierarchy()) out.push_back(lay::tapBox(*c));
        return out;
    }
    std::vector<lay::Box> pictures() const {
        std::vector<lay::Box> out;
        for (eng::RenderComponent* r : driver->engine().findObjectsOfType<eng::RenderComponent>())
            if (r->enabled() && r->gameObject().activeInHierarchy() && r->gameObject().name() != "Back")
                out.push_back(lay::pictureBox(*r));
        return out;
    }
};

TEST_F(LayoutTest, TapAreasAndPicturesFitEveryShapeOfScreenInEveryLanguage) {
    lay::Breaks breaks;
    const char* const scenes[] = {"Menu", "Levels", "Settings"};
    for (size_t ci = 0; ci < std::size(scenes); ++ci)
        for (size_t si = 0; si < std::size(lay::kShapes); ++si)
            for (size_t li = 0; li < data::languages().size(); ++li) {
                // The slow builds take a third: each screen in every language at some shapes, and
                // every language at every shape on one of the screens.
                if (!testsupport::runsHere(li, ci + si)) continue;
                const char* sceneName = scenes[ci];
                const lay::Shape& sh = lay::kShapes[si];
                const data::Language& l = data::languages()[li];
                const std::string shape = lay::nameOf(sh), lang(l.code);
                SCOPED_TRACE(std::string(sceneName) + " " + shape + " " + lang);
                start(sh.w, sh.h);
                appFirst().screenshotUnlock = true; // every level tile takes taps
                MApplication::instance().chooseLanguage(lang);
                ASSERT_TRUE(driver->load(sceneName));
                driver->frames(2);
                const float W = static_cast<float>(sh.w), H = static_cast<float>(sh.h);
                auto add = [&](const char* rule, const std::string& what, const std::string& example) {
                    breaks.add(rule, shape, lang, sceneName, what, example);
                };
                const std::vector<lay::Box> taps = tapAreas();
                ASSERT_GE(taps.size(), sceneName == std::string("Levels") ? 18u : 3u);
                for (size_t i = 0; i < taps.size(); ++i) {
                    const lay::Box& b = taps[i];
                    if (b.x0 < -lay::kTol || b.x1 > W + lay::kTol || b.y1 > H + lay::kTol)
                        add("a tap area leaves the screen", b.name, b.str());
                    if (b.y0 < 0.04f * H - lay::kTol)
                        add("a tap area reaches into the bottom 4 %", b.name, b.str());
                    for (size_t j = i + 1; j < taps.size(); ++j)
                        if (lay::overlap(b, taps[j]))
                            add("two tap areas overlap", b.name + " / " + taps[j].name,
                                b.str() + " " + taps[j].str());
                }
                for (const lay::Box& b : pictures())
                    if (!lay::inside(b, {"screen", 0, 0, W, H}))
                        add("a picture is cut at the screen's edge", b.name, b.str());
                for (eng::TextMesh* t : driver->engine().findObjectsOfType<eng::TextMesh>()) {
                    if (!t->enabled() || t->text.empty() || !t->gameObject().activeInHierarchy()) continue;
                    const eng::Transform* parent = t->transform().parent();
                    auto* under = parent ? parent->gameObject().getComponent<eng::SpriteRenderer>() : nullptr;
                    if (!under) continue; // on the background
                    const lay::Box tb = lay::inked(*t), on = lay::pictureBox(*under);
                    // A caption beside its button would be written on the background, where dark
                    // letters get lost on the hills: it sits on a backing of its own instead.
                    const float cx = (tb.x0 + tb.x1) / 2, cy = (tb.y0 + tb.y1) / 2;
                    if (cx < on.x0 || cx > on.x1 || cy < on.y0 || cy > on.y1)
                        add("a text is written beside its picture, with no backing",
                            tb.name + " by " + on.name, "\"" + t->text + "\" " + tb.str() + " " + on.str());
                    else if (!lay::inside(tb, on))
                        add("a text leaves its picture", tb.name + " on " + on.name,
                            "\"" + t->text + "\" " + tb.str() + " " + on.str());
                }
                TearDown();
                SetUp();
            }
    breaks.report(data::languages().size());
}

// The menu's ribbon grows with the game's name: in every language the name shows at one size (none
// below nine tenths of the largest at that shape) unless its ribbon has grown to the room there
// is for it, its ends within 4 % of the screen's width of the sun, a cloud or the screen's side;
// and the ribbon keeps off the sun and the clouds.
TEST_F(LayoutTest, TheMenusTitleShowsAtOneSizeInEveryLanguage) {
    lay::Breaks breaks;
    lay::FramePixels drawn;
    for (const lay::Shape& sh : lay::kShapes) {
        const std::string shape = lay::nameOf(sh);
        const float W = static_cast<float>(sh.w);
        struct Seen {
            std::string lang;
            float px;    // the name's line height
            float slack; // how much nearer the ribbon could come to what bounds it, on its nearer side
        };
        std::vector<Seen> seen;
        for (const data::Language& l : data::languages()) {
            const std::string lang(l.code);
            SCOPED_TRACE(shape + " " + lang);
            start(sh.w, sh.h);
            MApplication::instance().chooseLanguage(lang);
            ASSERT_TRUE(driver->load("Menu"));
            driver->frames(2);
            auto* name = find("TitleLabel")->getComponent<eng::TextMesh>();
            const eng::Vec3 lo = eng::Camera::main()->worldToScreenPoint({0, 0, 0});
            const eng::Vec3 hi = eng::Camera::main()->worldToScreenPoint(
                {0, name->characterSize * name->transform().lossyScale().y, 0});
            lay::Box ribbon{"ribbon", W, 1e9f, 0, -1e9f};
            std::vector<lay::Box> pieces;
            find("Title")->visit(true, [&](const eng::GameObject& o) {
                if (auto* sr = o.getComponent<eng::SpriteRenderer>(); sr && o.activeInHierarchy()) {
                    pieces.push_back(drawn.drawnBox(*sr));
                    ribbon = lay::unite(ribbon, pieces.back());
                }
                return true;
            });
            // What bounds the ribbon on each side: the screen's sides and the sky's pictures at its
            // height.
            const float mid = (ribbon.x0 + ribbon.x1) / 2;
            float left = 0, right = W;
            for (const char* other : {"Sun", "Cloud", "SmallCloud"}) {
                eng::GameObject* o = find(other);
                if (!o) continue;
                const lay::Box b = drawn.drawnBox(*o->getComponent<eng::SpriteRenderer>());
                for (const lay::Box& r : pieces)
                    if (lay::overlap(r, b))
                        breaks.add("the ribbon runs into the sky's pictures", shape, lang, "Menu",
                                   r.name + " / " + other, r.str() + " " + b.str());
                if (b.y1 <= ribbon.y0 || b.y0 >= ribbon.y1) continue;
                if (b.x1 <= mid) left = std::max(left, b.x1);
                if (b.x0 >= mid) right = std::min(right, b.x0);
            }
            seen.push_back({lang, std::abs(hi.y - lo.y), std::min(ribbon.x0 - left, right - ribbon.x1)});
            TearDown();
            SetUp();
        }
        float largest = 0;
        for (const Seen& s : seen)
            largest = std::max(largest, s.px);
        for (const Seen& s : seen)
            if (s.px < 0.9f * largest && s.slack > 0.04f * W)
                breaks.add("the game's name shrinks though its ribbon could grow", shape, s.lang, "Menu",
                           "TitleLabel",
                           std::to_string(s.px) + " px of " + std::to_string(largest) + ", " +
                               std::to_string(s.slack) + " px to spare");
    }
    breaks.report(data::languages().size());
}

// Neighbouring tiles of the level grid stand as far apart across as down.
TEST_F(LayoutTest, TheLevelGridsGapsAreEvenAcrossAndDown) {
    for (const lay::Shape& sh : lay::kShapes) {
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
