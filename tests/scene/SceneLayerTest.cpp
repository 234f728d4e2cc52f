/*
 * Steps an engine frame by frame through a Driver and checks what the scene layer does with
 * tweens, contacts, pointer events, sprite and text bounds, draw order and the lifetime of these
 * services. Most tests share a fixture that loads a scene holding one camera; they then add
 * objects, change them and run frames, since tweens, contacts and drags only advance inside a
 * frame. Small components record the callbacks they receive, and the tests compare those records
 * with the expected sequence. The last test does without the fixture, because it runs two engines
 * one after the other.
 */
#include "platform/core/Camera.h"
#include "platform/core/Log.h"
#include "platform/scene/Drawing.h"
#include "platform/scene/Driver.h"
#include "platform/scene/Physics.h"
#include "platform/scene/Renderers.h"
#include "platform/scene/Tweens.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace eng;

namespace {

// Keeps the other object's name for each contact begun, so a test can check both how many entries
// there were and with whom.
struct ContactCounter : Component {
    void OnTriggerEnter2D(Collider2D& other) override { hits.push_back(other.name()); }
    bool listensForContacts() const override { return true; }
    std::vector<std::string> hits;
};

// Drags are counted apart from the event list: their number grows with the frames a press is held,
// while the list stays an exact sequence to compare.
struct PointerLog : Component {
    void OnMouseDown() override { events.push_back("down"); }
    void OnMouseDrag() override { ++drags; }
    void OnMouseUp() override { events.push_back("up"); }
    void OnMouseUpAsButton() override { events.push_back("click"); }
    std::vector<std::string> events;
    int drags = 0;
};

// Each test gets a new Driver and so a new engine. Object pointers the helpers return come from
// that engine and must not be used once the driver is reset.
class SceneLayerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        log::setEcho(false);
        driver = std::make_unique<Driver>(1280, 720);
        driver->engine().registerSceneBuilder("Cam", [] {
            auto* cam = Engine::instance().createObject("Main Camera");
            cam->transform().setLocalPosition({0, 0, -10});
            // Taking orthographicSize as half the view's height, 7.2 units fill the 720 pixels, so
            // one unit is 100 pixels on screen.
            cam->addComponent<Camera>()->orthographicSize = 3.6f;
        });
        driver->load("Cam");
    }
    void TearDown() override {
        // The engine goes while the echo is still off, so lines logged during its teardown stay
        // out of the test output too.
        driver.reset();
        log::setEcho(true);
    }
    GameObject* circle(const std::string& name, Vec3 pos, float r) {
        GameObject* o = driver->engine().createObject(name);
        o->transform().setLocalPosition(pos);
        o->addComponent<CircleCollider2D>()->radius = r;
        return o;
    }
    // The sprite renderer is given no picture; it is there for its layer and order, which decide
    // which of two overlapping boxes takes a press.
    GameObject* box(const std::string& name, Vec3 pos, Vec2 size, int order) {
        GameObject* o = driver->engine().createObject(name);
        o->transform().setLocalPosition(pos);
        o->addComponent<BoxCollider2D>()->size = size;
        auto* sr = o->addComponent<SpriteRenderer>();
        sr->setSortingLayerName("ui");
        sr->sortingOrder = order;
        return o;
    }
    std::unique_ptr<Driver> driver;
};

