#pragma once
// The collider world's inside, shared by its three files: PhysicsWorld.cpp (colliders and their
// shapes), PhysicsContacts.cpp (the step and its sweeps) and PhysicsQueries.cpp (points and rays).
// Only they include it: it brings Box2D, which is private to the physics library.
//
// How contacts are found. Every collider is a sensor fixture on a body of its own, gravity scale 0: a
// listening collider's body is dynamic, a passive one's kinematic. Box2D makes contacts only where one of the
// two bodies is dynamic, so two passive colliders never have one: many resting colliders that overlap each
// other (the damages on a character) cost nothing per pair. step() runs Box2D with a zero time step: the
// broad phase and the sensor overlap tests run, nothing is integrated, so poses stay exactly as written. Only
// bodies that were created, placed, reshaped or re-enabled since the last step are awake during it; the
// others are put to sleep after each step, so that Box2D does not test again the overlap of two colliders of
// which neither changed (a pair of sleeping bodies keeps its touching state).
//
// A discrete overlap test misses a collider that jumps across another in one frame. So before the Box2D step,
// every collider whose shape moved more than kSweepFraction of its smallest extent since the last step is
// swept: the broad phase is asked for fixtures near the swept box of its move (grown by the largest move of
// any other collider this frame, so that a candidate's own path is covered), and for each candidate the exact
// overlap of the two shapes along their relative move, both at their new rotation and size, is computed in
// closed form (Sweep.cpp). A pair that met during the move, was not touching before the step and is not
// touching after it, gets one begin event of its own. Pairs that end up touching are left to Box2D, which
// reports them once. A slower move leaves out only slivers beside its path, narrower than a quarter of the
// mover's extent; the sweep costs one broad-phase query per fast collider per frame, so most frames pay
// nothing for it. Collider creation, re-enabling and teleport() are placements, not moves, and are not swept.

#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Sweep.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_set>
#include <utility>
#include <vector>

namespace eng {

namespace physics_detail {

constexpr std::uint64_t kNever = std::numeric_limits<std::uint64_t>::max();
// Shapes never shrink below this half extent, so that a zero scale still yields a valid Box2D shape.
constexpr float kMinHalfExtent = 1.0e-4f;
// A 2D ray direction shorter than this is no direction (the camera's rays along the depth axis carry noise).
constexpr float kMinRayDirection = 1.0e-6f;
constexpr float kPointQueryHalf = 1.0e-5f;

inline b2Vec2 toB2(Vec2 v) {
    return {v.x, v.y};
}
inline Vec2 fromB2(b2Vec2 v) {
    return {v.x, v.y};
}
inline bool finite(float f) {
    return std::isfinite(f);
}
inline bool finite(Vec2 v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}
inline Vec2 absV(Vec2 v) {
    return {std::abs(v.x), std::abs(v.y)};
}

inline std::uint64_t pairKey(std::uint32_t a, std::uint32_t b) {
    if (a > b) std::swap(a, b);
    return (std::uint64_t(a) << 32) | b;
}

inline bool bodiesTouching(const b2Body* a, const b2Body* b) {
    for (const b2ContactEdge* ce = a->GetContactList(); ce; ce = ce->next)
        if (ce->other == b && ce->contact->IsTouching()) return true;
    return false;
}

template <class F> struct QueryCallback final : b2QueryCallback {
    explicit QueryCallback(F f) : fn(std::move(f)) {}
    bool ReportFixture(b2Fixture* fixture) override { return fn(fixture); }
    F fn;
};

template <class F> struct RayCallback final : b2RayCastCallback {
    explicit RayCallback(F f) : fn(std::move(f)) {}
    float ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal,
                        float fraction) override {
        return fn(fixture, point, normal, fraction);
    }
    F fn;
};

inline std::uint32_t slotOf(b2Fixture* f) {
    return static_cast<std::uint32_t>(f->GetUserData().pointer);
}

} // namespace physics_detail

struct PhysicsWorld::Impl {
    // A collider's shape in body space: centre, half extents of a box, radius of a circle.
    struct Built {
        Vec2 center;
        Vec2 half;
        float radius = 0;
        bool operator==(const Built&) const = default;
    };

