// The overlays over the game (the pause and level-finished popups, the parental gate, the
// advertisement) cover the whole visible view and take every touch, on every shape of screen,
// after a zoom-out, after a pan and after a change of screen size while they are up.
#include "support/Overlay.h"
#include "GameFixture.h"
#include "support/BuildSpeed.h"

#include "ads/AdsScript.h"
#include "ads/HouseAd.h"
#include "ads/HouseAdService.h"
#include "platform/scene/Overlay.h"
#include "scenes/ParentalGate.h"

#include <functional>
#include <iterator>

namespace {

enum class Overlay { Pause, LevelFinished, Gate, Advertisement };
enum class Situation { ZoomedOut, Panned, ResizedWhileUp };

const char* nameOf(Overlay o) {
    switch (o) {
    case Overlay::Pause:
        return "pause";
    case Overlay::LevelFinished:
        return "level finished";
    case Overlay::Gate:
        return "gate";
    case Overlay::Advertisement:
        return "advertisement";
    }
    return "?";
}
const char* nameOf(Situation s) {
    switch (s) {
    case Situation::ZoomedOut:
        return "zoomed out";
    case Situation::Panned:
        return "panned";
    case Situation::ResizedWhileUp:
        return "resized while up";
    }
    return "?";
}

using testsupport::onOverlay;

class OverlayTest : public GameFixture {
  protected:
    void TearDown() override {
        eng::ads::setService(nullptr);
        GameFixture::TearDown();
    }
    eng::Camera* cam() { return eng::Camera::main(); }

    /// Zooms out with the wheel as far as it goes, without a pan (the view keeps gliding).
    void zoomOut() {
        for (int i = 0; i < 120; ++i) {
            engine().input().scroll(1);
            frames(1);
        }
        frames(30);
    }
    /// Drags the view twice towards the lower left of the room (the finger goes up and right).
    void pan() {
        for (int i = 0; i < 2; ++i) {
            const float w = static_cast<float>(engine().screenWidth()),
                        h = static_cast<float>(engine().screenHeight());
            const eng::Vec2 from{w * 0.3f, h * 0.35f}, to{w * 0.7f, h * 0.75f};
            engine().input().touchDown(0, from);
            frames(1);
            for (int s = 1; s <= 10; ++s) {
                engine().input().touchMove(0, from + (to - from) * (static_cast<float>(s) / 10.f));
                frames(1);
            }
            engine().input().touchUp(0, to);
            frames(2);
        }
        ASSERT_TRUE(moveCam()->move) << "the drags panned";
    }

    /// Opens the overlay and lets it lay itself out; returns the object whose dimmer must cover
    /// the view.
    const eng::GameObject* open(Overlay o) {
        switch (o) {
        case Overlay::Pause:
            game()->showPause();
            frames(2);
            return dimOfPopup();
        case Overlay::LevelFinished:
            game()->showFinishLvl();
            frames(2);
            return dimOfPopup();
        case Overlay::Gate: {
            ParentalGate* g = ParentalGate::open([] {});
            frames(2);
            return g ? g->dim : nullptr;
        }
        case Overlay::Advertisement: {
            auto svc = std::make_unique<HouseAdService>();
            HouseAdService* house = svc.get();
            eng::ads::setService(std::move(svc));
            house->initialise(AdsScript::gameId(), false);
            // Game time ripens the advertisement; real time brings its close button.
            seconds(HouseAdService::kReadyDelay + 0.1f);
            house->show(HouseAdService::kPlacement);
            frames(2);
            HouseAd* ad = house->overlay();
            if (ad) seconds(ad->closeDelay + 0.1f);
            return ad ? ad->dim : nullptr;
        }
        }
        return nullptr;
    }
    const eng::GameObject* dimOfPopup() {
        MPopup* p = engine().findObjectOfType<MPopup>();
        return p ? p->back : nullptr;
    }

    /// Every point a child could touch: the corners, the edges' middles, the centre, and where
    /// each button of the game sits.
    std::vector<eng::Vec2> touchPoints(const std::vector<eng::Vec2>& gameButtons) {
        const float w = static_cast<float>(engine().screenWidth()),
                    h = static_cast<float>(engine().screenHeight());
        std::vector<eng::Vec2> out{{1, 1},         {w - 1, 1}, {1, h - 1},     {w - 1, h - 1}, {w / 2, 1},
                                   {w / 2, h - 1}, {1, h / 2}, {w - 1, h / 2}, {w / 2, h / 2}};
        out.insert(out.end(), gameButtons.begin(), gameButtons.end());
        return out;
    }
    /// Screen points of the game's own buttons that are up and on the screen now.
    std::vector<eng::Vec2> gameButtonPoints() {
        std::vector<eng::Vec2> out;
        const float w = static_cast<float>(engine().screenWidth()),
                    h = static_cast<float>(engine().screenHeight());
        for (MButton* b : engine().findObjectsOfType<MButton>()) {
            if (!b->isActiveAndEnabled() || !b->collider2D() || onOverlay(b->collider2D())) continue;
            const eng::Vec2 p = screenOf(b->gameObject().transform().position());
            if (p.x >= 0 && p.y >= 0 && p.x <= w && p.y <= h) out.push_back(p);
        }
        return out;
    }