// The frame runs tweens before the physics step: a tween that brings an object onto another
// makes the contact in the frame it ends, not one later.
TEST_F(SceneLayerTest, TweensMoveBeforeThePhysicsStepOfTheSameFrame) {
    GameObject* damage = circle("damage", {0, 0, 0}, 0.3f);
    GameObject* tool = circle("tool", {-3, 0, 0}, 0.1f);
    auto* log = damage->addComponent<ContactCounter>();
    // One frame with the two circles well apart, so that both are in the physics world before the
    // tween starts.
    driver->frames(1);
    // -1 stands for "not yet"; frame counts that are read later are zero or more.
    long arrived = -1, touched = -1;
    tween::Options opt;
    opt.onComplete = [&] { arrived = static_cast<long>(driver->engine().frameCount()); };
    // The duration is one frame at 60 a second. The circles touch once their centres are within
    // 0.3 + 0.1 = 0.4, and the tween ends with them at 0.
    tween::move(*tool, {0, 0, 0}, 1.f / 60.f, opt);
    // Stops at the first contact, with four frames as the limit so that a contact that never comes
    // fails the test instead of hanging it.
    for (int i = 0; i < 4 && touched < 0; ++i) {
        driver->frames(1);
        if (!log->hits.empty()) touched = static_cast<long>(driver->engine().frameCount());
    }
    // Needed before the comparison: if neither the tween's end nor the contact came, both values
    // would be -1 and would compare equal.
    ASSERT_GE(arrived, 0);
    EXPECT_EQ(touched, arrived);
}

// Freeing an object or loading a scene at once is for outside a frame: inside one it is an error
// line, and it happens at the frame's end as a destroy or a requested load would.
TEST_F(SceneLayerTest, ImmediateFreesAndLoadsInsideAFrameWaitForItsEnd) {
    // Runs its action in one Update and then drops it, so a refused call logs a single error
    // however many frames follow.
    struct Actor : Component {
        std::function<void()> act;
        void Update() override {
            if (act) act();
            act = nullptr;
        }
    };
    driver->engine().registerSceneBuilder("Other", [] { Engine::instance().createObject("OtherThing"); });
    GameObject* victim = driver->engine().createObject("Victim");
    // The id is taken while the object lives. After the free the pointer may not be followed, but
    // an id can still be looked up and gives null.
    const ObjectId id = victim->id();
    bool seenAfter = false;
    auto* actor = driver->engine().createObject("Actor")->addComponent<Actor>();
    struct Later : Component {
        std::function<void()> each;
        void Update() override { each(); }
    };
    actor->act = [&] { driver->engine().destroyImmediate(*victim); };
    driver->engine().createObject("Later")->addComponent<Later>()->each = [&] {
        // The OR keeps a sighting from any frame, so a later Update that no longer finds the
        // victim cannot wipe it out.
        seenAfter = seenAfter || driver->engine().findById(id) != nullptr;
    };
    // Capturing starts after the setup, so the counts below cover only what the frames log.
    log::Capture cap;
    driver->frames(1);
    EXPECT_TRUE(seenAfter) << "still there for the rest of the frame";
    EXPECT_EQ(driver->engine().findById(id), nullptr) << "freed at its end";
    ASSERT_EQ(cap.count(LogLevel::Error), 1);
    EXPECT_TRUE(cap.contains("destroyImmediate of \"Victim\" inside a frame refused", LogLevel::Error));

    cap.clear();
    // Starts as true so that the false expected below can only have come from the refused call.
    bool loaded = true;
    actor->act = [&] { loaded = driver->engine().loadSceneNow("Other"); };
    driver->frames(1);
    EXPECT_FALSE(loaded);
    EXPECT_EQ(cap.count(LogLevel::Error), 1);
    EXPECT_TRUE(cap.contains("loadSceneNow(\"Other\") inside a frame refused", LogLevel::Error));
    // The call returned false, yet by the time frames() returns the scene has changed: the refusal
    // puts the load off and does not cancel it.
    EXPECT_EQ(driver->engine().sceneName(), "Other");
    EXPECT_NE(driver->engine().find("OtherThing"), nullptr);
}

