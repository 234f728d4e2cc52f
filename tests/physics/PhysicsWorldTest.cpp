/*
 * Checks how PhysicsWorld reports contacts and answers queries, through its public calls alone and
 * without a running game. A test creates colliders, gives them poses, and calls step(), which
 * returns the contacts that began in that step; touching() tells whether a pair overlaps now. A
 * pose written before a step counts as a move from the pose of the step before, so tests of
 * movement first step once to fix the starting places. The distances are chosen close to the sum
 * of the sizes, so a small change of shape or margin can turn a result. Tables of cases feed the
 * parameterised fixtures, which all share the base fixture's world and pair counter.
 */
#include "platform/physics/PhysicsWorld.h"

#include "platform/core/Log.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using eng::ColliderId;
using eng::ContactBegin;
using eng::PhysicsWorld;
using eng::Vec2;

namespace {

// Unscaled pose. The scale is an argument of every setPose, so tests that are not about scaling
// pass this.
constexpr Vec2 kOne{1, 1};

// Names a parameterised case after its own name field, so a failure shows the case and not an
// index. GoogleTest accepts only letters, digits and underscores here, and the names within one
// suite must differ.
struct ByName {
    template <class P> std::string operator()(const ::testing::TestParamInfo<P>& p) const {
        return p.param.name;
    }
};

// Counts the begins of one pair in either order, because the event lists the older collider first
// whichever one moved. It returns a count and not a flag, so that a contact reported twice in one
// step fails the test.
int countPair(const std::vector<ContactBegin>& events, ColliderId a, ColliderId b) {
    int n = 0;
    for (const ContactBegin& e : events)
        if ((e.a.id == a && e.b.id == b) || (e.a.id == b && e.b.id == a)) ++n;
    return n;
}

// GoogleTest builds a new fixture object for each test, so each starts with an empty world and no
// handle or contact carries over.
class Physics : public ::testing::Test {
  protected:
    // The echo switch belongs to the logger and not to the fixture, so TearDown turns it on again
    // for the tests that run afterwards in the same process.
    void SetUp() override { eng::log::setEcho(false); }
    void TearDown() override { eng::log::setEcho(true); }

    // Moves the collider, steps, and returns how many begins the pair got.
    int moveAndStep(ColliderId mover, Vec2 pos, ColliderId other, float angle = 0.f, Vec2 scale = kOne) {
        world.setPose(mover, pos, angle, scale);
        // Begins of other pairs in the same step are dropped here; a test that cares about them
        // must read the event list itself.
        return countPair(world.step(), mover, other);
    }

    PhysicsWorld world;
};

// One step of the mover: where it is put, how many begins that step must report, and whether the
// pair overlaps afterwards. The last two differ while a contact lasts: touching stays true and
// begins is 0.
struct Frame {
    Vec2 pos;
    int begins;
    bool touching;
};

// A mover and its path. The box is 0.4 wide and the circle has radius 0.2, so both reach 0.2 along
// the x axis and can share one list of frames.
struct EnterCase {
    const char* name;
    bool boxMover;
    std::vector<Frame> frames;
};

class EnterLeave : public Physics, public ::testing::WithParamInterface<EnterCase> {};

// The target has radius 0.5 and the mover reaches 0.2, so on the x axis they meet below a distance
// of 0.7. That is why 0.65 begins a contact, 0.75 ends it, and 0.65 again begins a new one.
TEST_P(EnterLeave, BeginsOncePerEntry) {
    const EnterCase& c = GetParam();
    const ColliderId target = world.createCircle(0.5f, {}, 7);
    const ColliderId mover =
        c.boxMover ? world.createBox({0.4f, 0.4f}, {}, 9) : world.createCircle(0.2f, {}, 9);
    // Both colliders start at the origin. Parking the mover at 3 and stepping once leaves the pair
    // apart, so the first frame of the list is a true entry.
    world.setPose(mover, {3, 0}, 0, kOne);
    world.step();
    for (std::size_t i = 0; i < c.frames.size(); ++i) {
        const Frame& f = c.frames[i];
        EXPECT_EQ(moveAndStep(mover, f.pos, target), f.begins) << "frame " << i;
        EXPECT_EQ(world.touching(mover, target), f.touching) << "frame " << i;
    }
}

// Entering by a slow step and by a jump (swept, but ending inside: still a single begin).
const std::vector<Frame> kEnterStayLeaveReenter = {
    {{0.6f, 0}, 1, true}, {{0.6f, 0}, 0, true},  {{0.5f, 0.1f}, 0, true}, {{3, 0}, 0, false},
    {{3, 0}, 0, false},   {{0.65f, 0}, 1, true}, {{0.75f, 0}, 0, false},  {{0.65f, 0}, 1, true},
};

INSTANTIATE_TEST_SUITE_P(Movers, EnterLeave,
                         ::testing::Values(EnterCase{"circle", false, kEnterStayLeaveReenter},
                                           EnterCase{"box", true, kEnterStayLeaveReenter}),
                         ByName{});

TEST_F(Physics, BeginCarriesBothHandlesOlderFirst) {
    const ColliderId older = world.createCircle(0.5f, {}, 11);
    const ColliderId newer = world.createBox({1, 1}, {}, 22);
    world.setPose(newer, {5, 0}, 0, kOne);
    world.step();
    // The newer collider is the one that moves, which shows that a and b are ordered by creation
    // and not by who caused the contact.
    world.setPose(newer, {0.2f, 0}, 0, kOne);
    const auto& events = world.step();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].a.id, older);
    EXPECT_EQ(events[0].a.userData, 11u);
    EXPECT_EQ(events[0].b.id, newer);
    EXPECT_EQ(events[0].b.userData, 22u);
}

