// The idle cue of the game scene: when it comes, what it points at, and when it stays away.
#include "GameFixture.h"

#include "core/MApplication.h"
#include "game/Healing.h"
#include "game/HintCue.h"
#include "platform/scene/Overlay.h"

#include <cmath>
#include <ostream>
#include <string>

namespace {

// Both numbers index AllDots through dotPos and are also passed to place, so an injury and the
// stroke that heals it meet at the same dot.
constexpr int kForehead = 0;  // first character's forehead
constexpr int kShinOutL = 21; // her left shin

using Step = HintCue::Step;

// The switch has no default, so a compiler can warn when a new Step lacks a name. The return after
// it covers a value outside the enumerators.
const char* nameOf(Step s) {
    switch (s) {
    case Step::None:
        return "none";
    case Step::Bag:
        return "bag";
    case Step::Slot:
        return "slot";
    case Step::Path:
        return "path";
    }
    return "?";
}

} // namespace

// GoogleTest finds this by argument-dependent lookup, so it has to stay outside the unnamed
// namespaces. A failed comparison then prints "slot" and not a bare number.
void PrintTo(HintCue::Step s, std::ostream* os) {
    *os << nameOf(s);
}

namespace {

// Leaves out z, so objects drawn at different depths are compared only by where they lie in the
// picture plane.
float distance(eng::Vec3 a, eng::Vec3 b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

} // namespace

// Tests begin with play, let game time pass with seconds, then read the cue through step, shown
// and its child pictures.
class HintCueTest : public GameFixture {
  protected:
    /// Level `level` of a player who has played before (or not), so the cue waits its usual time.
    void play(int level, bool playedBefore = true) {
        // The old driver goes first, so a test can call play again in a loop. The preference is
        // written after the reset and boot but before startLevel, so it is in place when the level
        // begins.
        driver.reset();
        resetGameState();
        boot();
        if (playedBefore) engine().prefs().setInt("firstLevelPlayed", 1);
        startLevel(level);
    }
    // Looked up on each call, so no pointer is kept across a new level.
    HintCue* cue() { return engine().findObjectOfType<HintCue>(); }
    // A scene without a cue reads as None. The helpers below use cue() directly and need one to
    // exist.
    Step step() { return cue() ? cue()->shownStep() : Step::None; }
    eng::GameObject* part(const std::string& name) {
        for (eng::Transform* c : cue()->transform().children())
            if (c->gameObject().name() == name) return &c->gameObject();
        return nullptr;
    }
    /// Whether any picture of the cue is switched on.
    bool anyPartShown() {
        // Looks at the pictures themselves, not at the reported step, so a test can tell that the
        // step is None and that nothing is left drawn.
        for (eng::Transform* c : cue()->transform().children())
            if (c->gameObject().activeSelf()) return true;
        return false;
    }
    /// The glow is on and centred on `button`'s picture.
    void expectGlowOn(eng::GameObject* button) {
        // An ASSERT here ends only this helper, and the calling test runs on after the recorded
        // failure.
        eng::GameObject* ring = part("HintGlow");
        ASSERT_NE(ring, nullptr);
        ASSERT_TRUE(ring->activeInHierarchy());
        // Uses the middle of the drawn bounds, which can differ from the transform's position when
        // the sprite's pivot is off centre.
        const eng::Vec3 c = button->getComponent<eng::SpriteRenderer>()->bounds().center();
        EXPECT_LT(distance(ring->transform().position(), c), 0.01f)
            << "the glow is around " << button->name();
    }
    // World position of the circle collider's centre. The offset is in local units, so it has to
    // go through the object's transform. The object must have such a collider.
    eng::Vec3 spot(const eng::GameObject& o) {
        auto* cc = o.getComponent<eng::CircleCollider2D>();
        return o.transform().localToWorld({cc->offset.x, cc->offset.y, 0});
    }
    eng::Vec3 dotPos(int dot) { return game()->AllDots[static_cast<size_t>(dot)]->transform().position(); }
    /// A touch where no collider is, which moves no instrument.
    void touchNothing() {
        // Tries a grid 40 apart, x from 60 to 1220 and y from 60 to 660, and taps the first point
        // that has no collider. FAIL is reached only when all of them are covered.
        for (float y = 60; y < 700; y += 40)
            for (float x = 60; x < 1240; x += 40)
                if (!eng::physics2d::topmostAtScreen({x, y})) {
                    tap({x, y});
                    return;
                }
        FAIL() << "no free point on the screen";
    }
};

TEST_F(HintCueTest, ComesAfterTheIdleTimeAndAgainAfterATouch) {
    struct Case {
        const char* what;
        bool playedBefore;
        float first; // seconds to the first cue
    };
    const Case cases[] = {
        {"a player's very first level", false, HintCue::kFirstIdleSeconds},
        {"a player who has played before", true, HintCue::kIdleSeconds},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        play(0, c.playedBefore);
        // Checks on both sides of the due time: 0.3 s before it nothing shows, and 0.6 s later,
        // 0.3 s past it, the bag does.
        seconds(c.first - 0.3f);
        EXPECT_EQ(step(), Step::None) << "not before " << c.first << " s";
        EXPECT_FALSE(anyPartShown());
        seconds(0.6f);
        ASSERT_EQ(step(), Step::Bag) << "the tray is closed: the bag first";
        expectGlowOn(find("moveBtn"));

        // The first touch fades it; the usual wait follows, also on a first level.
        touchNothing();
        seconds(0.4f);
        EXPECT_EQ(step(), Step::None) << "faded at the touch";
        EXPECT_FALSE(anyPartShown());
        // Counted from the touch, this is 0.4 + idle - 0.8, so 0.4 s short of the wait. The next
        // 0.8 s ends 0.4 s past it.
        seconds(HintCue::kIdleSeconds - 0.8f);
        EXPECT_EQ(step(), Step::None) << "back only after " << HintCue::kIdleSeconds << " s";
        seconds(0.8f);
        EXPECT_EQ(step(), Step::Bag);
        // In the first case play did not write this value, so the game itself must have set it by
        // now.
        EXPECT_EQ(engine().prefs().getInt("firstLevelPlayed"), 1);

        // The next level of that player waits the usual time.
        startLevel(0);
        // Past the short first wait but still short of the usual one, which needs kIdleSeconds to
        // exceed kFirstIdleSeconds by more than 0.5. The second step ends 0.5 s past the usual
        // wait.
        seconds(HintCue::kFirstIdleSeconds + 0.5f);
        EXPECT_EQ(step(), Step::None);
        seconds(HintCue::kIdleSeconds - HintCue::kFirstIdleSeconds);
        EXPECT_EQ(step(), Step::Bag);
    }
}

TEST_F(HintCueTest, PointsToAnInstrumentThatHealsAPresentInjuryAtItsStage) {
    // Single damages 0..3, then staged ones: "hw", "hc", "wcs".
    for (int k : {0, 1, 2, 3, 4, 8, 11}) {
        play(16); // every instrument on offer
        // With the level's own injuries gone, the one placed below is the only thing the cue can
        // lead to.
        clearDamages();
        game()->TotalCountHeal = 100; // no completion in this test
        eng::GameObject* d = place(k, kForehead, 1);
        SCOPED_TRACE(d->name());
        // An injury with a DamageScript has one stage per letter, so the letters "wcs" give stages
        // 0, 1 and 2. One without the script has a single stage, and its tag names the instrument.
        const int stages =
            d->getComponent<DamageScript>() ? static_cast<int>(healing::stagedLetters(d->name()).size()) : 1;
        for (int stage = 0; stage < stages; ++stage) {
            SCOPED_TRACE("stage " + std::to_string(stage));
            const int want =
                stages > 1 ? healing::toolForStage(d->name(), stage) : healing::instrumentOfTag(d->tag());
            // A negative number would index outside btns below.
            ASSERT_GE(want, 0);
            // Holding an instrument that does not heal it: the slot of the one that does glows.
            takeTool((want + 1) % healing::kInstrumentCount);
            seconds(HintCue::kIdleSeconds + 0.3f);
            ASSERT_EQ(step(), Step::Slot);
            EXPECT_EQ(cue()->shown().instrument, want);
            expectGlowOn(game()->btns[static_cast<size_t>(want)]);

            // With it in the hand the ghost hand slides from its end towards the injury.
            takeTool(want);
            // Waits only 0.1 s past the due time, to catch the hand near the start of its slide.
            // The second reading, 1 s later, must be more than 0.5 units closer.
            seconds(HintCue::kIdleSeconds + 0.1f);
            ASSERT_EQ(step(), Step::Path);
            EXPECT_EQ(cue()->shown().damage, d);
            eng::GameObject* hand = part("HintHand");
            ASSERT_TRUE(hand->activeInHierarchy());
            EXPECT_FALSE(part("HintGlow")->activeSelf());
            const float early = distance(hand->transform().position(), spot(*d));
            seconds(1.f);
            EXPECT_LT(distance(hand->transform().position(), spot(*d)), early - 0.5f)
                << "the hand moves to it";

            strokeOnto(want, dotPos(kForehead));
            // The count rises by one per stage, not per injury: after stage 0 it is 1. The next
            // round relies on that stage being done.
            ASSERT_EQ(game()->CurrentCountHeal, stage + 1) << "the instrument pointed to healed it";
        }
        seconds(HintCue::kIdleSeconds + 0.3f);
        EXPECT_EQ(step(), Step::None) << "nothing left to point to";
    }
}

TEST_F(HintCueTest, LeadsToTheNearestInjuryTheHeldInstrumentHeals) {
    play(16);
    clearDamages();
    eng::GameObject* high = place(0, kForehead, 1);
    eng::GameObject* low = place(0, kShinOutL, 1);
    takeTool(0);
    seconds(HintCue::kIdleSeconds + 0.3f);
    ASSERT_EQ(step(), Step::Path);
    // Nearness is measured from the centre of the tool's collider, not from its transform. The
    // expected injury is worked out from the live positions, so the test does not depend on where
    // the tool is held.
    const eng::Vec3 tip = spot(*tool(0));
    eng::GameObject* nearer = distance(spot(*high), tip) < distance(spot(*low), tip) ? high : low;
    EXPECT_EQ(cue()->shown().damage, nearer);
    // Healing the nearer one leads to the other.
    strokeOnto(0, nearer == high ? dotPos(kForehead) : dotPos(kShinOutL));
    ASSERT_EQ(game()->CurrentCountHeal, 1);
    seconds(HintCue::kIdleSeconds + 0.3f);
    ASSERT_EQ(step(), Step::Path);
    EXPECT_EQ(cue()->shown().damage, nearer == high ? low : high);
}

// With the tool put down at the bottom edge, the hand that starts at it keeps above the floor
// line: no dot and not the hand go into the strip along the bottom edge where a palm rests.
TEST_F(HintCueTest, TheDotsAndTheHandStayAboveTheFloor) {
    play(16);
    clearDamages();
    place(0, kForehead, 1);
    takeTool(0);
    const eng::Vec2 low = screenOf(tool(0)->transform().position());
    // Keeps x and changes only y, so the tool goes straight down to the edge.
    finger().drag(low, {low.x, 1.f}, 4);
    frames(2);
    seconds(HintCue::kIdleSeconds + 0.3f);
    ASSERT_EQ(step(), Step::Path);
    const eng::Rect view = eng::cameraView();
    // The floor lies 8% of the view height above its lower edge: a view from y = -5 with height 10
    // would put it at -4.2.
    const float floorY = view.y + 0.08f * view.height;
    // Without a tool this low, the checks below could pass without the floor ever mattering.
    ASSERT_LT(spot(*tool(0)).y, floorY + 0.5f) << "the tool lies just above the floor line";
    int dots = 0;
    for (eng::Transform* c : cue()->transform().children()) {
        eng::GameObject& o = c->gameObject();
        if (!o.activeSelf() || o.name() == "HintGlow") continue;
        // rfind from position 0 tests for a prefix, and the result adds 1 for each dot.
        dots += o.name().rfind("HintDot", 0) == 0;
        // The hand is judged by the lower edge of its picture, a dot by its centre.
        const float y = o.name() == "HintHand" ? o.getComponent<eng::SpriteRenderer>()->bounds().min.y
                                               : o.transform().position().y;
        EXPECT_GE(y, floorY - 1e-3f) << o.name();
    }
    EXPECT_GT(dots, 0);
}

// Each blocker comes up while the bag cue is showing. The cue must vanish, stay away, and, for the
// three blockers that can be lifted, return after a full new wait.
TEST_F(HintCueTest, StaysAwayWhileAnOverlayIsUpAndOnceTheLevelIsHealed) {
    enum class Blocker { Pause, Advertisement, HeldTime, Healed };
    for (Blocker b : {Blocker::Pause, Blocker::Advertisement, Blocker::HeldTime, Blocker::Healed}) {
        SCOPED_TRACE(static_cast<int>(b));
        play(0);
        seconds(HintCue::kIdleSeconds + 0.3f);
        ASSERT_EQ(step(), Step::Bag);
        AdCover cover;
        cover.show(false);
        if (b == Blocker::Pause) {
            driver->back();
            frames(1);
            ASSERT_TRUE(MPopup::shown());
        } else if (b == Blocker::Advertisement) {
            cover.show(true);
            frames(1);
        } else if (b == Blocker::HeldTime) {
            MApplication::instance().setPause(true);
            frames(1);
        } else {
            // Relies on instrument 0 healing each injury of level 0. The assertion after the loop
            // confirms that the level is complete.
            for (eng::GameObject* d : damages()) {
                if (game()->instrument != tool(0)) takeTool(0);
                strokeOnto(0, d->transform().position());
            }
            ASSERT_EQ(game()->CurrentCountHeal, game()->TotalCountHeal);
        }
        EXPECT_EQ(step(), Step::None) << "gone at once";
        EXPECT_FALSE(anyPartShown());
        // Two full waits are long enough for a cue that had merely restarted its timer to show up.
        seconds(2 * HintCue::kIdleSeconds);
        EXPECT_EQ(step(), Step::None);
        EXPECT_FALSE(anyPartShown());
        // A healed level has nothing to lift, so the return of the cue is not tested for it.
        if (b == Blocker::Healed) continue;
        if (b == Blocker::Pause) driver->back();
        if (b == Blocker::HeldTime) MApplication::instance().setPause(false);
        cover.show(false);
        frames(1);
        ASSERT_FALSE(eng::Overlay::anyUp());
        // Had the wait kept running under the blocker, the cue would be due at once. It must still
        // be absent at idle - 0.5 s and present at idle + 0.5 s.
        seconds(HintCue::kIdleSeconds - 0.5f);
        EXPECT_EQ(step(), Step::None) << "the wait starts when it is gone";
        seconds(1.f);
        EXPECT_EQ(step(), Step::Bag);
    }
}

TEST_F(HintCueTest, DrawsUnderThePopupsAndTakesNoTouch) {
    play(16);
    clearDamages();
    place(0, kForehead, 1);
    takeTool(0);
    seconds(HintCue::kIdleSeconds + 0.3f);
    ASSERT_EQ(step(), Step::Path);
    int parts = 0;
    for (eng::Transform* c : cue()->transform().children()) {
        const eng::GameObject& o = c->gameObject();
        SCOPED_TRACE(o.name());
        // The collider and layer checks cover hidden pictures too, while the faintness check
        // applies only to those switched on.
        EXPECT_EQ(o.getComponent<eng::Collider2D>(), nullptr);
        auto* sr = o.getComponent<eng::SpriteRenderer>();
        ASSERT_NE(sr, nullptr);
        // Compares the layers' ranks, since the IDs themselves need not follow the drawing order.
        EXPECT_LT(eng::sortinglayers::rank(sr->sortingLayerID()),
                  eng::sortinglayers::rank(eng::sortinglayers::idOf("popup")));
        const float a = sr->materialColor.a;
        if (o.activeSelf()) {
            ++parts;
            EXPECT_LE(a, 0.7f) << "faint";
        }
    }
    EXPECT_GE(parts, 2) << "the hand and the dots are on";
    EXPECT_EQ(cue()->gameObject().getComponent<eng::Collider2D>(), nullptr);
}
