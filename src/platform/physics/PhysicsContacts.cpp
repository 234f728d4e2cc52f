// The step: Box2D's overlap tests, and the sweeps of the colliders that moved fast (see
// PhysicsImpl.h).
#include "platform/physics/PhysicsImpl.h"

#include "platform/core/Log.h"

#include <algorithm>

namespace eng {
using namespace physics_detail;

// Gives the shape at its present pose. Only a box needs the rotation; a circle is the same at any
// angle.
sweep::Shape PhysicsWorld::Impl::sweepShape(const Slot& s) const {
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

void PhysicsWorld::Impl::findSweptPairs() {
    float maxMove = 0.f;
    for (ColliderId id : moved)
        if (const Slot* s = get(id); s && s->enabled)
            maxMove = std::max(maxMove, (worldCenter(*s) - s->startCenter).length());

    for (ColliderId id : moved) {
        Slot* s = get(id);
        if (!s || !presentAtStart(*s)) continue;
        const Vec2 end = worldCenter(*s);
        const Vec2 delta = end - s->startCenter;
        // A collider last placed by teleport() drops out here: its start centre was reset to the
        // new one, so delta is zero.
        if (delta.length() <= kSweepFraction * smallestExtent(*s)) continue;

        b2AABB box;
        s->fixture->GetShape()->ComputeAABB(&box, s->body->GetTransform(), 0);
        const b2Vec2 grow(maxMove, maxMove);
        b2AABB query;
        // Subtracting delta takes the box back to its start. An x range of 9 to 11 after a move of
        // 10 began at -1 to 1; the union is -1 to 11, and a maxMove of 10 widens it to -11 to 21.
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
            // Two fast colliders find each other from both sides; the key ignores order, so the
            // pair is tested once.
            if (!sweptKeys.insert(pairKey(id.index, j)).second) continue;
            if (bodiesTouching(s->body, o.body)) continue; // already touching: no new begin
            const sweep::Shape other = sweepShape(o);
            const Vec2 otherStart = o.movedAt == frame ? o.startCenter : other.center;
            // Relative move, with the other collider held at its new place.
            sweep::Shape moving = mine;
            // With the mover going from 0 to 10 and the other from 6 to 4, the mover is set at 4 +
            // (0 - 6) = -2 and travels 10 - (4 - 6) = 12, which ends at its real place, 10.
            moving.center = other.center + (s->startCenter - otherStart);
            const Vec2 rel = delta - (other.center - otherStart);
            if (sweep::touchesAlong(moving, rel, other)) swept.emplace_back(id.index, j);
        }
    }
}

// The sweep must run before world.Step, while contacts still hold the previous step's touching
// state. The returned list is refilled by the next call.
const std::vector<ContactBegin>& PhysicsWorld::Impl::step() {
    events.clear();
    listener.begun.clear();
    swept.clear();
    sweptKeys.clear();
    findSweptPairs();
    world.Step(0.f, 1, 1);
    // A collider may have been destroyed after it was woken, which leaves its slot without a body.
    for (std::uint32_t i : awake)
        if (slots[i].body) slots[i].body->SetAwake(false);
    awake.clear();
    for (auto [a, b] : listener.begun)
        addEvent(a, b);
    for (auto [a, b] : swept)
        if (!bodiesTouching(slots[a].body, slots[b].body)) addEvent(a, b);
    moved.clear();
    // From here no movedAt equals frame, so the next change of a collider records a new start
    // centre.
    ++frame;
    return events;
}

// Reads the contacts Box2D already holds, so a pose written since the last step does not show yet.
// A stale id gives false, and so do two passive colliders.
bool PhysicsWorld::touching(ColliderId a, ColliderId b) const {
    const Impl::Slot* sa = impl_->get(a);
    const Impl::Slot* sb = impl_->get(b);
    return sa && sb && sa != sb && bodiesTouching(sa->body, sb->body);
}

const std::vector<ContactBegin>& PhysicsWorld::step() {
    return impl_->step();
}

} // namespace eng