    struct Slot {
        b2Body* body = nullptr; // null while the slot is free
        b2Fixture* fixture = nullptr;
        std::uint32_t generation = 1;
        ColliderShape kind = ColliderShape::Box;
        Vec2 size;
        float radius = 0;
        Vec2 offset;
        Vec2 scale{1, 1};
        bool enabled = true;
        bool listening = true;
        std::uint64_t userData = 0;
        std::uint64_t serial = 0;     // creation order, for stable result order
        std::uint64_t appearedAt = 0; // frame of creation or of the last re-enable
        std::uint64_t movedAt = physics_detail::kNever;
        Vec2 startCenter; // world centre of the shape at the last step, valid while movedAt == frame
        Built built;      // the shape as it is in the fixture
    };

    struct Listener final : b2ContactListener {
        // Only recorded here; events are made after the step, never from inside Box2D.
        void BeginContact(b2Contact* c) override {
            begun.emplace_back(physics_detail::slotOf(c->GetFixtureA()),
                               physics_detail::slotOf(c->GetFixtureB()));
        }
        std::vector<std::pair<std::uint32_t, std::uint32_t>> begun;
    };

    // Declared before the world, so that the world goes first.
    Listener listener;
    b2World world{b2Vec2(0.f, 0.f)};
    std::vector<Slot> slots;
    std::vector<std::uint32_t> freeSlots;
    std::size_t live = 0;
    std::uint64_t nextSerial = 1;
    std::uint64_t frame = 0; // number of steps run
    std::vector<ColliderId> moved;
    std::vector<std::uint32_t> awake; // slots whose body is awake for the next step
    std::vector<ContactBegin> events;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> swept;
    std::unordered_set<std::uint64_t> sweptKeys;
    std::vector<std::uint32_t> scratch;

    Impl() {
        world.SetContactListener(&listener);
        world.SetAllowSleeping(false);
        world.SetContinuousPhysics(false);
    }

    Slot* get(ColliderId id) {
        if (!id || id.index >= slots.size()) return nullptr;
        Slot& s = slots[id.index];
        return s.body && s.generation == id.generation ? &s : nullptr;
    }
    const Slot* get(ColliderId id) const { return const_cast<Impl*>(this)->get(id); }

    ColliderRef ref(std::uint32_t index) const {
        return {{index, slots[index].generation}, slots[index].userData};
    }

    // Body-space shape for the collider's local values under the given scale.
    static Built target(const Slot& s, Vec2 scale);

    // Rebuilds the fixture's shape in place when it differs from the wanted one. In place rather than a new
    // fixture: a new fixture would end and restart the collider's contacts, i.e. report a fresh begin.
    bool rebuildShape(Slot& s);

    Vec2 worldCenter(const Slot& s) const {
        return physics_detail::fromB2(b2Mul(s.body->GetTransform(), physics_detail::toB2(s.built.center)));
    }

    // Remembers where the shape was at the last step, before the first change of this frame.
    void noteMove(Slot& s, ColliderId id) {
        if (s.movedAt == frame) return;
        s.movedAt = frame;
        s.startCenter = worldCenter(s);
        moved.push_back(id);
    }

    // Re-syncs the broad phase after a shape change or places the body; flags new contacts for the next step.
    void place(Slot& s, b2Vec2 position, float angle) {
        s.body->SetTransform(position, angle);
        wake(s);
    }

    // Awake for the next step only (see the opening of this file).
    void wake(Slot& s) {
        if (s.body->IsAwake()) return;
        s.body->SetAwake(true);
        awake.push_back(static_cast<std::uint32_t>(&s - slots.data()));
    }

    ColliderId create(ColliderShape kind, Vec2 size, float radius, Vec2 offset, std::uint64_t userData);
    bool setPose(ColliderId id, Vec2 position, float angleDeg, Vec2 scale, bool jump);

    bool reshape(Slot& s) {
        if (rebuildShape(s)) place(s, s.body->GetPosition(), s.body->GetAngle());
        return true;
    }

    sweep::Shape sweepShape(const Slot& s) const;

    float smallestExtent(const Slot& s) const {
        return s.kind == ColliderShape::Circle ? 2.f * s.built.radius
                                               : 2.f * std::min(s.built.half.x, s.built.half.y);
    }

    bool presentAtStart(const Slot& s) const { return s.enabled && s.appearedAt < frame; }

    void findSweptPairs();

    void addEvent(std::uint32_t a, std::uint32_t b) {
        if (slots[a].serial > slots[b].serial) std::swap(a, b);
        events.push_back({ref(a), ref(b)});
    }

    const std::vector<ContactBegin>& step();
    std::vector<std::uint32_t> pointHits(Vec2 point) const;
    std::vector<RayHit> rayHits(Vec2 origin, Vec2 direction, float maxDistance) const;
};

} // namespace eng