TEST_F(Physics, IdleCollidersStillMeetAfterManySteps) {
    // Unchanged bodies sleep through the steps: a pose written to one must wake it.
    const ColliderId target = world.createCircle(0.5f);
    const ColliderId mover = world.createCircle(0.2f);
    world.setPose(mover, {3, 0}, 0, kOne);
    for (int i = 0; i < 200; ++i)
        world.step();
    // The target at rest never gets a pose of its own, so the mover's single write must be enough
    // for the pair to be found. Its end distance of 0.5 is within the reach of 0.7.
    EXPECT_EQ(moveAndStep(mover, {0.5f, 0}, target), 1);
}

TEST_F(Physics, DisabledColliderHasNoContactsUntilReenabled) {
    const ColliderId target = world.createCircle(0.5f);
    const ColliderId mover = world.createCircle(0.2f);
    world.setPose(mover, {3, 0}, 0, kOne);
    world.step();

    world.setEnabled(target, false);
    // The mover's poses are still taken while the target is off. It ends at 0.2, inside the
    // target, which the next part relies on.
    EXPECT_EQ(moveAndStep(mover, {0.3f, 0}, target), 0);
    EXPECT_EQ(moveAndStep(mover, {0.2f, 0}, target), 0);
    EXPECT_FALSE(world.touching(mover, target));

    world.setEnabled(target, true);
    // Nothing has moved since the last step, so enabling alone must bring the begin. The second
    // step reports nothing, as the contact is then an old one.
    EXPECT_EQ(countPair(world.step(), mover, target), 1);
    EXPECT_EQ(countPair(world.step(), mover, target), 0);

    // Disabling ends the contact at once; enabling again is a new begin.
    world.setEnabled(mover, false);
    // Asked before any step: touching() must already be false when setEnabled returns, not one
    // step later.
    EXPECT_FALSE(world.touching(mover, target));
    EXPECT_EQ(countPair(world.step(), mover, target), 0);
    world.setEnabled(mover, true);
    EXPECT_EQ(countPair(world.step(), mover, target), 1);
}

