/*
 * Mirrors collider components into the physics world and turns its contacts and query hits back
 * into components. Each shape carries its component's address as user data, so the shape must be
 * gone before the component's memory is. Once a frame the host syncs the colliders, steps the
 * world and delivers the contacts that began. The ray and overlap queries sync first, while
 * topmostAtScreen relies on its caller to have done so.
 */
#include "platform/scene/Physics.h"

#include "platform/core/Camera.h"
#include "platform/core/Engine.h"
#include "platform/scene/Overlay.h"
#include "platform/scene/Renderers.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {
// The physics of the engine that is running now (none outside of a runtime).
PhysicsHost* host() {
    return Engine::instance().system<PhysicsHost>();
}

Collider2D* fromUserData(std::uint64_t ud) {
    return reinterpret_cast<Collider2D*>(static_cast<std::uintptr_t>(ud));
}
std::uint64_t toUserData(Collider2D* c) {
    return static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(c));
}

bool participates(const Collider2D& c) {
    return c.enabled() && c.gameObject().activeInHierarchy() && !c.gameObject().isDestroyed();
}

bool listens(const GameObject& o) {
    for (const auto& comp : o.components())
        if (comp->listensForContacts()) return true;
    return false;
}
} // namespace

Collider2D::~Collider2D() {
    releaseHandle();
}

// Clearing both fields makes a second call do nothing. That matters because the component's
// destruction, the host's destructor and the collider's own destructor can all arrive here for one
// collider.
void Collider2D::releaseHandle() {
    if (handle_ && world_) world_->destroy(handle_);
    handle_ = {};
    world_ = nullptr;
}

void Collider2D::reflect(Reflector& r) {
    r.field("offset", offset);
}

void BoxCollider2D::reflect(Reflector& r) {
    Collider2D::reflect(r);
    r.field("size", size);
}

void CircleCollider2D::reflect(Reflector& r) {
    Collider2D::reflect(r);
    r.field("radius", radius);
}

namespace {
// A fresh shape has no earlier place to move from, so it is teleported; otherwise its first pose
// would count as a stroke from where it was created.
void pose(PhysicsWorld& w, ColliderId id, const Transform& t, bool fresh) {
    Vec3 p = t.position();
    Vec3 s = t.lossyScale();
    if (fresh)
        w.teleport(id, p.xy(), t.rotation(), {s.x, s.y});
    else
        w.setPose(id, p.xy(), t.rotation(), {s.x, s.y});
}
} // namespace

void Collider2D::jump() {
    if (handle_ && world_ && world_->alive(handle_)) pose(*world_, handle_, transform(), true);
}

// Makes the shape if there is none or the world no longer knows it, then brings it in line with
// the fields. Measure, offset, listening and enabled state are set only where they differ; the
// pose is passed on every time. A disabled collider keeps its shape, switched off.
void Collider2D::sync(PhysicsWorld& w) {
    bool fresh = false;
    if (!handle_ || !w.alive(handle_)) {
        handle_ = createShape(w, toUserData(this));
        world_ = &w;
        fresh = true;
    }
    syncShape(w);
    if (w.offset(handle_) != offset) w.setOffset(handle_, offset);
    if (const bool l = listens(gameObject()); w.listening(handle_) != l) w.setListening(handle_, l);
    bool on = participates(*this);
    if (w.enabled(handle_) != on) w.setEnabled(handle_, on);
    pose(w, handle_, transform(), fresh);
}

ColliderId BoxCollider2D::createShape(PhysicsWorld& w, std::uint64_t userData) {
    return w.createBox(size, offset, userData);
}

void BoxCollider2D::syncShape(PhysicsWorld& w) {
    if (w.size(handle_) != size) w.setSize(handle_, size);
}

ColliderId CircleCollider2D::createShape(PhysicsWorld& w, std::uint64_t userData) {
    return w.createCircle(radius, offset, userData);
}

void CircleCollider2D::syncShape(PhysicsWorld& w) {
    // Compares with the magnitude, so a field of -0.5 matches a stored 0.5 instead of being set
    // again at every sync.
    if (w.radius(handle_) != std::abs(radius)) w.setRadius(handle_, radius);
}

PhysicsHost::PhysicsHost() = default;
PhysicsHost::~PhysicsHost() {
    // Colliders may outlive the host inside a dying engine: they must not touch the world.
    for (Collider2D* c : Engine::instance().findObjectsOfType<Collider2D>(true))
        c->releaseHandle();
}

void PhysicsHost::onComponentDestroyed(Component& c) {
    if (auto* col = dynamic_cast<Collider2D*>(&c)) col->releaseHandle();
}