TEST_F(SceneLayerTest, ContactsBeginOncePerEntryFromPositionWrites) {
    GameObject* damage = circle("damage", {0, 0, 0}, 0.3f);
    GameObject* tool = circle("tool", {-3, 0, 0}, 0.1f);
    auto* log = tool->addComponent<ContactCounter>();
    auto* dlog = damage->addComponent<ContactCounter>();
    driver->frames(1);
    // One position write and one frame, so each call gives the physics step exactly one move to
    // judge.
    auto moveTo = [&](float x) {
        tool->transform().setPosition({x, 0, 0});
        driver->frames(1);
    };
    // The centres are 0.2 apart, inside the 0.4 at which the circles touch. The next two positions
    // stay inside it, so they must add no entry.
    moveTo(-0.2f); // enter
    moveTo(0.f);   // stay
    moveTo(0.1f);  // stay
    EXPECT_EQ(log->hits.size(), 1u);
    EXPECT_EQ(dlog->hits, (std::vector<std::string>{"tool"})); // both objects hear it
    moveTo(3.f);                                               // leave
    moveTo(0.f);                                               // enter again
    EXPECT_EQ(log->hits.size(), 2u);

    moveTo(-3.f);
    damage->getComponent<CircleCollider2D>()->setEnabled(false);
    moveTo(0.f);
    EXPECT_EQ(log->hits.size(), 2u); // a disabled collider takes no contact
    // The collider comes back while the tool still stands at 0, but the tool is moved off before
    // the next frame. A total of 3 after both moves leaves room for one new entry only.
    damage->getComponent<CircleCollider2D>()->setEnabled(true);
    moveTo(-3.f);
    // Both ends are 3 units from the centre, far outside the 0.4 reach, so only the path between
    // them can make this contact.
    moveTo(3.f); // one-frame jump across the 0.3-unit circle
    EXPECT_EQ(log->hits.size(), 3u);
}

TEST_F(SceneLayerTest, AJumpTouchesNothingOnTheWayAndAStrokeDoes) {
    circle("damage", {0, 0, 0}, 0.3f);
    GameObject* tool = circle("tool", {-3, 0, 0}, 0.1f);
    auto* log = tool->addComponent<ContactCounter>();
    driver->frames(1);
    auto* cc = tool->getComponent<CircleCollider2D>();
    tool->transform().setPosition({3, 0, 0});
    // Called after the position write and before the frame that would otherwise sweep from -3 to
    // 3.
    cc->jump();
    driver->frames(1);
    EXPECT_TRUE(log->hits.empty()) << "a jump across the damage";
    // The same distance without jump() makes a contact, which also shows that the earlier call
    // covered one move and did not switch sweeping off for good.
    tool->transform().setPosition({-3, 0, 0});
    driver->frames(1);
    EXPECT_EQ(log->hits.size(), 1u) << "a stroke back across it";

    // A collider that has not joined the world yet is placed where its object is when it joins.
    GameObject* fresh = circle("fresh", {-3, 0, 0}, 0.1f);
    auto* freshLog = fresh->addComponent<ContactCounter>();
    fresh->transform().setPosition({3, 0, 0});
    // No frame has run since this collider was made at -3, where the tool now rests. The empty
    // list below shows that it met neither the tool at its first place nor the damage on the way
    // to 3.
    fresh->getComponent<CircleCollider2D>()->jump();
    driver->frames(1);
    EXPECT_TRUE(freshLog->hits.empty());
    fresh->transform().setPosition({0, 0, 0});
    driver->frames(1);
    EXPECT_EQ(freshLog->hits, (std::vector<std::string>{"damage"}));
}

TEST_F(SceneLayerTest, PointerPressDragReleaseAndClick) {
    GameObject* b = box("button", {0, 0, 0}, {2, 2}, 1);
    auto* log = b->addComponent<PointerLog>();
    driver->frames(1);
    Vec2 centre = driver->screenOf(*b);
    driver->press(centre);
    driver->frames(3);
    driver->release({10, 10}); // far outside
    driver->frames(1);
    // The press began on the button but ended away from it, so the button still hears the release
    // but no click.
    EXPECT_EQ(log->events, (std::vector<std::string>{"down", "up"}));
    // Three frames held give three drags; the release adds none.
    EXPECT_EQ(log->drags, 3);
    log->events.clear();
    driver->tap(centre);
    // A click comes after the release, not in place of it.
    EXPECT_EQ(log->events, (std::vector<std::string>{"down", "up", "click"}));
}