// Passive colliders (the damages) touch listening ones (the instrument) but never each other: not
// when created overlapping, not when one moves or jumps across the other, and not after sleeping.
TEST_F(Physics, PassiveCollidersTouchOnlyListeningOnes) {
    const ColliderId a = world.createCircle(0.5f);
    const ColliderId b = world.createCircle(0.5f);
    const ColliderId tool = world.createCircle(0.2f);
    world.setPose(tool, {3, 0}, 0, kOne);
    // Colliders listen by default, as the tool shows below. A pair is left out only when both are
    // passive, so a and b are both switched.
    EXPECT_TRUE(world.setListening(a, false));
    EXPECT_TRUE(world.setListening(b, false));
    EXPECT_FALSE(world.listening(a));
    EXPECT_TRUE(world.listening(tool));
    EXPECT_EQ(countPair(world.step(), a, b), 0) << "created overlapping";
    EXPECT_FALSE(world.touching(a, b));
    EXPECT_EQ(moveAndStep(b, {0.3f, 0}, a), 0) << "moved within";
    EXPECT_EQ(moveAndStep(b, {5, 0}, a), 0);
    EXPECT_EQ(moveAndStep(b, {-5, 0}, a), 0) << "swept across";

    // A passive collider that moves onto a resting listening one begins a contact.
    for (int i = 0; i < 5; ++i)
        world.step();
    // The jump from -5 to 3.2 passes over a and ends 0.2 from the tool. Only the pair with the
    // tool counts, since a and b are both passive.
    EXPECT_EQ(moveAndStep(b, {3.2f, 0}, tool), 1);
    EXPECT_TRUE(world.touching(b, tool));
    EXPECT_EQ(moveAndStep(tool, {0.2f, 0}, a), 1);
    // The tool starts this move inside a, so leaving is no entry and gives no begin, although the
    // path runs through a.
    EXPECT_EQ(moveAndStep(tool, {-3, 0}, a), 0);
    EXPECT_EQ(moveAndStep(tool, {3, 0}, a), 1) << "swept across";

    // Listening again makes the resting overlap a contact at the next step.
    world.setPose(b, {0.3f, 0}, 0, kOne);
    // This step settles b inside a while both are still passive. The begin that follows can then
    // come only from the change of listening, not from the move.
    world.step();
    EXPECT_TRUE(world.setListening(b, true));
    EXPECT_EQ(countPair(world.step(), a, b), 1);
    // A default-made handle names no collider, so the call reports false instead of changing
    // anything.
    EXPECT_FALSE(world.setListening(ColliderId{}, true));
}

TEST_F(Physics, DisabledColliderIsNotSweptAcross) {
    const ColliderId target = world.createCircle(0.3f);
    const ColliderId mover = world.createCircle(0.1f);
    world.setPose(mover, {-3, 0}, 0, kOne);
    world.step();
    world.setEnabled(target, false);
    // The path runs straight through the target, so an enabled one would have given a begin.
    EXPECT_EQ(moveAndStep(mover, {3, 0}, target), 0);
    // Re-enabled during the frame of the jump: it was not there when the move began.
    world.setEnabled(target, true);
    EXPECT_EQ(moveAndStep(mover, {-3, 0}, target), 0);
}

TEST_F(Physics, SmallCircleJumpingAcrossACircleBeginsExactlyOnce) {
    const ColliderId target = world.createCircle(0.3f);
    const ColliderId probe = world.createCircle(0.1f);
    world.setPose(probe, {-3, 0}, 0, kOne);
    world.step();
    // Start and end are both clear of the target, whose reach with the probe is 0.3 + 0.1 = 0.4.
    // Only the sweep between the two poses can find this contact, and it is over when the step
    // returns, so touching() is false.
    EXPECT_EQ(moveAndStep(probe, {3, 0}, target), 1);
    EXPECT_FALSE(world.touching(probe, target));
    // Writing the same pose again is a move of no length. It must not repeat the sweep of the step
    // before.
    EXPECT_EQ(moveAndStep(probe, {3, 0}, target), 0);
    EXPECT_EQ(moveAndStep(probe, {-3, 0}, target), 1);
}

// Two colliders that both may move within one step. What counts is the probe's path relative to
// the other: if both shift by the same amount, that path has no length and nothing is crossed.
struct Jump {
    const char* name;
    Vec2 from, to;           // the probe, circle of radius 0.1
    Vec2 otherFrom, otherTo; // the other collider's own move in the same frame
    bool otherIsBox;         // a 45° rod (1.6 × 0.1) instead of a circle of radius 0.3
    int begins;
};

class Jumps : public Physics, public ::testing::WithParamInterface<Jump> {};