    void expectCovered(const eng::GameObject* dim, const std::vector<eng::Vec2>& points) {
        if (eng::PhysicsHost* host = eng::Engine::instance().system<eng::PhysicsHost>())
            host->syncAll(); // as a press does
        for (eng::Vec2 p : points) {
            const eng::Collider2D* c = eng::physics2d::topmostAtScreen(p);
            EXPECT_TRUE(onOverlay(c)) << "a touch at " << p.x << ", " << p.y << " reaches "
                                      << (c ? c->gameObject().name() : std::string("nothing"));
        }
        // The dimmer lies over all of what the camera shows.
        ASSERT_NE(dim, nullptr);
        const auto* r = dim->getComponent<eng::RenderComponent>();
        ASSERT_NE(r, nullptr);
        const eng::Bounds b = r->bounds();
        const eng::Rect v = eng::cameraView();
        EXPECT_LE(b.min.x, v.x + 1e-3f);
        EXPECT_LE(b.min.y, v.y + 1e-3f);
        EXPECT_GE(b.max.x, v.xMax() - 1e-3f);
        EXPECT_GE(b.max.y, v.yMax() - 1e-3f);
    }
};

TEST_F(OverlayTest, EveryOverlayCoversTheViewAndTakesEveryTouchOnEveryShape) {
    struct Shape {
        int w, h;
    } const shapes[] = {{1024, 768}, {1280, 720}, {2340, 1080}, {2520, 1080}, {720, 1280}};
    const Situation situations[] = {Situation::ZoomedOut, Situation::Panned, Situation::ResizedWhileUp};
    const Overlay overlays[] = {Overlay::Pause, Overlay::LevelFinished, Overlay::Gate,
                                Overlay::Advertisement};
    for (size_t si = 0; si < std::size(shapes); ++si)
        for (size_t ti = 0; ti < std::size(situations); ++ti)
            for (size_t oi = 0; oi < std::size(overlays); ++oi) {
                // The slow build takes a third: still every overlay in every situation at some
                // shape, and every shape with every overlay and in every situation.
                if (!testsupport::runsHere(oi, si + ti)) continue;
                const Shape s = shapes[si];
                const Situation sit = situations[ti];
                const Overlay o = overlays[oi];
                SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h) + ", " + nameOf(sit) + ", " +
                             nameOf(o));
                driver.reset();
                resetGameState();
                // The advertisement is shown by hand: on the first level nothing else brings one.
                if (sit == Situation::ResizedWhileUp)
                    startLevel(0);
                else
                    startLevel(0, s.w, s.h);
                frames(2);
                zoomOut();
                if (sit == Situation::Panned) {
                    pan();
                    if (HasFatalFailure()) return;
                }
                const std::vector<eng::Vec2> buttons = gameButtonPoints();
                ASSERT_FALSE(buttons.empty());
                const eng::GameObject* dim = open(o);
                ASSERT_NE(dim, nullptr);
                // Nothing moves the view under the overlay.
                const eng::Rect before = eng::cameraView();
                frames(30);
                EXPECT_EQ(eng::cameraView(), before);
                if (sit == Situation::ResizedWhileUp) {
                    driver->resize(s.w, s.h);
                    frames(1);
                    // Right after the frame of the change, and once the game has settled.
                    expectCovered(dim, touchPoints(gameButtonPoints()));
                    frames(1);
                    expectCovered(dim, touchPoints(gameButtonPoints()));
                } else {
                    expectCovered(dim, touchPoints(buttons));
                }
                // A tap where the game's pause button was leaves the game where it is.
                const size_t popups = engine().findObjectsOfType<MPopup>().size();
                if (eng::GameObject* pauseBtn = find("PauseBtn"); pauseBtn) {
                    tap(screenOf(pauseBtn->transform().position()));
                    frames(1);
                    EXPECT_EQ(engine().sceneName(), "Game");
                    EXPECT_EQ(engine().findObjectsOfType<MPopup>().size(), popups);
                }
                if (HasFatalFailure()) return;
            }
}

} // namespace