TEST_F(SceneLayerTest, TopmostOfOverlappingCollidersWinsAndDisabledGetsNothing) {
    GameObject* low = box("low", {0, 0, 0}, {2, 2}, 1);
    GameObject* high = box("high", {0.5f, 0, 0}, {2, 2}, 5);
    auto* lowLog = low->addComponent<PointerLog>();
    auto* highLog = high->addComponent<PointerLog>();
    driver->frames(1);
    // Low spans x from -1 to 1 and high from -0.5 to 1.5. Thirty pixels right of low's centre is
    // about 0.3 units, inside both.
    Vec2 overlap = driver->screenOf(*low) + Vec2{30, 0};
    driver->tap(overlap);
    EXPECT_TRUE(lowLog->events.empty());
    EXPECT_EQ(highLog->events.size(), 3u);
    // Only the collider goes off. The renderer with the higher order stays on, so this also shows
    // that a sprite without a live collider does not hold back a press.
    high->getComponent<BoxCollider2D>()->setEnabled(false);
    highLog->events.clear();
    driver->tap(overlap);
    EXPECT_TRUE(highLog->events.empty());
    EXPECT_EQ(lowLog->events.size(), 3u); // the one below now gets it
}

TEST_F(SceneLayerTest, SpriteBoundsIncludeRotationAndScaleAndStayWhenSwitchedOff) {
    auto tex = std::make_shared<const Sprite>(); // empty sprite: bounds collapse on the position
    GameObject* o = driver->engine().createObject("s");
    o->transform().setLocalPosition({1, 2, 0});
    auto* sr = o->addComponent<SpriteRenderer>();
    Bounds b = sr->bounds();
    // With no sprite set there is no extent: both corners fall on the object's position, (1, 2).
    EXPECT_EQ(b.min, b.max);
    EXPECT_FLOAT_EQ(b.min.x, 1);

    GameObject* t = driver->engine().createObject("text");
    auto* tm = t->addComponent<TextMesh>();
    tm->text = "Hello";
    tm->characterSize = 1;
    Bounds tb = tm->bounds();
    EXPECT_GT(tb.size().x, tb.size().y); // a word is wider than it is high
    tm->text = "Hello, world";           // sizes are remembered per text: a new one is measured
    EXPECT_GT(tm->bounds().size().x, tb.size().x * 1.5f);
    // Going back to the first text must give its first width again, not that of the longer text
    // measured in between.
    tm->text = "Hello";
    EXPECT_FLOAT_EQ(tm->bounds().size().x, tb.size().x);
    t->transform().setLocalRotation(90);
    // Bounds are asked for with the text switched off, so they have to come from its layout and
    // transform and not from a draw.
    tm->setEnabled(false);
    Bounds rb = tm->bounds();
    EXPECT_NEAR(rb.size().x, tb.size().y, 1e-4); // turned a quarter: width and height swap
    EXPECT_NEAR(rb.size().y, tb.size().x, 1e-4);
}