TEST_P(Jumps, SweptContactsMatchTheRelativeMove) {
    const Jump& j = GetParam();
    const ColliderId other = j.otherIsBox ? world.createBox({1.6f, 0.1f}) : world.createCircle(0.3f);
    const ColliderId probe = world.createCircle(0.1f);
    world.setPose(other, j.otherFrom, j.otherIsBox ? 45.f : 0.f, kOne);
    world.setPose(probe, j.from, 0, kOne);
    // Fixes the from poses as the start of the sweep. Without this step the colliders would be new
    // in the measured one, and the placement of a new collider is not swept.
    world.step();
    // Both end poses are written before the one step, so the world must combine the two moves and
    // not sweep the probe against a resting target.
    world.setPose(other, j.otherTo, j.otherIsBox ? 45.f : 0.f, kOne);
    world.setPose(probe, j.to, 0, kOne);
    EXPECT_EQ(countPair(world.step(), probe, other), j.begins);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Jumps,
    ::testing::Values(
        Jump{"across", {-3, 0}, {3, 0}, {}, {}, false, 1},
        Jump{"diagonal_across", {-3, -3}, {3, 3}, {}, {}, false, 1},
        Jump{"beside", {-3, 0.45f}, {3, 0.45f}, {}, {}, false, 0},
        Jump{"into", {-3, 0}, {0.2f, 0}, {}, {}, false, 1},
        Jump{"out_from_inside", {0, 0}, {3, 0}, {}, {}, false, 0},
        Jump{"head_on_both_moving", {-3, 0}, {3, 0}, {3, 0}, {-3, 0}, false, 1},
        // Same speed, same lane: the probe passes where the other was, never where it is.
        Jump{"chasing_never_meets", {-3, 0}, {1, 0}, {-1, 0}, {3, 0}, false, 0},
        Jump{"other_jumps_over_resting_probe", {0, 0.2f}, {0, 0.2f}, {-3, 0}, {3, 0}, false, 1},
        Jump{"across_rotated_rod", {-3, 0.3f}, {3, 0.3f}, {}, {}, true, 1},
        // Diagonal paths past the rod's end: both cross its bounding box, only one meets the rod.
        Jump{"clips_rotated_rod_end", {-2, 3.2f}, {3.2f, -2}, {}, {}, true, 1},
        Jump{"passes_rotated_rod_end", {-2, 3.31f}, {3.31f, -2}, {}, {}, true, 0}),
    ByName{});

TEST_F(Physics, JumpAcrossSeveralCollidersBeginsWithEach) {
    const ColliderId probe = world.createCircle(0.1f);
    std::vector<ColliderId> row;
    for (int i = 0; i < 4; ++i) {
        row.push_back(world.createBox({0.2f, 0.2f}));
        world.setPose(row.back(), {float(i), 0}, 0, kOne);
    }
    const ColliderId offPath = world.createCircle(0.2f);
    world.setPose(offPath, {1.5f, 2}, 0, kOne);
    world.setPose(probe, {-2, 0}, 0, kOne);
    world.step();
    world.setPose(probe, {6, 0}, 0, kOne);
    const auto& events = world.step();
    for (ColliderId c : row)
        EXPECT_EQ(countPair(events, probe, c), 1);
    EXPECT_EQ(countPair(events, probe, offPath), 0);
    // The pair counts above would not notice a begin between other colliders. The boxes are 0.2
    // wide and 1 apart, so they never touch each other, and the total must equal the row.
    EXPECT_EQ(events.size(), row.size());
}

TEST_F(Physics, TeleportAndNewCollidersAreNotSwept) {
    const ColliderId target = world.createCircle(0.3f);
    const ColliderId probe = world.createCircle(0.1f);
    world.setPose(probe, {-3, 0}, 0, kOne);
    world.step();
    // The same jump by setPose would begin a contact, as the target lies midway. teleport()
    // changes the place without a path.
    world.teleport(probe, {3, 0}, 0, kOne);
    EXPECT_EQ(countPair(world.step(), probe, target), 0);

    // Created at the origin and placed in the same frame: its placement is not a move across the target.
    world.setPose(target, {1.5f, 0}, 0, kOne);
    // Settles the target at 1.5, between the origin and the place of the new collider, so that a
    // sweep from the origin to 3 would cross it.
    world.step();
    const ColliderId fresh = world.createCircle(0.1f);
    world.setPose(fresh, {3, 0}, 0, kOne);
    EXPECT_EQ(countPair(world.step(), fresh, target), 0);
}

