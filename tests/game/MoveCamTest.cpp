// Camera pan and zoom in the game scene, driven by pointer presses, touches and the scroll wheel.
#include "GameFixture.h"
#include "platform/scene/Overlay.h"
#include "support/Layout.h"

#include <cmath>

class MoveCamTest : public GameFixture {
  protected:
    // The cases below start from the game's size argument 3 (100 reference pixels a unit at
    // 3.6, so 120 screen pixels a unit here).
    void SetUp() override {
        GameFixture::SetUp();
        startAt3();
    }
    void startAt3() {
        startLevel(0);
        moveCam()->ortografic = 3;
        frames(2);
    }
    /// The game hides the zoom buttons in landscape; their stepping is the camera's and is tested
    /// here with them switched on where the scene places them.
    void showZoomButtons() {
        game()->zoomButtonsInLandscape = true;
        frames(1);
    }
    eng::Camera* cam() { return eng::Camera::main(); }
    eng::Vec3 camPos() { return cam()->transform().position(); }
    /// Two fingers `world` units apart (measured now) around the screen centre.
    std::pair<eng::Vec2, eng::Vec2> fingers(float world) {
        const float px = world * static_cast<float>(engine().screenHeight()) / (2 * cam()->orthographicSize);
        const eng::Vec2 c{640, 360};
        return {{c.x - px / 2, c.y}, {c.x + px / 2, c.y}};
    }
};

TEST_F(MoveCamTest, StartsWideAndTallEnoughForTheCharacters) {
    struct Case {
        int w, h;
        float ortografic, camera;
    };
    // 7.2 units tall at least, and 11.2 wide: on 4:3 the width decides. In portrait 10.8 tall, the
    // one child about half of it.
    for (const Case c :
         {Case{1280, 720, 3.6f, 3.6f}, Case{1024, 768, 4.2f, 4.2f}, Case{720, 1280, 3.0375f, 5.4f}}) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        driver.reset();
        resetGameState();
        startLevel(0, c.w, c.h);
        frames(1);
        EXPECT_NEAR(moveCam()->ortografic, c.ortografic, 1e-3f);
        EXPECT_NEAR(cam()->orthographicSize, c.camera, 1e-3f);
    }
    // Turned to portrait with an instrument in hand, when the camera controller applies nothing
    // itself: the new shape still gets its minimum view, inside the allowed rectangle.
    driver.reset();
    resetGameState();
    startLevel(0);
    takeTool(0);
    ASSERT_NE(game()->instrument, nullptr);
    moveCam()->move = true; // no glide back to the centre
    cam()->transform().setPosition({-7, 0, -10});
    driver->resize(720, 1280);
    frames(2);
    const eng::Rect v = MApplication::instance().worldViewArea;
    EXPECT_NEAR(v.width, 7.2f, 1e-3f) << "the player's 3.6 is wider than the portrait minimum: it stays";
    EXPECT_GE(camPos().x - v.width / 2, game()->PointLD.x - 1e-3f);
    EXPECT_NEAR(v.x, camPos().x - v.width / 2, 1e-3f) << "the geometry is that of the clamped view";
}

TEST_F(MoveCamTest, GlidesToTheCentreUntilTheFirstPan) {
    cam()->transform().setPosition({2, 1, -10});
    seconds(1.f);
    EXPECT_NEAR(camPos().x, 0, 0.01f);
    EXPECT_NEAR(camPos().y, 0, 0.01f);
    EXPECT_EQ(camPos().z, -10);
}

// In landscape the game keeps the zoom buttons off the play field (pinch and the wheel zoom
// there); in portrait they are in the top row.
TEST_F(MoveCamTest, ZoomButtonsOnlyInPortrait) {
    EXPECT_EQ(find("CamAdd"), nullptr);
    EXPECT_EQ(find("CamRem"), nullptr);
    driver->resize(720, 1280);
    frames(2);
    ASSERT_NE(find("CamAdd"), nullptr);
    ASSERT_NE(find("CamRem"), nullptr);
    driver->resize(1280, 720);
    frames(2);
    EXPECT_EQ(find("CamAdd"), nullptr);
}

