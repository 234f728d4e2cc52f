// The engine's overlay: which presses reach what while one is up, which overlays may open over
// which, the screen texts it hides, and its fit to the camera's view.
#include "platform/scene/Overlay.h"
#include "platform/core/Camera.h"
#include "platform/scene/Driver.h"
#include "platform/scene/Physics.h"
#include "platform/scene/Renderers.h"

#include <gtest/gtest.h>

#include <functional>

using namespace eng;

namespace {

struct Presses : Component {
    void OnMouseDown() override { ++downs; }
    void OnMouseUpAsButton() override { ++clicks; }
    int downs = 0, clicks = 0;
};

class EngineOverlayTest : public ::testing::Test {
  protected:
    void SetUp() override {
        log::setEcho(false);
        driver = std::make_unique<Driver>(1280, 720);
        for (const char* scene : {"Cam", "Other"})
            driver->engine().registerSceneBuilder(scene, [] {
                auto* cam = Engine::instance().createObject("Main Camera");
                cam->transform().setLocalPosition({0, 0, -10});
                cam->addComponent<Camera>()->orthographicSize = 3.6f;
            });
        driver->load("Cam");
    }
    void TearDown() override {
        driver.reset();
        log::setEcho(true);
    }
    Engine& engine() { return driver->engine(); }
    /// A 2 x 2 button drawn on "popup" at `order`, with a press counter.
    Presses* button(const std::string& name, Vec3 pos, int order, Transform* parent = nullptr) {
        GameObject* o = engine().createObject(name, parent);
        o->transform().setPosition(pos);
        o->addComponent<BoxCollider2D>()->size = {2, 2};
        auto* sr = o->addComponent<SpriteRenderer>();
        sr->setSortingLayerName("popup");
        sr->sortingOrder = order;
        return o->addComponent<Presses>();
    }
    /// An overlay of `kind` without any collider of its own; `fill` adds to its tree before it
    /// comes up.
    Overlay* overlay(const std::string& kind, const std::function<void(Transform&)>& fill = {},
                     int rank = 0) {
        GameObject* o = engine().createObject("Overlay " + kind, nullptr, true);
        auto* ov = o->addComponent<Overlay>(kind, rank);
        if (fill) fill(o->transform());
        engine().wakeTree(*o);
        return ov;
    }
    UIText* text(const std::string& name, bool on = true, Transform* parent = nullptr) {
        auto* t = engine().createObject(name, parent)->addComponent<UIText>();
        t->setEnabled(on);
        return t;
    }
    void close(Overlay* o) {
        engine().destroy(o->gameObject());
        driver->frames(1);
    }
    void tap(const Presses* p) { driver->tap(driver->screenOf(p->gameObject())); }
    std::unique_ptr<Driver> driver;
};

// The scene's button draws over the overlay and no collider covers it: only the routing keeps
// the press from it.
TEST_F(EngineOverlayTest, WhileUpOnlyTheTopmostOverlaysTreeTakesPresses) {
    Presses* scene = button("SceneBtn", {-3, 0, 0}, 100);
    Overlay* first = overlay("a");
    Presses* own = button("OwnBtn", {3, 0, 0}, 0, &first->transform());
    driver->frames(1);
    tap(scene);
    tap(own);
    EXPECT_EQ(scene->downs, 0) << "a press reached the scene under the overlay";
    EXPECT_EQ(own->clicks, 1);

    // A second overlay takes over; its own button is the only thing left to press.
    Overlay* second = overlay("b");
    Presses* secondBtn = button("SecondBtn", {0, 2, 0}, 0, &second->transform());
    driver->frames(1);
    EXPECT_EQ(Overlay::top(), second);
    tap(own);
    tap(secondBtn);
    EXPECT_EQ(own->clicks, 1);
    EXPECT_EQ(secondBtn->clicks, 1);

    // Switched off, an overlay holds nothing; gone, the one under it is back on top.
    second->gameObject().setActive(false);
    tap(own);
    EXPECT_EQ(own->clicks, 2);
    second->gameObject().setActive(true);
    close(second);
    EXPECT_EQ(Overlay::top(), first);
    tap(own);
    EXPECT_EQ(own->clicks, 3);
    close(first);
    EXPECT_FALSE(Overlay::anyUp());
    tap(scene);
    EXPECT_EQ(scene->clicks, 1);
}

TEST_F(EngineOverlayTest, OneOfEachKindAndTheHighestRankThenTheNewestOnTop) {
    EXPECT_TRUE(Overlay::mayOpen("advertisement"));
    Overlay* ad = overlay("advertisement", {}, 10);
    EXPECT_FALSE(Overlay::mayOpen("advertisement"));
    // A popup of a lower rank that opens later goes under the advertisement.
    Overlay* popup = overlay("popup");
    EXPECT_EQ(Overlay::top(), ad);
    EXPECT_TRUE(Overlay::mayOpen("gate"));
    Overlay* gate = overlay("gate", {}, 10);
    EXPECT_EQ(Overlay::top(), gate);
    EXPECT_EQ(Overlay::topOf("advertisement"), ad);
    close(popup);
    // The older one goes first: the newer stays on top and its kind stays taken.
    close(ad);
    EXPECT_EQ(Overlay::top(), gate);
    EXPECT_TRUE(Overlay::mayOpen("advertisement"));
    EXPECT_FALSE(Overlay::mayOpen("gate"));
    close(gate);
    EXPECT_EQ(Overlay::top(), nullptr);
}

TEST_F(EngineOverlayTest, HidesTheScenesScreenTextsAndShowsTheSameAgain) {
    UIText* counter = text("Counter");
    UIText* off = text("Off", false);
    UIText* own = nullptr;
    Overlay* ad = overlay("advertisement", [&](Transform& t) { own = text("OwnText", true, &t); });
    EXPECT_FALSE(counter->enabled());
    EXPECT_TRUE(own->enabled()) << "the overlay's own texts stay";
    // An overlay over another finds the texts already off: they come back with the one that hid them.
    Overlay* gate = overlay("gate");
    close(gate);
    EXPECT_FALSE(counter->enabled());
    close(ad);
    EXPECT_TRUE(counter->enabled());
    EXPECT_FALSE(off->enabled()) << "a text that was off before stays off";

    // A scene load takes the overlay and the scene's texts away; a kept text is shown again.
    UIText* kept = text("Kept");
    engine().dontDestroyOnLoad(kept->gameObject());
    UIText* inScene = text("InScene");
    overlay("advertisement");
    EXPECT_FALSE(kept->enabled());
    EXPECT_FALSE(inScene->enabled());
    ASSERT_TRUE(driver->load("Other"));
    driver->frames(1);
    EXPECT_FALSE(Overlay::anyUp());
    EXPECT_TRUE(kept->enabled());
}

TEST_F(EngineOverlayTest, RefitsToTheViewWheneverItChangesAndCoversItWithTheCollider) {
    Overlay* ov = overlay("popup");
    auto* box = ov->gameObject().addComponent<BoxCollider2D>();
    ov->cover = box;
    std::vector<Rect> fits;
    ov->onFit = [&](const Rect& v) {
        fits.push_back(v);
        ov->transform().setPosition({v.x + v.width / 2, v.y + v.height / 2, 0});
    };
    driver->frames(2);
    ASSERT_EQ(fits.size(), 1u) << "one fit for the first view, none while it stays";
    Camera* cam = Camera::main();
    cam->transform().setPosition({40, -7, -10});
    cam->orthographicSize = 9;
    driver->resize(720, 1280);
    driver->frames(1);
    ASSERT_EQ(fits.size(), 2u);
    EXPECT_EQ(fits.back(), cameraView());
    EXPECT_EQ(box->size, (Vec2{2 * fits.back().width, 2 * fits.back().height}));
    // Every corner of the moved, zoomed, reshaped view lands on the cover.
    driver->frames(1);
    for (Vec2 p : {Vec2{1, 1}, Vec2{719, 1}, Vec2{1, 1279}, Vec2{719, 1279}})
        EXPECT_EQ(physics2d::topmostAtScreen(p), box) << p.x << ", " << p.y;
}

} // namespace