// The probe's near edge is at 1.2 - 0.1 = 1.1. The unscaled target reaches 0.5, and a scale of 3
// along the right axis takes it to 1.5.
struct ScaleCase {
    const char* name;
    bool boxTarget; // box 1 × 1 or circle of radius 0.5, at the origin
    Vec2 scale;
    bool touches; // probe: circle of radius 0.1 at (1.2, 0)
};

class Scaling : public Physics, public ::testing::WithParamInterface<ScaleCase> {};

TEST_P(Scaling, ShapeFollowsWorldScale) {
    const ScaleCase& c = GetParam();
    const ColliderId target = c.boxTarget ? world.createBox({1, 1}) : world.createCircle(0.5f);
    const ColliderId probe = world.createCircle(0.1f);
    world.setPose(probe, {1.2f, 0}, 0, kOne);
    EXPECT_EQ(countPair(world.step(), probe, target), 0);
    world.setPose(target, {}, 0, c.scale);
    // Neither centre has moved; growth of the target alone must begin the contact.
    EXPECT_EQ(countPair(world.step(), probe, target), c.touches ? 1 : 0);
    EXPECT_EQ(world.touching(probe, target), c.touches);
    world.setPose(target, {}, 0, kOne);
    world.step();
    EXPECT_FALSE(world.touching(probe, target));
}

// A box scales each axis by itself, so making it tall leaves its reach in x at 0.5 and misses. A
// circle stays round and takes the larger factor, so {1, 3} gives radius 1.5 and touches. The sign
// of a scale does not shrink a shape: -3 reaches as far as 3. A scale of zero must give no
// contact.
INSTANTIATE_TEST_SUITE_P(Cases, Scaling,
                         ::testing::Values(ScaleCase{"box_wide", true, {3, 1}, true},
                                           ScaleCase{"box_tall", true, {1, 3}, false},
                                           ScaleCase{"box_mirrored", true, {-3, 1}, true},
                                           ScaleCase{"box_zero", true, {0, 0}, false},
                                           ScaleCase{"circle_uses_largest_axis", false, {1, 3}, true},
                                           ScaleCase{"circle_mirrored", false, {-3, 0.5f}, true},
                                           ScaleCase{"circle_shrunk", false, {0.5f, 0.5f}, false}),
                         ByName{});

TEST_F(Physics, ResizingWhileTouchingGivesNoNewBegin) {
    const ColliderId target = world.createBox({1, 1});
    const ColliderId probe = world.createCircle(0.1f);
    world.setPose(probe, {0.4f, 0}, 0, kOne);
    EXPECT_EQ(countPair(world.step(), probe, target), 1);
    // The half width grows from 0.5 to 1, and with setSize below to 1.5 × 2 / 2 = 1.5. The probe
    // at 0.4 is inside throughout, so the contact carries on without a second begin.
    world.setPose(target, {}, 0, {2, 2});
    EXPECT_EQ(countPair(world.step(), probe, target), 0);
    world.setSize(target, {1.5f, 1.5f});
    EXPECT_EQ(countPair(world.step(), probe, target), 0);
    EXPECT_TRUE(world.touching(probe, target));

    // Shrinking the probe's radius below the gap ends the contact; growing it back begins again.
    world.setPose(target, {}, 0, kOne);
    world.setSize(target, {1, 1});
    world.setPose(probe, {0.6f, 0}, 0, kOne);
    // The box's edge is at 0.5. With radius 0.05 the probe at 0.6 begins at 0.55 and is clear;
    // with 0.2 it begins at 0.4 and overlaps.
    world.setRadius(probe, 0.05f);
    world.step();
    EXPECT_FALSE(world.touching(probe, target));
    world.setRadius(probe, 0.2f);
    EXPECT_EQ(countPair(world.step(), probe, target), 1);
    // Each setter belongs to one kind of shape: a size for a circle or a radius for a box is
    // refused with false.
    EXPECT_FALSE(world.setSize(probe, {1, 1}));
    EXPECT_FALSE(world.setRadius(target, 1));
}

// A pose for the offset box and a point to look up; the angle is in degrees.
struct OffsetCase {
    const char* name;
    float angle;
    Vec2 scale;
    Vec2 point;
    bool inside;
};

class BoxOffset : public Physics, public ::testing::WithParamInterface<OffsetCase> {};