TEST_F(MoveCamTest, ZoomButtonsStepUntilJustPastTheirBounds) {
    showZoomButtons();
    driver->press(screenOf("CamAdd"));
    frames(20);
    EXPECT_NEAR(moveCam()->ortografic, 1.8f, 0.02f);
    EXPECT_NEAR(cam()->orthographicSize, 1.8f, 0.02f);
    driver->release(screenOf("CamAdd"));
    frames(3);
    EXPECT_NEAR(moveCam()->ortografic, 1.8f, 0.02f) << "release stops the zoom";
    EXPECT_EQ(moveCam()->CamFlag, 0);

    driver->press(screenOf("CamRem"));
    frames(3);
    EXPECT_NEAR(moveCam()->ortografic, 2.1f, 0.02f) << "one step a frame";
    frames(100);
    // Out until the view is as wide as the room at 16:9.
    const float out = moveCam()->ortografic;
    EXPECT_NEAR(out, (game()->PointRU.x - game()->PointLD.x) / 2 / (1280.f / 720.f), 1e-3f);
    frames(5);
    EXPECT_EQ(moveCam()->ortografic, out);
    driver->release(screenOf("CamRem"));
    frames(2);
    const eng::Rect v = eng::cameraView();
    EXPECT_NEAR(v.x, game()->PointLD.x, 1e-3f);
    EXPECT_NEAR(v.xMax(), game()->PointRU.x, 1e-3f);
}

TEST_F(MoveCamTest, PinchAndScrollStopJustPastTheZoomInBound) {
    // Scroll towards the player, and two fingers spread far apart, each for many frames.
    for (bool pinch : {false, true}) {
        SCOPED_TRACE(pinch ? "pinch" : "scroll");
        startAt3();
        eng::Input& in = engine().input();
        auto [a, b] = fingers(1.f);
        if (pinch) {
            in.touchDown(0, a);
            in.touchDown(1, b);
            frames(1);
            in.touchMove(0, a - eng::Vec2{250, 0});
            in.touchMove(1, b + eng::Vec2{250, 0});
        }
        for (int i = 0; i < 40; ++i) {
            if (!pinch) in.scroll(-1);
            frames(1);
        }
        // The last step starts from a size within the bound: one step past it at most.
        EXPECT_GT(moveCam()->ortografic, MoveCam::kZoomInBound - MoveCam::kZoomStep - 0.01f);
        EXPECT_LT(moveCam()->ortografic, MoveCam::kZoomInBound + 0.01f);
        if (pinch) {
            in.touchUp(0, a);
            in.touchUp(1, b);
            frames(2);
        }
    }
}

TEST_F(MoveCamTest, WidestZoomShowsNoMoreThanTheRoomCentredOnEveryShape) {
    struct Case {
        int w, h;
    } const cases[] = {{1024, 768}, {1280, 720}, {2340, 1080}, {2520, 1080}, {720, 1280}};
    for (const Case c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        driver.reset();
        resetGameState();
        startLevel(0, c.w, c.h);
        for (int i = 0; i < 150; ++i) {
            engine().input().scroll(1);
            frames(1);
        }
        seconds(1.f); // the glide settles
        const eng::Rect v = eng::cameraView();
        const eng::Vec3 ld = game()->PointLD, ru = game()->PointRU;
        // Inside the room; centred on it but in portrait, where the first child alone is.
        if (c.w > c.h) {
            EXPECT_NEAR(v.x + v.width / 2, (ld.x + ru.x) / 2, 1e-3f);
        }
        EXPECT_NEAR(v.y + v.height / 2, (ld.y + ru.y) / 2, 1e-3f);
        EXPECT_GE(v.x, ld.x - 1e-3f);
        EXPECT_LE(v.xMax(), ru.x + 1e-3f);
        EXPECT_GE(v.y, ld.y - 1e-3f);
        EXPECT_LE(v.yMax(), ru.y + 1e-3f);
        // As far out as the room allows on one axis.
        EXPECT_TRUE(std::abs(v.width - (ru.x - ld.x)) < 1e-3f || std::abs(v.height - (ru.y - ld.y)) < 1e-3f);
        // The instruments put away stay out of sight.
        EXPECT_FALSE(v.contains({0, 15})) << "view up to y " << v.yMax();
    }
}