TEST_F(SceneLayerTest, DrawOrderFollowsLayerOrderDepthThenCreation) {
    auto sprite = [&](const std::string& name, const char* layer, int order, float z) {
        GameObject* o = driver->engine().createObject(name);
        o->transform().setLocalPosition({0, 0, z});
        auto* sr = o->addComponent<SpriteRenderer>();
        sr->setSortingLayerName(layer);
        sr->sortingOrder = order;
        return sr;
    };
    auto names = [] {
        std::vector<std::string> out;
        for (RenderComponent* r : RenderHost::drawOrder())
            out.push_back(r->name());
        return out;
    };
    SpriteRenderer* a = sprite("a", "main", 0, 0);
    sprite("b", "main", 0, 0);
    SpriteRenderer* c = sprite("c", "back", 5, 0);
    sprite("d", "main", 0, 2); // farther: before its equals
    GameObject* holder = driver->engine().createObject("holder");
    holder->transform().setLocalPosition({0, 0, 3});
    SpriteRenderer* e = sprite("e", "main", 0, 0);
    // Layer comes first: c leads from "back" in spite of its order 5. Within "main" all orders are
    // 0, so d at depth 2 precedes the three at depth 0, which keep their order of creation. The
    // holder has no renderer and is not listed.
    EXPECT_EQ(names(), (std::vector<std::string>{"c", "d", "a", "b", "e"}));
    a->sortingOrder = 1;
    c->setSortingLayerName("ui");
    // Order outranks depth and creation: a, now at 1, falls behind b and e, and c moves from first
    // to last with its layer.
    EXPECT_EQ(names(), (std::vector<std::string>{"d", "b", "e", "a", "c"}));
    // Depth is the world depth: moving the parent moves the child's place.
    e->transform().setParent(&holder->transform(), false);
    // Under the holder, e's local z of 0 becomes a world depth of 3, which is farther than d's 2.
    EXPECT_EQ(names(), (std::vector<std::string>{"e", "d", "b", "a", "c"}));
    a->setEnabled(false);
    holder->setActive(false);
    // A disabled renderer and one below an inactive parent both leave the list, while the others
    // keep their places.
    EXPECT_EQ(names(), (std::vector<std::string>{"d", "b", "c"}));
}

// A text without a face of its own is laid out in the game's face of the moment; one that names
// its face keeps it.
TEST_F(SceneLayerTest, TextMeshUsesTheGamesFaceUnlessItNamesItsOwn) {
    auto* game = driver->engine().createObject("game")->addComponent<TextMesh>();
    auto* own = driver->engine().createObject("own")->addComponent<TextMesh>();
    game->text = own->text = "Hello, doctor";
    own->face = FontFace::Latin;
    const Vec3 latin = game->bounds().size();
    ASSERT_GT(latin.y, 0);
    setTextFace(FontFace::Japanese);
    const Vec3 japanese = game->bounds().size();
    const Vec3 kept = own->bounds().size();
    // The face is set for the game and not for one object, so it is put back before the checks.
    setTextFace(FontFace::Latin);
    // The faces' line heights differ by far more than a rounding.
    EXPECT_GT(std::abs(japanese.y - latin.y), 0.05f * latin.y) << "the game's face did not reach the text";
    // Both texts read the same, so own's size under the Japanese setting must equal exactly what
    // game measured in Latin.
    EXPECT_EQ(kept, latin);
}

TEST_F(SceneLayerTest, TweenChainRunsInGameTimeAndEndsWithItsObject) {
    GameObject* o = driver->engine().createObject("o");
    auto* sr = o->addComponent<SpriteRenderer>();
    GameObject* child = driver->engine().createObject("c", &o->transform());
    auto* csr = child->addComponent<SpriteRenderer>();
    std::vector<std::string> done;
    // The options are delay, easing and completion: the fade waits 0.5 s and then runs for 1 s,
    // while the move below starts at once and ends after 0.25 s.
    tween::alpha(*o, 0, 1.0f, {0.5f, Ease::Linear, [&] { done.push_back("fade"); }});
    tween::move(*o, {2, 0, 0}, 0.25f, {0, Ease::Linear, [&] { done.push_back("move"); }});
    driver->frames(15, 1.f / 30); // 0.5 s: the fade waits out its delay
    EXPECT_FLOAT_EQ(sr->materialColor.a, 1);
    EXPECT_EQ(done, (std::vector<std::string>{"move"}));
    driver->engine().setTimeScale(0);
    // Thirty frames of 1/30 s would be a full second, enough to finish most of the fade if time
    // scale 0 did not hold it.
    driver->frames(30, 1.f / 30);
    EXPECT_FLOAT_EQ(sr->materialColor.a, 1); // held by time scale 0
    driver->engine().setTimeScale(1);
    driver->frames(15, 1.f / 30);
    // 0.5 s into a fade of 1 s leaves alpha at 0.5. One frame changes it by about 0.033, so the
    // tolerance allows for a step of one frame either way.
    EXPECT_NEAR(sr->materialColor.a, 0.5f, 0.05f);
    EXPECT_NEAR(csr->materialColor.a, 0.5f, 0.05f); // descendants fade too
    // Fifteen frames would end right on the fade's last moment; the sixteenth keeps rounding in
    // the summed steps from leaving it unfinished.
    driver->frames(16, 1.f / 30);
    EXPECT_EQ(done, (std::vector<std::string>{"move", "fade"}));
    EXPECT_FLOAT_EQ(sr->materialColor.a, 0);

    // Destroying the object ends its tweens without their completions.
    bool called = false;
    tween::scale(*o, {3, 3, 3}, 1.f, {0, Ease::Linear, [&] { called = true; }});
    driver->frames(2);
    driver->engine().destroy(*o);
    // Sixty frames on top of the two before would carry the 1 s tween past its end, so a
    // completion that survived the destroy would show.
    driver->frames(60);
    EXPECT_FALSE(called);
}