TEST_P(BoxOffset, OffsetFollowsRotationAndScale) {
    // Box 1 × 0.5 offset by (2, 0) from its object at (1, 1).
    const OffsetCase& c = GetParam();
    const ColliderId box = world.createBox({1, 0.5f}, {2, 0});
    world.setPose(box, {1, 1}, c.angle, c.scale);
    // No step comes between the pose and the query, so a query must already see the newest pose.
    EXPECT_EQ(world.queryPoint(c.point).size(), c.inside ? 1u : 0u);
}

// The offset is scaled, then turned, then added to the object's place. Scale {2, 1} puts the
// centre at 1 + 2 × 2 = 5 and the half width at 1, so x 5.9 is inside. A turn of 90° puts the
// centre at (1, 3) and the long side upright, from y 2.5 to 3.5, so 3.4 is inside.
INSTANTIATE_TEST_SUITE_P(Cases, BoxOffset,
                         ::testing::Values(OffsetCase{"at_offset", 0, kOne, {3, 1}, true},
                                           OffsetCase{"not_at_origin", 0, kOne, {1, 1}, false},
                                           OffsetCase{"short_side", 0, kOne, {3, 1.3f}, false},
                                           OffsetCase{"rotated_offset", 90, kOne, {1, 3}, true},
                                           OffsetCase{"rotated_box_is_tall", 90, kOne, {1, 3.4f}, true},
                                           OffsetCase{"rotated_leaves_old_place", 90, kOne, {3, 1}, false},
                                           OffsetCase{"scaled_offset", 0, {2, 1}, {5, 1}, true},
                                           OffsetCase{"scaled_box_grows", 0, {2, 1}, {5.9f, 1}, true},
                                           OffsetCase{"mirrored_offset", 0, {-1, 1}, {-1, 1}, true}),
                         ByName{});

TEST_F(Physics, OffsetBoxBeginsWhereItsShapeIs) {
    const ColliderId box = world.createBox({1, 1}, {2, 0});
    const ColliderId probe = world.createCircle(0.1f);
    world.setPose(probe, {0.3f, 0}, 0, kOne);
    // The box covers x 1.5 to 2.5. The probe at 0.3 would touch it if contacts were measured from
    // the object's origin and not from the offset shape.
    EXPECT_EQ(countPair(world.step(), probe, box), 0);
    EXPECT_EQ(moveAndStep(probe, {2, 0.3f}, box), 1);
    // Moving the offset away from the probe ends the contact.
    world.setOffset(box, {-2, 0});
    world.step();
    EXPECT_FALSE(world.touching(probe, box));
}

// A row of colliders along the x axis with gaps between them: big ends at 2, near spans 2.5 to
// 3.5, far begins at 5.5. The user data 1 to 4 follows the order of creation, which the point
// queries must keep.
class Queries : public Physics {
  protected:
    void SetUp() override {
        // The base SetUp is hidden by this override and must be called by hand, or the log echo
        // stays on.
        Physics::SetUp();
        big = world.createCircle(2.f, {}, 1);    // covers the origin
        near = world.createBox({1, 1}, {}, 2);   // x 2.5 .. 3.5
        far = world.createBox({1, 4}, {}, 3);    // x 5.5 .. 6.5
        hidden = world.createCircle(1.f, {}, 4); // covers the origin, disabled
        world.setPose(near, {3, 0}, 0, kOne);
        world.setPose(far, {6, 0}, 0, kOne);
        world.setEnabled(hidden, false);
        world.step();
    }
    ColliderId big, near, far, hidden;
};

TEST_F(Queries, PointQueryReturnsEnabledCollidersInCreationOrder) {
    world.setPose(far, {0, 0}, 0, kOne); // now also over the origin
    world.step();
    auto hits = world.queryPoint({0, 0});
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].id, big);
    EXPECT_EQ(hits[0].userData, 1u);
    EXPECT_EQ(hits[1].id, far);
    // The first-hit queries return an empty result when nothing is there, so it is asserted before
    // it is read.
    ASSERT_TRUE(world.queryPointFirst({0, 0}));
    EXPECT_EQ(world.queryPointFirst({0, 0})->id, big);
    EXPECT_TRUE(world.queryPoint({0, 9}).empty());
    EXPECT_FALSE(world.queryPointFirst({0, 9}));

    world.setEnabled(hidden, true);
    hits = world.queryPoint({0, 0});
    ASSERT_EQ(hits.size(), 3u);
    // hidden comes last because it was created last, not because it was enabled last.
    EXPECT_EQ(hits[2].id, hidden);
}