// The room is part of the world: at the widest zoom and panned as far as the camera goes, each
// way, the room's picture still fills the view, and it zooms with the children.
TEST_F(MoveCamTest, TheRoomCoversEveryViewTheCameraAllows) {
    for (const testsupport::layout::Shape c : testsupport::layout::kShapes) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        driver.reset();
        resetGameState();
        startLevel(0, c.w, c.h);
        eng::GameObject* room = find("Back");
        auto* picture = room->getComponent<eng::RenderComponent>();
        ASSERT_NE(picture, nullptr);
        const eng::Bounds before = picture->bounds();
        for (int i = 0; i < 150; ++i) {
            engine().input().scroll(1);
            frames(1);
        }
        const eng::Bounds b = picture->bounds();
        EXPECT_NEAR(b.size().x, before.size().x, 1e-3f) << "the room keeps its size while the view zooms";
        moveCam()->move = true; // no glide back to the middle
        for (eng::Vec2 far : {eng::Vec2{-40, -40}, eng::Vec2{40, -40}, eng::Vec2{-40, 40}, eng::Vec2{40, 40},
                              eng::Vec2{0, 0}}) {
            SCOPED_TRACE(std::to_string(far.x) + ", " + std::to_string(far.y));
            cam()->transform().setPosition({far.x, far.y, -10});
            frames(2);
            const eng::Rect v = eng::cameraView();
            EXPECT_GE(v.x, b.min.x - 1e-3f);
            EXPECT_GE(v.y, b.min.y - 1e-3f);
            EXPECT_LE(v.xMax(), b.max.x + 1e-3f);
            EXPECT_LE(v.yMax(), b.max.y + 1e-3f);
        }
    }
}

TEST_F(MoveCamTest, ThePlayersZoomOutSurvivesAChangeOfScreenSizeWithinTheNewBound) {
    struct Case {
        int w, h;
        float ortografic; // after the change, from 5 at 1280 x 720
    } const cases[] = {
        {1024, 768, 5.f},  // the minimum there is 4.2: 5 stays
        {2520, 1080, 5.f}, // the room allows 5.14 at 21:9
        {720, 1280, 5.f},  // the room's height (18.88) allows 5.31 in portrait: 5 stays
    };
    for (const Case c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        driver.reset();
        resetGameState();
        startLevel(0);
        moveCam()->ortografic = 5;
        frames(2);
        driver->resize(c.w, c.h);
        frames(2);
        EXPECT_NEAR(moveCam()->ortografic, c.ortografic, 1e-3f);
    }
}

TEST_F(MoveCamTest, PinchZoomsOutsideItsDeadZoneUntilTheFingersMeasureBack) {
    struct Case {
        float to;       // world distance the fingers are brought to (measured at size 3)
        float expected; // size at rest
    };
    for (const Case c : {Case{1.6f, 3.2f}, Case{1.8f, 3.0f}, Case{2.5f, 2.7f}}) {
        SCOPED_TRACE(c.to);
        startAt3();
        auto [a, b] = fingers(2.f);
        auto [a2, b2] = fingers(c.to);
        eng::Input& in = engine().input();
        in.touchDown(0, a);
        in.touchDown(1, b);
        frames(1);
        in.touchMove(0, a2);
        in.touchMove(1, b2);
        frames(40);
        EXPECT_NEAR(moveCam()->ortografic, c.expected, 0.02f);
        EXPECT_NEAR(moveCam()->olddist, 2.f, 1e-3f) << "the reference is the first two-finger frame";
        // One finger lifted keeps the reference; all lifted clears it.
        in.touchUp(1, b2);
        frames(2);
        EXPECT_NEAR(moveCam()->olddist, 2.f, 1e-3f);
        in.touchUp(0, a2);
        frames(2);
        EXPECT_EQ(moveCam()->olddist, 0.f);
    }
}

