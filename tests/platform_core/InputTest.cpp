/*
 * Each test feeds raw pointer, touch, key or scroll events, calls beginFrame, and then reads the
 * state of that frame. Presses, releases, scrolling and the back key show for one frame, while a
 * held button stays down until its release.
 */
#include "platform/core/Input.h"

#include <gtest/gtest.h>

using namespace eng;

namespace {

TEST(Input, PointerWentDownHeldAndWentUpPerFrame) {
    Input in;
    in.pointerDown({10, 20});
    in.beginFrame();
    EXPECT_TRUE(in.getMouseButtonDown(0));
    EXPECT_TRUE(in.getMouseButton(0));
    EXPECT_EQ(in.mousePosition(), (Vec3{10, 20, 0}));
    in.pointerMove({30, 40});
    // A move without a new press ends the "went down" edge but leaves the button held.
    in.beginFrame();
    EXPECT_FALSE(in.getMouseButtonDown(0));
    EXPECT_TRUE(in.getMouseButton(0));
    in.pointerUp({30, 40});
    in.beginFrame();
    EXPECT_TRUE(in.getMouseButtonUp(0));
    EXPECT_FALSE(in.getMouseButton(0));
    in.beginFrame();
    EXPECT_FALSE(in.getMouseButtonUp(0));
    // A press and release within one frame is seen as both.
    in.pointerDown({1, 1});
    in.pointerUp({1, 1});
    in.beginFrame();
    EXPECT_TRUE(in.getMouseButtonDown(0));
    EXPECT_TRUE(in.getMouseButtonUp(0));
}

TEST(Input, TouchPhasesAndThePrimaryPointer) {
    Input in;
    // Without this call a second finger is ignored, as the next test shows.
    in.setMultiTouchEnabled(true);
    in.touchDown(7, {100, 100});
    in.beginFrame();
    ASSERT_EQ(in.touchCount(), 1);
    EXPECT_EQ(in.getTouch(0).phase, TouchPhase::Began);
    EXPECT_TRUE(in.getMouseButtonDown(0)); // the first finger drives the pointer
    in.touchDown(8, {300, 100});
    in.beginFrame();
    ASSERT_EQ(in.touchCount(), 2);
    EXPECT_EQ(in.getTouch(0).phase, TouchPhase::Stationary);
    EXPECT_EQ(in.getTouch(1).phase, TouchPhase::Began);
    in.touchMove(8, {310, 100});
    in.touchUp(7, {100, 100});
    // A lifted finger stays listed for the frame of its end, so finger 8 is still at index 1 here.
    // It takes index 0 one frame later.
    in.beginFrame();
    EXPECT_EQ(in.getTouch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(in.getTouch(1).phase, TouchPhase::Moved);
    EXPECT_TRUE(in.getMouseButtonUp(0));
    EXPECT_EQ(in.mousePosition().x, 100); // the second finger does not move the pointer
    // The last argument turns the lift into a cancel, reported as Canceled instead of Ended.
    in.touchUp(8, {310, 100}, true);
    in.beginFrame();
    ASSERT_EQ(in.touchCount(), 1);
    EXPECT_EQ(in.getTouch(0).phase, TouchPhase::Canceled);
    in.beginFrame();
    EXPECT_EQ(in.touchCount(), 0);
}

TEST(Input, WithoutMultiTouchOnlyTheFirstFingerCounts) {
    Input in;
    in.touchDown(1, {10, 10});
    in.touchDown(2, {20, 20});
    in.beginFrame();
    EXPECT_EQ(in.touchCount(), 1);
}

TEST(Input, BackKeyAndScrollLastOneFrame) {
    Input in;
    in.backKey();
    in.scroll(0.1f);
    // Scroll steps within a frame add up: 0.1 + 0.1 reads as 0.2.
    in.scroll(0.1f);
    in.beginFrame();
    EXPECT_TRUE(in.backKeyDown());
    EXPECT_FLOAT_EQ(in.getAxis("Mouse ScrollWheel"), 0.2f);
    EXPECT_EQ(in.getAxis("Horizontal"), 0);
    in.beginFrame();
    EXPECT_FALSE(in.backKeyDown());
    EXPECT_EQ(in.getAxis("Mouse ScrollWheel"), 0);
}

} // namespace