// The scene's services belong to the engine that runs: after one runtime ends, queries and
// tweens reach nothing until the next one, and then only what that one holds.
TEST(EngineLifetimes, PhysicsAndTweensFollowTheRunningEngine) {
    log::setEcho(false);
    auto scene = [](Driver& d, const char* name, Vec3 at) {
        d.engine().registerSceneBuilder("Cam", [] {
            auto* cam = Engine::instance().createObject("Main Camera");
            cam->transform().setLocalPosition({0, 0, -10});
            cam->addComponent<Camera>()->orthographicSize = 3.6f;
        });
        d.load("Cam");
        GameObject* o = d.engine().createObject(name);
        o->transform().setLocalPosition(at);
        o->addComponent<CircleCollider2D>()->radius = 0.5f;
        return o;
    };
    // Asks the physics world directly. No frame runs between making a circle and the first query,
    // so a new collider must be found without waiting for a step.
    auto names = [](Vec2 p) {
        std::vector<std::string> out;
        for (Collider2D* c : physics2d::overlapPointAll(p))
            out.push_back(c->name());
        return out;
    };
    {
        Driver first;
        GameObject* a = scene(first, "a", {0, 0, 0});
        // The handle is nonzero when a tween started. Ten seconds keeps it unfinished when the
        // first engine ends, so there is something that could wrongly carry over.
        ASSERT_NE(tween::move(*a, {1, 0, 0}, 10.f), 0u);
        EXPECT_TRUE(tween::isTweening(*a));
        EXPECT_EQ(names({0, 0}), (std::vector<std::string>{"a"}));
    }
    GameObject* between = Engine::instance().createObject("between");
    EXPECT_EQ(tween::move(*between, {1, 0, 0}, 1.f), 0u); // no runtime: no tweens
    EXPECT_TRUE(names({0, 0}).empty());
    {
        Driver second;
        GameObject* b = scene(second, "b", {2, 0, 0});
        // The circle of b covers x from 1.5 to 2.5, so anything found at the origin would have to
        // be left from before.
        EXPECT_TRUE(names({0, 0}).empty()); // the first engine's collider is gone with it
        EXPECT_EQ(names({2, 0}), (std::vector<std::string>{"b"}));
        EXPECT_FALSE(tween::isTweening(*b));
        tween::move(*b, {2, 1, 0}, 0.1f);
        // 0.1 s is six frames at 60 a second; ten leave a margin for the end.
        second.frames(10);
        EXPECT_NEAR(b->transform().position().y, 1.f, 1e-4);
    }
    // Comes after the second driver's block, so its teardown is quiet as well.
    log::setEcho(true);
}

} // namespace