// Colliders on inactive objects have to be visited too, since sync is what switches their shapes
// off.
void PhysicsHost::syncAll() {
    for (Collider2D* c : Engine::instance().findObjectsOfType<Collider2D>(true))
        c->sync(world_);
}

// Syncing comes before the step so that contacts reflect where this frame's Update left the
// objects. The contacts are held in a local list, so handlers may change the world while it is
// walked.
void PhysicsHost::afterUpdate() {
    syncAll();
    const std::vector<ContactBegin> begins = world_.step();
    for (const ContactBegin& cb : begins) {
        // A handler may disable or destroy colliders met later in the list.
        if (!world_.alive(cb.a.id) || !world_.alive(cb.b.id)) continue;
        if (!world_.enabled(cb.a.id) || !world_.enabled(cb.b.id)) continue;
        // The addresses may be used only after the checks above: a released collider takes its
        // shape out of the world, so a live shape means its component is still there.
        Collider2D* a = fromUserData(cb.a.userData);
        Collider2D* b = fromUserData(cb.b.userData);
        auto deliver = [](Collider2D* self, Collider2D* other) {
            GameObject& o = self->gameObject();
            // Walks by index and reads the size again each time, because a handler may add
            // components and so invalidate an iterator.
            for (size_t i = 0; i < o.components().size(); ++i) {
                Component* comp = o.components()[i].get();
                if (comp->enabled() && !o.isDestroyed()) comp->OnTriggerEnter2D(*other);
            }
        };
        deliver(a, b);
        // The handlers on the first object may have removed either collider, so both are checked
        // again before the second delivery.
        if (world_.alive(cb.b.id) && world_.alive(cb.a.id)) deliver(b, a);
    }
}

namespace {
// Drawing key of a collider's object: its own renderer, or that of its nearest parent.
struct DrawKey {
    int layer = -1, order = 0;
    float z = 0;
};
// Layer and order come from the nearest renderer going up from the object, but the depth is the
// object's own. With no renderer on the way up the layer is -1.
DrawKey keyOf(const GameObject& o) {
    for (const Transform* t = &o.transform(); t; t = t->parent())
        if (auto* r = t->gameObject().getComponent<RenderComponent>())
            return {sortinglayers::rank(r->sortingLayerID()), r->sortingOrder, o.transform().position().z};
    return {-1, 0, o.transform().position().z};
}
} // namespace

namespace physics2d {

std::vector<Collider2D*> raycastAll(Vec2 origin, Vec2 direction, float distance) {
    std::vector<Collider2D*> out;
    PhysicsHost* ph = host();
    if (!ph) return out;
    ph->syncAll();
    for (const RayHit& h : ph->world().queryRay(origin, direction, distance))
        out.push_back(fromUserData(h.collider.userData));
    return out;
}

// Gives the hit that the world's ray query lists first, or null.
Collider2D* raycast(Vec2 origin, Vec2 direction, float distance) {
    auto all = raycastAll(origin, direction, distance);
    return all.empty() ? nullptr : all.front();
}

std::vector<Collider2D*> overlapPointAll(Vec2 p) {
    std::vector<Collider2D*> out;
    PhysicsHost* ph = host();
    if (!ph) return out;
    ph->syncAll();
    for (const ColliderRef& r : ph->world().queryPoint(p))
        out.push_back(fromUserData(r.userData));
    return out;
}

// Compares layer, then order, then depth, where the smaller z wins: layer 2 order 0 beats layer 1
// order 9, and at equal layer and order z -1 beats z 0. Returns null without a main camera or a
// running host.
Collider2D* topmostAtScreen(Vec2 screen, const Transform* within) {
    Camera* cam = Camera::main();
    PhysicsHost* ph = host();
    if (!cam || !ph) return nullptr;
    Vec3 w = cam->screenToWorldPoint({screen.x, screen.y, 0});
    Collider2D* best = nullptr;
    DrawKey bestKey;
    for (const ColliderRef& r : ph->world().queryPoint(w.xy())) {
        Collider2D* c = fromUserData(r.userData);
        if (within && !c->transform().isChildOf(within)) continue;
        DrawKey k = keyOf(c->gameObject());
        // Later hits are newer colliders: ">=" lets the newest win among equals.
        if (!best || k.layer > bestKey.layer || (k.layer == bestKey.layer && k.order > bestKey.order) ||
            (k.layer == bestKey.layer && k.order == bestKey.order && k.z <= bestKey.z)) {
            best = c;
            bestKey = k;
        }
    }
    return best;
}

} // namespace physics2d
} // namespace eng