TEST_F(Queries, RayHitsNearestFirstAndStopsAtItsLength) {
    auto hits = world.queryRay({0, 0}, {2, 0}, 100); // direction need not be unit length
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_EQ(hits[0].collider.id, big); // starts inside: distance 0
    EXPECT_EQ(hits[0].distance, 0.f);
    EXPECT_EQ(hits[1].collider.id, near);
    // The direction has length 2, yet the distance is in world units: 2.5 to the near side of the
    // box, not 1.25. The normal points back towards the start of the ray.
    EXPECT_NEAR(hits[1].distance, 2.5f, 1e-3f);
    EXPECT_NEAR(hits[1].point.x, 2.5f, 1e-3f);
    EXPECT_NEAR(hits[1].normal.x, -1.f, 1e-3f);
    EXPECT_EQ(hits[2].collider.id, far);
    EXPECT_NEAR(hits[2].distance, 5.5f, 1e-3f);

    // A length of 4 takes in big at 0 and near at 2.5, but not far at 5.5.
    EXPECT_EQ(world.queryRay({0, 0}, {1, 0}, 4).size(), 2u);
    EXPECT_EQ(world.queryRay({0, 0}, {-1, 0}, 100).size(), 1u);
    EXPECT_EQ(world.queryRay({0, 0}, {1, 0}, std::numeric_limits<float>::infinity()).size(), 3u);

    // The ray falls by 0.5 for each unit of x. Over near it is still above y 3, and it passes big
    // at a distance of about 4.5; it reaches y 2, the top of far, at x = 6.
    const auto first = world.queryRayFirst({0, 5}, {1, -0.5f}, 100); // from above, down into the boxes
    ASSERT_TRUE(first);
    EXPECT_EQ(first->collider.id, far);
    EXPECT_FALSE(world.queryRayFirst({0, 5}, {0, 1}, 100));
}

// A ray without length or direction has no path to follow, so it returns what lies under its
// origin, with distance 0 and the origin itself as the hit point. The infinite length matters
// here, since infinity times a zero direction is not a number. The point at 4.5 lies in the gap
// between near and far and finds nothing.
TEST_F(Queries, ZeroDirectionRayIsAPointQuery) {
    struct Case {
        Vec2 origin, direction;
        float distance;
        std::vector<ColliderId> expected;
    };
    const std::vector<Case> cases = {
        {{0, 0}, {0, 0}, 100, {big}},
        {{3, 0}, {0, 0}, std::numeric_limits<float>::infinity(), {near}},
        {{3, 0}, {1e-8f, -1e-8f}, 100, {near}}, // camera rays carry a little noise
        {{3, 0}, {1, 0}, 0, {near}},
        {{4.5f, 0}, {0, 0}, 100, {}},
    };
    for (const Case& c : cases) {
        const auto hits = world.queryRay(c.origin, c.direction, c.distance);
        ASSERT_EQ(hits.size(), c.expected.size()) << c.origin.x;
        for (std::size_t i = 0; i < hits.size(); ++i) {
            EXPECT_EQ(hits[i].collider.id, c.expected[i]);
            EXPECT_EQ(hits[i].distance, 0.f);
            EXPECT_EQ(hits[i].point, c.origin);
        }
    }
}

TEST_F(Queries, DisabledCollidersAreNeverReturned) {
    // No step follows, so the queries must respect the switch at once.
    world.setEnabled(near, false);
    for (const auto& h : world.queryRay({0, 0}, {1, 0}, 100))
        EXPECT_NE(h.collider.id, near);
    EXPECT_TRUE(world.queryPoint({3, 0}).empty());
    // The ray starts at 2.1, just outside big. It would meet near at 2.5, so far as the first hit
    // shows that near was passed over.
    EXPECT_EQ(world.queryRayFirst({2.1f, 0}, {1, 0}, 100)->collider.id, far);
}