TEST_F(MoveCamTest, EachScrolledFrameIsOneStep) {
    for (auto [amount, step] : {std::pair{1.f, 0.1f}, std::pair{5.f, 0.1f}, std::pair{-1.f, -0.1f}}) {
        const float before = moveCam()->ortografic;
        engine().input().scroll(amount);
        frames(1);
        EXPECT_NEAR(moveCam()->ortografic - before, step, 1e-4f) << amount;
    }
}

TEST_F(MoveCamTest, OneFingerPansAndEndsTheGlide) {
    eng::Input& in = engine().input();
    // A press on a button neither pans nor ends the glide.
    const eng::Vec2 music = screenOf("MusicBtn");
    in.touchDown(0, music);
    frames(1);
    in.touchMove(0, music + eng::Vec2{120, 0});
    frames(3);
    in.touchUp(0, music + eng::Vec2{120, 0});
    frames(1);
    EXPECT_FALSE(moveCam()->move);
    EXPECT_NEAR(camPos().x, 0, 1e-3f);

    // A drag elsewhere keeps the world point under the finger.
    const eng::Vec2 p{700, 300};
    const eng::Vec3 under = cam()->screenToWorldPoint({p.x, p.y, 0});
    in.touchDown(0, p);
    frames(1);
    EXPECT_TRUE(moveCam()->move);
    in.touchMove(0, p + eng::Vec2{-120, 60});
    frames(1);
    const eng::Vec3 now = cam()->screenToWorldPoint({p.x - 120, p.y + 60, 0});
    EXPECT_NEAR(now.x, under.x, 1e-3f);
    EXPECT_NEAR(now.y, under.y, 1e-3f);
    in.touchUp(0, p + eng::Vec2{-120, 60});
    frames(1);
    // No glide any more: the camera stays where the pan left it.
    const eng::Vec3 left = camPos();
    seconds(1.f);
    EXPECT_EQ(camPos(), left);
    EXPECT_NEAR(left.x, 1.f, 1e-3f);
    EXPECT_NEAR(left.y, -0.5f, 1e-3f);
}

// On a desktop the mouse pans as one finger does: a drag on the empty room keeps the world point
// under the pointer (as far as the room allows), a drag that starts on a button does not pan, and
// a press and release in place moves nothing.
TEST_F(MoveCamTest, MouseDragPansAsOneFingerDoes) {
    eng::Input& in = engine().input();
    const eng::Vec2 music = screenOf("MusicBtn");
    in.pointerDown(music);
    frames(1);
    in.pointerMove(music + eng::Vec2{120, 0});
    frames(3);
    in.pointerUp(music + eng::Vec2{120, 0});
    frames(1);
    EXPECT_FALSE(moveCam()->move) << "a drag from a button";
    EXPECT_NEAR(camPos().x, 0, 1e-3f);

    moveCam()->ortografic = 2; // zoomed in, as with the wheel: room to pan every way
    frames(2);
    const eng::Vec2 p{700, 300};
    in.pointerDown(p);
    frames(1);
    EXPECT_TRUE(moveCam()->move);
    const eng::Vec3 before = camPos();
    in.pointerUp(p);
    frames(1);
    EXPECT_NEAR(camPos().x, before.x, 1e-4f) << "a click in place";
    const eng::Vec3 under = cam()->screenToWorldPoint({p.x, p.y, 0});
    // The scripted drag: down, moved in steps, up.
    driver->drag(p, p + eng::Vec2{-150, 80}, 5);
    frames(1);
    const eng::Vec3 now = cam()->screenToWorldPoint({p.x - 150, p.y + 80, 0});
    EXPECT_NEAR(now.x, under.x, 1e-3f);
    EXPECT_NEAR(now.y, under.y, 1e-3f);
    const eng::Vec3 left = camPos();
    seconds(1.f);
    EXPECT_EQ(camPos(), left) << "no glide back after a pan";
}

