#include "platform/physics/PhysicsWorld.h"

#include "platform/core/Log.h"
#include "platform/physics/Sweep.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_set>
#include <utility>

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

namespace eng {

namespace {

constexpr std::uint64_t kNever = std::numeric_limits<std::uint64_t>::max();
// Shapes never shrink below this half extent, so that a zero scale still yields a valid Box2D shape.
constexpr float kMinHalfExtent = 1.0e-4f;
// A 2D ray direction shorter than this is no direction (the camera's rays along the depth axis carry noise).
constexpr float kMinRayDirection = 1.0e-6f;
constexpr float kPointQueryHalf = 1.0e-5f;

b2Vec2 toB2(Vec2 v) {
    return {v.x, v.y};
}
Vec2 fromB2(b2Vec2 v) {
    return {v.x, v.y};
}
bool finite(float f) {
    return std::isfinite(f);
}
bool finite(Vec2 v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}
Vec2 absV(Vec2 v) {
    return {std::abs(v.x), std::abs(v.y)};
}

std::uint64_t pairKey(std::uint32_t a, std::uint32_t b) {
    if (a > b) std::swap(a, b);
    return (std::uint64_t(a) << 32) | b;
}

bool bodiesTouching(const b2Body* a, const b2Body* b) {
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

std::uint32_t slotOf(b2Fixture* f) {
    return static_cast<std::uint32_t>(f->GetUserData().pointer);
}

} // namespace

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
        std::uint64_t movedAt = kNever;
        Vec2 startCenter; // world centre of the shape at the last step, valid while movedAt == frame
        Built built;      // the shape as it is in the fixture
    };

