/*
 * Checks how MultiTouch and TapScript react to input on a sprite with a box collider. pad() builds
 * and starts such an object and hooks its callbacks to the counters downs and clicks. Touches
 * given to input() take effect in the next frame and reach a CountingTouch by phase, while presses
 * made through the driver show up in onDown and onClick. TapScript is checked through lastClick,
 * the game time of the last tap it recorded, so those tests control the clock by the length of
 * their frames.
 */
#include "TouchFixture.h"
#include "input/MultiTouch.h"
#include "input/TapScript.h"

#include <vector>

namespace {

// Counts the touch phases that reach it; the logging handlers still log.
class CountingTouch : public MultiTouch {
  public:
    int began = 0, moved = 0, ended = 0, canceled = 0;
    // Counts without calling the base handler; the other three also run theirs, because the phase
    // test looks for the lines they log.
    void OnTouchBegan() override { ++began; }
    void OnTouchMoved() override {
        ++moved;
        MultiTouch::OnTouchMoved();
    }
    void OnTouchEnded() override {
        ++ended;
        MultiTouch::OnTouchEnded();
    }
    void OnTouchCanceled() override {
        ++canceled;
        MultiTouch::OnTouchCanceled();
    }
};

class TouchTest : public TouchFixture {
  protected:
    // A 1.2 x 1.2 pad (the close button picture) with a box collider, started.
    template <class T = CountingTouch> T* pad(const std::string& name, eng::Vec3 pos = {}) {
        eng::GameObject* o = pictureObject(name, "img/ui/btn_close", pos);
        // Far smaller than the picture on purpose. A MultiTouch grows it to the sprite when it
        // starts, but a TapScript keeps it, leaving a target of 10 x 10 pixels.
        o->addComponent<eng::BoxCollider2D>()->size = {0.1f, 0.1f};
        T* t = o->addComponent<T>();
        // All pads of a test add to the same two counters, so a test that loops over cases has to
        // reset them itself.
        t->onDown = [this](MultiTouch&) { ++downs; };
        t->onClick = [this](MultiTouch&) { ++clicks; };
        driver->frames(1);
        return t;
    }
    eng::Input& input() { return engine().input(); }
    int downs = 0, clicks = 0;
};

TEST_F(TouchTest, StartFitsTheBoxColliderToTheSpriteButATapScriptKeepsTheScenesSize) {
    struct Case {
        const char* name;
        bool tap;
        float scale;
        eng::Vec2 localSize;
    } cases[] = {{"MultiTouch", false, 1, {1.2f, 1.2f}},
                 {"MultiTouch scaled 2", false, 2, {1.2f, 1.2f}}, // local units: 2.4 in the world
                 {"TapScript", true, 1, {0.1f, 0.1f}}};
    for (const Case& c : cases) {
        eng::GameObject* o = pictureObject(c.name, "img/ui/btn_close");
        o->transform().setLocalScale({c.scale, c.scale, 1});
        auto* bc = o->addComponent<eng::BoxCollider2D>();
        // Differs from the sprite's 1.2, so a collider that was fitted can be told from one left
        // alone.
        bc->size = {0.1f, 0.1f};
        if (c.tap)
            o->addComponent<TapScript>();
        else
            o->addComponent<MultiTouch>();
        driver->frames(1);
        EXPECT_NEAR(bc->size.x, c.localSize.x, 1e-4f) << c.name;
        EXPECT_NEAR(bc->size.y, c.localSize.y, 1e-4f) << c.name;
    }
}

TEST_F(TouchTest, TouchesOnItFollowedByPhaseOneEventEachStationaryNone) {
    CountingTouch* t = pad("Pad");
    const eng::Vec2 p = screenOf(t->gameObject());
    eng::log::Capture log;

    input().touchDown(0, p);
    driver->frames(1);
    EXPECT_EQ(t->began, 1);
    driver->frames(1); // stationary
    // Five pixels are 0.05 units, well inside the pad's half width of 0.6, so the moved phase
    // still lands on it.
    input().touchMove(0, p + eng::Vec2{5, 0});
    driver->frames(1);
    input().touchUp(0, p);
    driver->frames(1);
    input().touchDown(1, p);
    driver->frames(1);
    // The last argument ends the touch as canceled, which must not count as ended.
    input().touchUp(1, p, true);
    driver->frames(1);

    EXPECT_EQ(t->began, 2);
    EXPECT_EQ(t->moved, 1);
    EXPECT_EQ(t->ended, 1);
    EXPECT_EQ(t->canceled, 1);
    for (const char* line : {"moved", "end", "canceled"})
        EXPECT_TRUE(log.contains(line, eng::LogLevel::Info)) << line;

    // A touch beside it counts for nothing.
    input().touchDown(2, p + eng::Vec2{300, 0});
    input().touchMove(2, p + eng::Vec2{310, 0});
    driver->frames(1);
    EXPECT_EQ(t->began, 2);
}

TEST_F(TouchTest, ATouchCountsForEveryObjectOfTheSameName) {
    CountingTouch* a = pad("Pad", {-3, 0, 0});
    CountingTouch* twin = pad("Pad", {3, 0, 0});
    CountingTouch* other = pad("Other", {0, 2, 0});
    // The counts are running totals over the cases: a touch on either "Pad" raises both of them,
    // so after two cases each has 2 and "Other" still has 0.
    struct Case {
        const char* where;
        eng::Vec2 at;
        int a, twin, other;
    } cases[] = {{"on the twin", screenOf(twin->gameObject()), 1, 1, 0},
                 {"on the first", screenOf(a->gameObject()), 2, 2, 0},
                 {"on another name", screenOf(other->gameObject()), 2, 2, 1}};
    int finger = 0;
    for (const Case& c : cases) {
        input().touchDown(finger, c.at);
        driver->frames(1);
        // Each case uses a new finger number, and the touch is lifted before the next one begins.
        input().touchUp(finger++, c.at);
        driver->frames(1);
        EXPECT_EQ(a->began, c.a) << c.where;
        EXPECT_EQ(twin->began, c.twin) << c.where;
        EXPECT_EQ(other->began, c.other) << c.where;
    }
}

TEST_F(TouchTest, TwoTouchesInOneFrameAreEachHandledByTheirOwnPhase) {
    // Without this the second finger could not be relied on to arrive as a touch of its own.
    input().setMultiTouchEnabled(true);
    CountingTouch* t = pad("Pad");
    const eng::Vec2 p = screenOf(t->gameObject());
    input().touchDown(0, p);
    // 20 pixels are 0.2 units, so this finger is on the pad too.
    input().touchDown(1, p + eng::Vec2{20, 20});
    driver->frames(1);
    EXPECT_EQ(t->began, 2);

    input().touchMove(0, p + eng::Vec2{-10, 0});
    // In one frame finger 0 moves and finger 1 lifts. Each must raise its own event once, and
    // began must stay at 2.
    input().touchUp(1, p);
    driver->frames(1);
    EXPECT_EQ(t->began, 2);
    EXPECT_EQ(t->moved, 1);
    EXPECT_EQ(t->ended, 1);
}

TEST_F(TouchTest, PressCallsOnDownAndItsReleaseCallsOnClickWhereverItHappens) {
    struct Case {
        const char* name;
        eng::Vec2 pressOffset, releaseOffset;
        int downs, clicks;
    } cases[] = {{"release on it", {0, 0}, {0, 0}, 1, 1},
                 {"release far away", {0, 0}, {500, -200}, 1, 1},
                 {"press beside, release on it", {400, 0}, {0, 0}, 0, 0}};
    for (const Case& c : cases) {
        // The counters outlive the pad of the previous case, so they start from zero here.
        downs = clicks = 0;
        CountingTouch* t = pad("Pad");
        const eng::Vec2 p = screenOf(t->gameObject());
        driver->press(p + c.pressOffset);
        driver->frames(1);
        EXPECT_EQ(downs, c.downs) << c.name;
        // The click waits for the release, even when the press was on the pad.
        EXPECT_EQ(clicks, 0) << c.name;
        driver->moveTo(p + c.releaseOffset);
        driver->frames(1);
        driver->release(p + c.releaseOffset);
        driver->frames(1);
        EXPECT_EQ(downs, c.downs) << c.name;
        EXPECT_EQ(clicks, c.clicks) << c.name;
        // A pad left behind would lie under the next one and share its counters and its name.
        engine().destroyImmediate(t->gameObject());
    }
}

TEST_F(TouchTest, SetEnabledDimsAndShutsOutPressesAndTouchesThenRestores) {
    CountingTouch* t = pad("Pad");
    const eng::Vec2 p = screenOf(t->gameObject());
    auto* bc = t->gameObject().getComponent<eng::BoxCollider2D>();
    eng::log::Capture log;

    t->setEnabled(false);
    EXPECT_FALSE(t->_enable);
    EXPECT_FLOAT_EQ(t->alpha(), 0.5f);
    // With the collider off, neither a press nor a touch can find the object.
    EXPECT_FALSE(bc->enabled());
    EXPECT_TRUE(t->enabled()); // the engine's own switch is left alone
    EXPECT_TRUE(log.contains("set"));
    EXPECT_TRUE(log.contains("disable"));
    driver->tap(p);
    input().touchDown(0, p);
    driver->frames(1);
    input().touchUp(0, p);
    driver->frames(1);
    // Counts are never negative, so a sum of 0 means that each of them is 0.
    EXPECT_EQ(downs + clicks + t->began + t->ended, 0);

    // Drops the "disable" line logged above; otherwise the check that enabling logs none would
    // fail.
    log.clear();
    t->setEnabled(true);
    EXPECT_TRUE(t->_enable);
    EXPECT_FLOAT_EQ(t->alpha(), 1.f);
    EXPECT_TRUE(bc->enabled());
    EXPECT_TRUE(log.contains("set"));
    EXPECT_FALSE(log.contains("disable"));
    driver->tap(p);
    EXPECT_EQ(downs, 1);
    EXPECT_EQ(clicks, 1);
    input().touchDown(1, p);
    driver->frames(1);
    // The tap just before raised no touch phase, so the one counted is that of finger 1.
    EXPECT_EQ(t->began, 1);
}

// Presses at chosen game times: a press within 0.2 s of the last recorded tap is the second of
// a double tap and leaves lastClick as it is.
TEST_F(TouchTest, TapScriptRecordsTapsAndLeavesDoubleTapsOut) {
    TapScript* t = pad<TapScript>("Tap");
    const eng::Vec2 p = screenOf(t->gameObject());
    struct Press {
        float at;
        float lastClick;
    } presses[] = {
        {0.15f, 0.f}, // within 0.2 s of the start: lastClick starts at 0
        {1.0f, 1.0f}, {1.15f, 1.0f},
        {1.5f, 1.5f}, {1.7f, 1.5f},   // exactly 0.2 s later still counts as a double tap
        {2.0f, 2.0f}, {2.21f, 2.21f}, // just over 0.2 s is a new tap
    };
    // The first press is due at 0.15 s. If the clock were already past that, its frame would need
    // a negative length.
    ASSERT_LT(engine().time(), 0.15f);
    for (const Press& s : presses) {
        driver->press(p);
        driver->release(p);
        // Press and release are queued first, then a single frame of just the missing length
        // handles both at the wanted time: from 1.0 to 1.15 it lasts 0.15 s.
        driver->frames(1, s.at - engine().time());
        ASSERT_NEAR(engine().time(), s.at, 1e-5f);
        EXPECT_NEAR(t->lastClick, s.lastClick, 1e-5f) << "press at " << s.at;
    }
    EXPECT_EQ(downs, 7); // the double taps still call onDown
}

TEST_F(TouchTest, TapScriptFollowsNoTouchesButATouchBeganRunsTheTiming) {
    TapScript* t = pad<TapScript>("Tap");
    const eng::Vec2 p = screenOf(t->gameObject());
    // Moves the clock well past 0.2 s. lastClick starts at 0, so an earlier call to OnTouchBegan
    // would be taken for a double tap and record nothing.
    driver->frames(60); // 1 s
    eng::log::Capture log;
    input().setMultiTouchEnabled(true);
    input().touchDown(3, p + eng::Vec2{0, 300}); // the primary finger, elsewhere
    // Finger 3 went down first, so this one is not the primary finger and causes no press; downs
    // stays 0.
    input().touchDown(4, p);
    // Four pixels keep it inside the collider, which reaches 5 pixels from the centre.
    input().touchMove(4, p + eng::Vec2{4, 0});
    driver->frames(1);
    input().touchUp(4, p);
    driver->frames(1);
    EXPECT_FLOAT_EQ(t->lastClick, 0);
    EXPECT_FALSE(log.contains("moved"));
    EXPECT_FALSE(log.contains("end"));

    // Called directly, the handler records the time like a tap but does not call onDown.
    t->OnTouchBegan();
    EXPECT_FLOAT_EQ(t->lastClick, engine().time());
    EXPECT_EQ(downs, 0);
}

} // namespace