TEST_F(MoveCamTest, PanningStopsAtEachEdgeOfTheAllowedRectangle) {
    // Finger strokes further than the rectangle allows, twice over: the finger to the right
    // brings the left edge into view, and so on.
    struct Case {
        const char* edge;
        eng::Vec2 from, to;
    } const cases[] = {
        {"left", {250, 450}, {1200, 450}},
        {"right", {1180, 360}, {100, 360}},
        {"bottom", {640, 30}, {640, 690}},
        {"top", {640, 690}, {640, 30}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edge);
        startAt3();
        eng::Input& in = engine().input();
        for (int stroke = 0; stroke < 2; ++stroke) {
            in.touchDown(0, c.from);
            frames(1);
            for (int i = 1; i <= 10; ++i) {
                in.touchMove(0, c.from + (c.to - c.from) * (static_cast<float>(i) / 10.f));
                frames(1);
            }
            in.touchUp(0, c.to);
            frames(2);
        }
        const eng::Rect v = eng::cameraView();
        const eng::Vec3 ld = game()->PointLD, ru = game()->PointRU;
        const std::string edge = c.edge;
        EXPECT_NEAR(edge == "left"     ? v.x
                    : edge == "right"  ? v.xMax()
                    : edge == "bottom" ? v.y
                                       : v.yMax(),
                    edge == "left"     ? ld.x
                    : edge == "right"  ? ru.x
                    : edge == "bottom" ? ld.y
                                       : ru.y,
                    1e-3f);
        EXPECT_GE(v.x, ld.x - 1e-3f);
        EXPECT_LE(v.xMax(), ru.x + 1e-3f);
        EXPECT_GE(v.y, ld.y - 1e-3f);
        EXPECT_LE(v.yMax(), ru.y + 1e-3f);
    }
}

TEST_F(MoveCamTest, ShowAllZoomsOutJustPastSix) {
    moveCam()->ShowAllGirl = true;
    frames(40);
    EXPECT_FALSE(moveCam()->ShowAllGirl);
    EXPECT_GT(moveCam()->ortografic, 6.f);
    EXPECT_LT(moveCam()->ortografic, 6.15f);
    frames(10);
    EXPECT_LT(moveCam()->ortografic, 6.15f) << "and stays there";
}

TEST_F(MoveCamTest, NothingMovesWhilePausedHoldingAnInstrumentOrUnderAnAdvertisement) {
    showZoomButtons();
    eng::Input& in = engine().input();
    auto tryEverything = [&] {
        const float size = moveCam()->ortografic;
        const eng::Vec3 pos = camPos();
        in.scroll(1);
        frames(1);
        driver->press(screenOf("CamRem"));
        frames(3);
        driver->release(screenOf("CamRem"));
        frames(1);
        in.touchDown(0, {300, 200});
        frames(1);
        in.touchMove(0, {600, 400});
        frames(1);
        in.touchUp(0, {600, 400});
        frames(1);
        EXPECT_EQ(moveCam()->ortografic, size);
        EXPECT_EQ(camPos(), pos);
    };
    MApplication::instance().setPause(true);
    tryEverything();
    MApplication::instance().setPause(false);
    takeTool(0);
    ASSERT_NE(game()->instrument, nullptr);
    tryEverything();
    game()->Hideinstrument();
    // A full-screen advertisement takes the touches; it does not pause the game.
    AdCover cover;
    tryEverything();
}