    struct Listener final : b2ContactListener {
        // Only recorded here; events are made after the step, never from inside Box2D.
        void BeginContact(b2Contact* c) override {
            begun.emplace_back(slotOf(c->GetFixtureA()), slotOf(c->GetFixtureB()));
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
    static Built target(const Slot& s, Vec2 scale) {
        Built b;
        b.center = {s.offset.x * scale.x, s.offset.y * scale.y};
        if (s.kind == ColliderShape::Box) {
            b.half = {std::max(kMinHalfExtent, std::abs(s.size.x * scale.x) * 0.5f),
                      std::max(kMinHalfExtent, std::abs(s.size.y * scale.y) * 0.5f)};
        } else {
            const float k = std::max(std::abs(scale.x), std::abs(scale.y));
            b.radius = std::max(kMinHalfExtent, s.radius * k);
        }
        return b;
    }

    // Rebuilds the fixture's shape in place when it differs from the wanted one. In place rather than a new
    // fixture: a new fixture would end and restart the collider's contacts, i.e. report a fresh begin.
    bool rebuildShape(Slot& s) {
        const Built b = target(s, s.scale);
        if (b == s.built) return false;
        s.built = b;
        if (s.kind == ColliderShape::Box) {
            auto* poly = static_cast<b2PolygonShape*>(s.fixture->GetShape());
            poly->SetAsBox(b.half.x, b.half.y, toB2(b.center), 0.f);
        } else {
            auto* circle = static_cast<b2CircleShape*>(s.fixture->GetShape());
            circle->m_p = toB2(b.center);
            circle->m_radius = b.radius;
        }
        return true;
    }

    Vec2 worldCenter(const Slot& s) const {
        return fromB2(b2Mul(s.body->GetTransform(), toB2(s.built.center)));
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

    // Awake for the next step only (see the top of the file).
    void wake(Slot& s) {
        if (s.body->IsAwake()) return;
        s.body->SetAwake(true);
        awake.push_back(static_cast<std::uint32_t>(&s - slots.data()));
    }

    ColliderId create(ColliderShape kind, Vec2 size, float radius, Vec2 offset, std::uint64_t userData) {
        if (!finite(size) || !finite(radius) || !finite(offset)) {
            log::error("physics: collider with a non-finite size, radius or offset not created");
            return {};
        }
        std::uint32_t index;
        if (!freeSlots.empty()) {
            index = freeSlots.back();
            freeSlots.pop_back();
        } else {
            index = static_cast<std::uint32_t>(slots.size());
            slots.emplace_back();
        }
        Slot& s = slots[index];
        const std::uint32_t generation = s.generation;
        s = Slot{};
        s.generation = generation;
        s.kind = kind;
        s.size = absV(size);
        s.radius = std::abs(radius);
        s.offset = offset;
        s.userData = userData;
        s.serial = nextSerial++;
        s.appearedAt = frame;
        s.built = target(s, s.scale);

        b2BodyDef bd;
        bd.type = b2_dynamicBody;
        bd.gravityScale = 0.f;
        bd.allowSleep = false;
        bd.fixedRotation = true;
        bd.awake = true;
        s.body = world.CreateBody(&bd);

        b2FixtureDef fd;
        fd.isSensor = true;
        fd.density = 0.f; // keeps Box2D from computing mass from (possibly tiny) shapes
        fd.userData.pointer = index;
        b2PolygonShape poly;
        b2CircleShape circle;
        if (kind == ColliderShape::Box) {
            poly.SetAsBox(s.built.half.x, s.built.half.y, toB2(s.built.center), 0.f);
            poly.m_radius = 0.f; // no skin: overlap, point and ray tests all see the exact box
            fd.shape = &poly;
        } else {
            circle.m_p = toB2(s.built.center);
            circle.m_radius = s.built.radius;
            fd.shape = &circle;
        }
        s.fixture = s.body->CreateFixture(&fd);
        awake.push_back(index);
        ++live;
        return {index, generation};
    }

    bool setPose(ColliderId id, Vec2 position, float angleDeg, Vec2 scale, bool jump) {
        Slot* s = get(id);
        if (!s) return false;
        if (!finite(position) || !finite(angleDeg) || !finite(scale)) {
            log::error("physics: non-finite pose ignored");
            return false;
        }
        const b2Vec2 p = toB2(position);
        const float angle = angleDeg * kDeg2Rad;
        const bool newShape = !(target(*s, scale) == s->built);
        // The scene writes every pose every frame; an unchanged one must cost nothing.
        if (!newShape && p == s->body->GetPosition() && angle == s->body->GetAngle()) {
            s->scale = scale;
            return true;
        }
        noteMove(*s, id);
        s->scale = scale;
        rebuildShape(*s);
        place(*s, p, angle);
        if (jump) s->startCenter = worldCenter(*s);
        return true;
    }

    bool reshape(Slot& s) {
        if (rebuildShape(s)) place(s, s.body->GetPosition(), s.body->GetAngle());
        return true;
    }

    sweep::Shape sweepShape(const Slot& s) const {
        sweep::Shape out;
        out.center = worldCenter(s);
        if (s.kind == ColliderShape::Circle) {
            out.kind = sweep::Shape::Kind::Circle;
            out.radius = s.built.radius;
        } else {
            out.kind = sweep::Shape::Kind::Box;
            out.halfExtents = s.built.half;
            const b2Rot& q = s.body->GetTransform().q;
            out.cosA = q.c;
            out.sinA = q.s;
        }
        return out;
    }

    float smallestExtent(const Slot& s) const {
        return s.kind == ColliderShape::Circle ? 2.f * s.built.radius
                                               : 2.f * std::min(s.built.half.x, s.built.half.y);
    }

    bool presentAtStart(const Slot& s) const { return s.enabled && s.appearedAt < frame; }

    void findSweptPairs() {
        float maxMove = 0.f;
        for (ColliderId id : moved)
            if (const Slot* s = get(id); s && s->enabled)
                maxMove = std::max(maxMove, (worldCenter(*s) - s->startCenter).length());

        for (ColliderId id : moved) {
            Slot* s = get(id);
            if (!s || !presentAtStart(*s)) continue;
            const Vec2 end = worldCenter(*s);
            const Vec2 delta = end - s->startCenter;
            if (delta.length() <= kSweepFraction * smallestExtent(*s)) continue;

            b2AABB box;
            s->fixture->GetShape()->ComputeAABB(&box, s->body->GetTransform(), 0);
            const b2Vec2 grow(maxMove, maxMove);
            b2AABB query;
            query.lowerBound = b2Min(box.lowerBound, box.lowerBound - toB2(delta)) - grow;
            query.upperBound = b2Max(box.upperBound, box.upperBound - toB2(delta)) + grow;
            scratch.clear();
            QueryCallback collect([this](b2Fixture* f) {
                scratch.push_back(slotOf(f));
                return true;
            });
            world.QueryAABB(&collect, query);

            const sweep::Shape mine = sweepShape(*s);
            for (std::uint32_t j : scratch) {
                if (j == id.index) continue;
                const Slot& o = slots[j];
                if (!o.body || !presentAtStart(o)) continue;
                if (!s->listening && !o.listening) continue;
                if (!sweptKeys.insert(pairKey(id.index, j)).second) continue;
                if (bodiesTouching(s->body, o.body)) continue; // already touching: no new begin
                const sweep::Shape other = sweepShape(o);
                const Vec2 otherStart = o.movedAt == frame ? o.startCenter : other.center;
                // Relative move, with the other collider held at its new place.
                sweep::Shape moving = mine;
                moving.center = other.center + (s->startCenter - otherStart);
                const Vec2 rel = delta - (other.center - otherStart);
                if (sweep::touchesAlong(moving, rel, other)) swept.emplace_back(id.index, j);
            }
        }
    }

    void addEvent(std::uint32_t a, std::uint32_t b) {
        if (slots[a].serial > slots[b].serial) std::swap(a, b);
        events.push_back({ref(a), ref(b)});
    }

    const std::vector<ContactBegin>& step() {
        events.clear();
        listener.begun.clear();
        swept.clear();
        sweptKeys.clear();
        findSweptPairs();
        world.Step(0.f, 1, 1);
        for (std::uint32_t i : awake)
            if (slots[i].body) slots[i].body->SetAwake(false);
        awake.clear();
        for (auto [a, b] : listener.begun)
            addEvent(a, b);
        for (auto [a, b] : swept)
            if (!bodiesTouching(slots[a].body, slots[b].body)) addEvent(a, b);
        moved.clear();
        ++frame;
        return events;
    }

    std::vector<std::uint32_t> pointHits(Vec2 point) const {
        std::vector<std::uint32_t> hits;
        if (!finite(point)) return hits;
        const b2Vec2 p = toB2(point);
        b2AABB box;
        box.lowerBound = p - b2Vec2(kPointQueryHalf, kPointQueryHalf);
        box.upperBound = p + b2Vec2(kPointQueryHalf, kPointQueryHalf);
        QueryCallback collect([&](b2Fixture* f) {
            const std::uint32_t j = slotOf(f);
            if (slots[j].enabled && f->TestPoint(p)) hits.push_back(j);
            return true;
        });
        world.QueryAABB(&collect, box);
        std::sort(hits.begin(), hits.end(),
                  [this](std::uint32_t a, std::uint32_t b) { return slots[a].serial < slots[b].serial; });
        return hits;
    }

    std::vector<RayHit> rayHits(Vec2 origin, Vec2 direction, float maxDistance) const {
        std::vector<RayHit> hits;
        if (!finite(origin) || !finite(direction) || std::isnan(maxDistance)) {
            log::error("physics: ray query with a non-finite origin, direction or distance");
            return hits;
        }
        const std::vector<std::uint32_t> inside = pointHits(origin);
        for (std::uint32_t j : inside)
            hits.push_back({ref(j), origin, {}, 0.f});
        const float len = direction.length();
        if (len < kMinRayDirection || !(maxDistance > 0.f)) return hits;

        const float reach = std::min(maxDistance, kMaxRayDistance);
        const Vec2 unit = direction * (1.f / len);
        const std::size_t insideCount = hits.size();
        RayCallback collect([&](b2Fixture* f, const b2Vec2& point, const b2Vec2& normal, float fraction) {
            const std::uint32_t j = slotOf(f);
            if (!slots[j].enabled || std::find(inside.begin(), inside.end(), j) != inside.end()) return 1.f;
            hits.push_back({ref(j), fromB2(point), fromB2(normal), fraction * reach});
            return 1.f; // keep the full length: every hit is wanted
        });
        world.RayCast(&collect, toB2(origin), toB2(origin + unit * reach));
        std::sort(hits.begin() + static_cast<std::ptrdiff_t>(insideCount), hits.end(),
                  [this](const RayHit& a, const RayHit& b) {
                      if (a.distance != b.distance) return a.distance < b.distance;
                      return slots[a.collider.id.index].serial < slots[b.collider.id.index].serial;
                  });
        return hits;
    }
};

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}
PhysicsWorld::~PhysicsWorld() = default;
PhysicsWorld::PhysicsWorld(PhysicsWorld&&) noexcept = default;
PhysicsWorld& PhysicsWorld::operator=(PhysicsWorld&&) noexcept = default;

ColliderId PhysicsWorld::createBox(Vec2 size, Vec2 offset, std::uint64_t userData) {
    return impl_->create(ColliderShape::Box, size, 0.f, offset, userData);
}

ColliderId PhysicsWorld::createCircle(float radius, Vec2 offset, std::uint64_t userData) {
    return impl_->create(ColliderShape::Circle, {}, radius, offset, userData);
}

bool PhysicsWorld::destroy(ColliderId id) {
    Impl::Slot* s = impl_->get(id);
    if (!s) return false;
    // Box2D ends the body's contacts here (EndContact only; nothing is recorded for it).
    impl_->world.DestroyBody(s->body);
    s->body = nullptr;
    s->fixture = nullptr;
    if (++s->generation == 0) s->generation = 1;
    impl_->freeSlots.push_back(id.index);
    --impl_->live;
    return true;
}

bool PhysicsWorld::setListening(ColliderId id, bool listening) {
    Impl::Slot* s = impl_->get(id);
    if (!s) return false;
    if (s->listening == listening) return true;
    s->listening = listening;
    // A new body type ends the body's contacts; those still overlapping begin again at the next step
    // (with a listening partner only).
    s->body->SetType(listening ? b2_dynamicBody : b2_kinematicBody);
    s->body->SetAwake(false);
    // Placing it where it is makes the world look for its new contacts at the next step.
    impl_->place(*s, s->body->GetPosition(), s->body->GetAngle());
    return true;
}

bool PhysicsWorld::listening(ColliderId id) const {
    const Impl::Slot* s = impl_->get(id);
    return s && s->listening;
}

bool PhysicsWorld::alive(ColliderId id) const {
    return impl_->get(id) != nullptr;
}
std::size_t PhysicsWorld::colliderCount() const {
    return impl_->live;
}

bool PhysicsWorld::setPose(ColliderId id, Vec2 position, float angleDeg, Vec2 scale) {
    return impl_->setPose(id, position, angleDeg, scale, false);
}

bool PhysicsWorld::teleport(ColliderId id, Vec2 position, float angleDeg, Vec2 scale) {
    return impl_->setPose(id, position, angleDeg, scale, true);
}

bool PhysicsWorld::setSize(ColliderId id, Vec2 size) {
    Impl::Slot* s = impl_->get(id);
    if (!s || s->kind != ColliderShape::Box || !finite(size)) return false;
    s->size = absV(size);
    return impl_->reshape(*s);
}

bool PhysicsWorld::setRadius(ColliderId id, float radius) {
    Impl::Slot* s = impl_->get(id);
    if (!s || s->kind != ColliderShape::Circle || !finite(radius)) return false;
    s->radius = std::abs(radius);
    return impl_->reshape(*s);
}

bool PhysicsWorld::setOffset(ColliderId id, Vec2 offset) {
    Impl::Slot* s = impl_->get(id);
    if (!s || !finite(offset)) return false;
    impl_->noteMove(*s, id);
    s->offset = offset;
    return impl_->reshape(*s);
}

bool PhysicsWorld::setEnabled(ColliderId id, bool enabled) {
    Impl::Slot* s = impl_->get(id);
    if (!s) return false;
    if (s->enabled == enabled) return true;
    s->enabled = enabled;
    // Disabling ends the contacts inside this call; re-enabled colliders begin afresh at the next step, and
    // the move since the last step is not swept (the collider was not there).
    s->body->SetEnabled(enabled);
    if (enabled) {
        s->appearedAt = impl_->frame;
        impl_->wake(*s);
    }
    return true;
}

bool PhysicsWorld::setUserData(ColliderId id, std::uint64_t userData) {
    Impl::Slot* s = impl_->get(id);
    if (!s) return false;
    s->userData = userData;
    return true;
}

std::optional<ColliderShape> PhysicsWorld::shape(ColliderId id) const {
    const Impl::Slot* s = impl_->get(id);
    if (!s) return std::nullopt;
    return s->kind;
}

bool PhysicsWorld::enabled(ColliderId id) const {
    const Impl::Slot* s = impl_->get(id);
    return s && s->enabled;
}

std::uint64_t PhysicsWorld::userData(ColliderId id) const {
    const Impl::Slot* s = impl_->get(id);
    return s ? s->userData : 0;
}

Vec2 PhysicsWorld::size(ColliderId id) const {
    const Impl::Slot* s = impl_->get(id);
    return s && s->kind == ColliderShape::Box ? s->size : Vec2{};
}

float PhysicsWorld::radius(ColliderId id) const {
    const Impl::Slot* s = impl_->get(id);
    return s && s->kind == ColliderShape::Circle ? s->radius : 0.f;
}

Vec2 PhysicsWorld::offset(ColliderId id) const {
    const Impl::Slot* s = impl_->get(id);
    return s ? s->offset : Vec2{};
}

bool PhysicsWorld::touching(ColliderId a, ColliderId b) const {
    const Impl::Slot* sa = impl_->get(a);
    const Impl::Slot* sb = impl_->get(b);
    return sa && sb && sa != sb && bodiesTouching(sa->body, sb->body);
}

const std::vector<ContactBegin>& PhysicsWorld::step() {
    return impl_->step();
}

std::vector<ColliderRef> PhysicsWorld::queryPoint(Vec2 point) const {
    std::vector<ColliderRef> out;
    for (std::uint32_t j : impl_->pointHits(point))
        out.push_back(impl_->ref(j));
    return out;
}

std::optional<ColliderRef> PhysicsWorld::queryPointFirst(Vec2 point) const {
    const std::vector<std::uint32_t> hits = impl_->pointHits(point);
    if (hits.empty()) return std::nullopt;
    return impl_->ref(hits.front());
}

std::vector<RayHit> PhysicsWorld::queryRay(Vec2 origin, Vec2 direction, float maxDistance) const {
    return impl_->rayHits(origin, direction, maxDistance);
}

std::optional<RayHit> PhysicsWorld::queryRayFirst(Vec2 origin, Vec2 direction, float maxDistance) const {
    std::vector<RayHit> hits = impl_->rayHits(origin, direction, maxDistance);
    if (hits.empty()) return std::nullopt;
    return hits.front();
}

} // namespace eng
