// The parents' corner, its players' page and the rest screen at every shape of screen and in every language:
// each control whole on the screen, above its bottom 4 % (a phone's gesture bar), clear of every other
// control, and every choice's text inside its tile and readable: no smaller than 2.8 % of the screen's
// height, nor than two thirds of the largest tile text on the same screen.
#include "ScreenFixture.h"
#include "platform/core/Camera.h"
#include "ui/MButton.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

class ParentsLayoutTest : public ScreenFixture {};

struct ScreenBox {
    float x0, y0, x1, y1; // screen pixels, y up
};

ScreenBox onScreen(const eng::Bounds& b) {
    const eng::Vec2 lo = eng::Camera::main()->worldToScreenPoint(b.min).xy();
    const eng::Vec2 hi = eng::Camera::main()->worldToScreenPoint(b.max).xy();
    return {std::min(lo.x, hi.x), std::min(lo.y, hi.y), std::max(lo.x, hi.x), std::max(lo.y, hi.y)};
}

TEST_F(ParentsLayoutTest, EveryControlIsWholeApartAndAboveTheBottomInEveryLanguage) {
    const std::pair<int, int> shapes[] = {{1024, 768}, {1280, 720}, {2340, 1080}, {2520, 1080}, {720, 1280}};
    for (const char* sceneName : {"Parents", "Players", "Rest"})
        for (auto [w, h] : shapes)
            for (const data::Language& lang : data::languages()) {
                SCOPED_TRACE(std::string(sceneName) + " " + std::to_string(w) + "x" + std::to_string(h) +
                             " " + std::string(lang.code));
                start(w, h, {"Settings", "Menu"});
                // Every slot in use, so that every slot shows both of its choices.
                ASSERT_TRUE(driver->load("Blank"));
                for (int i = 1; i < BaseProfile::kMaxPlayers; ++i)
                    MApplication::instance().profile.addPlayer(i);
                ASSERT_TRUE(driver->load(sceneName));
                data::Localization::use(lang);
                driver->frames(2);
                std::vector<std::pair<MButton*, ScreenBox>> boxes;
                std::vector<std::pair<std::string, float>> sizes; // a tile's text: line height in pixels
                for (MButton* b : driver->engine().findObjectsOfType<MButton>())
                    boxes.push_back({b, onScreen(b->renderer()->bounds())});
                EXPECT_GE(boxes.size(), std::string(sceneName) == "Parents"   ? 19u
                                        : std::string(sceneName) == "Players" ? 8u
                                                                              : 1u);
                for (size_t i = 0; i < boxes.size(); ++i) {
                    const auto& [b, r] = boxes[i];
                    EXPECT_GE(r.y0, 0.04f * static_cast<float>(h)) << b->name();
                    EXPECT_LE(r.y1, static_cast<float>(h)) << b->name();
                    EXPECT_GE(r.x0, 0.f) << b->name();
                    EXPECT_LE(r.x1, static_cast<float>(w)) << b->name();
                    for (size_t j = i + 1; j < boxes.size(); ++j) {
                        const ScreenBox& o = boxes[j].second;
                        EXPECT_TRUE(r.x1 <= o.x0 || o.x1 <= r.x0 || r.y1 <= o.y0 || o.y1 <= r.y0)
                            << b->name() << " overlaps " << boxes[j].first->name();
                    }
                    if (auto* t = b->gameObject().getComponentInChildren<eng::TextMesh>()) {
                        const ScreenBox tr = onScreen(t->bounds());
                        EXPECT_TRUE(tr.x0 >= r.x0 && tr.x1 <= r.x1 && tr.y0 >= r.y0 && tr.y1 <= r.y1)
                            << b->name() << "'s text \"" << t->text << "\" runs out of it";
                        if (!t->text.empty()) {
                            const eng::Vec3 lo = eng::Camera::main()->worldToScreenPoint({0, 0, 0});
                            const eng::Vec3 hi = eng::Camera::main()->worldToScreenPoint(
                                {0, t->characterSize * t->transform().lossyScale().y, 0});
                            sizes.push_back({b->name() + " \"" + t->text + "\"", std::abs(hi.y - lo.y)});
                        }
                    }
                }
                float largest = 0;
                for (const auto& [name, px] : sizes)
                    largest = std::max(largest, px);
                for (const auto& [name, px] : sizes) {
                    EXPECT_GE(px, 0.028f * static_cast<float>(h)) << name;
                    EXPECT_GE(px, 0.66f * largest) << name;
                }
                TearDown();
                SetUp();
            }
}

} // namespace