TEST_F(Physics, DestroyAfterContactsBeganLeavesNothingBehind) {
    const ColliderId a = world.createCircle(0.5f, {}, 1);
    const ColliderId b = world.createCircle(0.5f, {}, 2);
    const ColliderId c = world.createBox({1, 1}, {}, 3);
    // All three lie over the origin, which makes the three pairs ab, ac and bc.
    EXPECT_EQ(world.step().size(), 3u);

    // Destroyed in the middle of walking the events, after being moved in this frame.
    const auto& events = world.step();
    EXPECT_TRUE(events.empty());
    // The pose is written just before the destruction, so a move is still waiting when the
    // collider goes. The next step must not sweep or report it.
    world.setPose(b, {4, 0}, 0, kOne);
    EXPECT_TRUE(world.destroy(b));
    EXPECT_FALSE(world.alive(b));
    EXPECT_FALSE(world.destroy(b));
    EXPECT_FALSE(world.touching(a, b));
    EXPECT_TRUE(world.step().empty());

    // The freed slot is reused under a new generation; the old handle stays dead.
    const ColliderId d = world.createCircle(0.5f, {}, 4);
    // The index alone does not identify a collider. An old handle to a reused slot must compare
    // unequal and be refused, or its owner would move a stranger.
    EXPECT_EQ(d.index, b.index);
    EXPECT_NE(d, b);
    EXPECT_FALSE(world.setPose(b, {0, 0}, 0, kOne));
    EXPECT_EQ(world.userData(b), 0u);
    const auto& after = world.step();
    // The new collider starts at the origin and meets a and c. Their own contact has lasted since
    // the first step and is not reported again.
    EXPECT_EQ(after.size(), 2u);
    for (const ContactBegin& e : after) {
        EXPECT_NE(e.a.id, b);
        EXPECT_NE(e.b.id, b);
    }

    // Destroying everything that touches, then stepping and querying.
    world.destroy(a);
    world.destroy(c);
    world.destroy(d);
    EXPECT_EQ(world.colliderCount(), 0u);
    EXPECT_TRUE(world.step().empty());
    EXPECT_TRUE(world.queryPoint({0, 0}).empty());
}

TEST_F(Physics, DestroyWhileWalkingTheEventList) {
    const ColliderId hub = world.createCircle(1.f);
    std::vector<ColliderId> spokes;
    for (int i = 0; i < 5; ++i) {
        spokes.push_back(world.createCircle(0.1f, {}, std::uint64_t(i)));
        // The spokes sit at -0.8, -0.4, 0, 0.4 and 0.8 with radius 0.1, so they are 0.2 apart at
        // the edges and only the hub touches them.
        world.setPose(spokes.back(), {-0.8f + 0.4f * float(i), 0}, 0, kOne); // inside the hub, apart
    }
    const auto& events = world.step();
    ASSERT_EQ(countPair(events, hub, spokes[0]), 1);
    int handled = 0;
    for (const ContactBegin& e : events) {
        // Destroying a collider leaves its events in the list being walked, so a handler must ask
        // whether both sides are alive before it uses them. The first event removes the hub, and
        // the other four, which all name it, are skipped.
        if (!world.alive(e.a.id) || !world.alive(e.b.id)) continue;
        ++handled;
        world.destroy(hub);
    }
    EXPECT_EQ(handled, 1);
    EXPECT_TRUE(world.step().empty());
}

TEST_F(Physics, RejectsNonFiniteInput) {
    const ColliderId target = world.createCircle(0.5f);
    const ColliderId probe = world.createCircle(0.1f);
    world.setPose(probe, {3, 0}, 0, kOne);
    world.step();
    // Begins after the valid setup, so it counts the errors of the refused calls alone: two poses,
    // one radius and one ray, one error each.
    eng::log::Capture capture;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(world.setPose(probe, {nan, 0}, 0, kOne));
    EXPECT_FALSE(world.setPose(probe, {0, 0}, 0, {1, nan}));
    EXPECT_FALSE(world.createCircle(nan));
    EXPECT_TRUE(world.queryRay({nan, 0}, {1, 0}, 10).empty());
    EXPECT_EQ(capture.count(eng::LogLevel::Error), 4);
    // The second refused pose had a valid position on top of the target and a bad scale. No begin
    // here, and the probe still found at 3, show that a refused pose is dropped whole and the last
    // good one stays.
    EXPECT_EQ(countPair(world.step(), probe, target), 0);
    EXPECT_EQ(world.queryPoint({3, 0}).size(), 1u);
}

} // namespace
