#include "platform/physics/PhysicsImpl.h"

#include "platform/core/Log.h"

#include <algorithm>

namespace eng {
using namespace physics_detail;

PhysicsWorld::Impl::Built PhysicsWorld::Impl::target(const Slot& s, Vec2 scale) {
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
bool PhysicsWorld::Impl::rebuildShape(Slot& s) {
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

ColliderId PhysicsWorld::Impl::create(ColliderShape kind, Vec2 size, float radius, Vec2 offset,
                                      std::uint64_t userData) {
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

bool PhysicsWorld::Impl::setPose(ColliderId id, Vec2 position, float angleDeg, Vec2 scale, bool jump) {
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

} // namespace eng
