/*
 * Implements the transform hierarchy, active state and component attachment of objects. World
 * values are computed from local ones by walking up the parents on each read, so moving a parent
 * needs no update of its children. Active state goes the other way: activeInHierarchy_ is cached
 * and refreshActive() pushes changes down the tree. Waking and delayed calls are passed on to the
 * engine.
 */
#include "platform/core/Object.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"

#include <algorithm>
#include <cmath>

namespace eng {

// ---------------------------------------------------------------- Transform

Transform::Affine Transform::worldMatrix() const {
    // The matrix maps (x, y) to (a*x + c*y + tx, b*x + d*y + ty). A rotation of 90 degrees with
    // scale (2, 1) gives about a 0, b 2, c -1, d 0, so local (1, 0) ends up 2 units above the
    // origin.
    const float r = localRotation_ * kDeg2Rad;
    const float cs = std::cos(r), sn = std::sin(r);
    Affine local{cs * localScale_.x, sn * localScale_.x, -sn * localScale_.y, cs * localScale_.y,
                 localPosition_.x,   localPosition_.y,   localPosition_.z};
    if (!parent_) return local;
    Affine p = parent_->worldMatrix();
    Affine w;
    w.a = p.a * local.a + p.c * local.b;
    w.b = p.b * local.a + p.d * local.b;
    w.c = p.a * local.c + p.c * local.d;
    w.d = p.b * local.c + p.d * local.d;
    w.tx = p.a * local.tx + p.c * local.ty + p.tx;
    w.ty = p.b * local.tx + p.d * local.ty + p.ty;
    // Depth is a plain sum along the chain; rotation and scale do not touch it.
    w.tz = p.tz + local.tz;
    return w;
}

Vec3 Transform::position() const {
    Affine m = worldMatrix();
    return {m.tx, m.ty, m.tz};
}

Vec3 Transform::localToWorld(Vec3 l) const {
    Affine m = worldMatrix();
    return {m.a * l.x + m.c * l.y + m.tx, m.b * l.x + m.d * l.y + m.ty, m.tz + l.z};
}

Vec3 Transform::worldToLocal(Vec3 w) const {
    Affine m = worldMatrix();
    // Inverts the 2x2 part. With a 2, d 4 and b, c 0 the determinant is 8, so an offset of (6, 8)
    // becomes (3, 2). A zero determinant means a scale has flattened the plane and no inverse
    // exists; x and y then come back as 0 instead of a division by zero.
    const float det = m.a * m.d - m.b * m.c;
    if (det == 0) return {0, 0, w.z - m.tz};
    const float x = w.x - m.tx, y = w.y - m.ty;
    return {(m.d * x - m.c * y) / det, (-m.b * x + m.a * y) / det, w.z - m.tz};
}

void Transform::setPosition(Vec3 world) {
    if (!parent_) {
        localPosition_ = world;
        return;
    }
    localPosition_ = parent_->worldToLocal(world);
}

float Transform::rotation() const {
    // Angles add up without wrapping: 350 under a parent at 20 reads 370.
    return parent_ ? parent_->rotation() + localRotation_ : localRotation_;
}

void Transform::setRotation(float worldDegrees) {
    localRotation_ = parent_ ? worldDegrees - parent_->rotation() : worldDegrees;
}

Vec3 Transform::lossyScale() const {
    Vec3 s = localScale_;
    // Multiplies axis by axis and ignores rotation, so under a rotated, unevenly scaled chain the
    // result is only an approximation.
    for (Transform* p = parent_; p; p = p->parent_) {
        s.x *= p->localScale_.x;
        s.y *= p->localScale_.y;
        s.z *= p->localScale_.z;
    }
    return s;
}

bool Transform::isChildOf(const Transform* other) const {
    // The walk starts at this transform itself, so setParent() also refuses to make an object its
    // own parent.
    for (const Transform* p = this; p; p = p->parent_)
        if (p == other) return true;
    return false;
}

void Transform::setParent(Transform* parent, bool worldPositionStays) {
    if (parent == parent_) return;
    if (parent && parent->isChildOf(this)) {
        log::error("Transform: cannot make \"" + owner_.name() + "\" a child of its own descendant");
        return;
    }
    // World values must be read before the link changes; afterwards they would be computed through
    // the new parent.
    const Vec3 wp = position();
    const float wr = rotation();
    const Vec3 ws = lossyScale();
    if (parent_) std::erase(parent_->children_, this);
    parent_ = parent;
    if (parent_) parent_->children_.push_back(this);
    owner_.refreshActive();
    Engine::instance().onReparented(owner_);
    if (worldPositionStays) {
        Vec3 ps = parent_ ? parent_->lossyScale() : Vec3{1, 1, 1};
        // A world scale of 6 under a parent scale of 2 is stored as 3. Where the parent's scale is
        // 0 no local value can restore it, so the world scale is stored as it is.
        auto safeDiv = [](float a, float b) { return b == 0 ? a : a / b; };
        localScale_ = {safeDiv(ws.x, ps.x), safeDiv(ws.y, ps.y), safeDiv(ws.z, ps.z)};
        setRotation(wr);
        setPosition(wp);
    }
}

// ---------------------------------------------------------------- GameObject

namespace {
// Ids count up from 1 and are not reused, so an id kept after its object is freed does not match a
// newer object.
ObjectId g_nextId = 1;
}

GameObject::GameObject(std::string name) : id_(g_nextId++), name_(std::move(name)), transform_(*this) {}

GameObject::~GameObject() = default;

void GameObject::refreshActive() {
    const Transform* p = transform_.parent();
    // Reads the parent's cached flag, so a parent must be updated before its children, as the
    // recursion below does.
    const bool now = active_ && (!p || p->gameObject().activeInHierarchy_);
    // Descendants of an object whose flag did not change keep theirs.
    if (now == activeInHierarchy_) return;
    activeInHierarchy_ = now;
    for (Transform* k : transform_.children())
        k->gameObject().refreshActive();
}

void GameObject::setActive(bool active) {
    if (active_ == active) return;
    active_ = active;
    refreshActive();
    // Below an inactive parent only the object's own flag changes, and nothing wakes here.
    if (active && !isTemplate_ && activeInHierarchy()) Engine::instance().wakeTree(*this);
}

Component* GameObject::attach(std::unique_ptr<Component> c) {
    // The owner is set before the engine hears of the component, because its type lookups reach
    // the object through owner_.
    c->owner_ = this;
    Component* raw = c.get();
    components_.push_back(std::move(c));
    Engine::instance().onAttached(*raw);
    if (awake_ && !isTemplate_ && activeInHierarchy()) Engine::instance().wakeComponent(*raw);
    return raw;
}

bool GameObject::visit(bool includeInactive, const std::function<bool(const GameObject&)>& f) const {
    // Returning true skips this subtree but lets the walk go on to siblings, whereas false from
    // the visitor ends the whole walk. Only the object's own flag is tested, so a walk may start
    // below an inactive ancestor.
    if (!includeInactive && !active_) return true;
    if (!f(*this)) return false;
    // Copy: a visitor may re-parent objects while walking.
    std::vector<Transform*> kids = transform_.children();
    for (Transform* k : kids)
        if (!k->gameObject().visit(includeInactive, f)) return false;
    return true;
}

// ---------------------------------------------------------------- Component

bool Component::isActiveAndEnabled() const {
    return enabled_ && owner_ && owner_->activeInHierarchy();
}

void Component::Invoke(const std::string& method, float delay) {
    Engine::instance().invoke(*this, method, delay);
}
void Component::CancelInvoke(const std::string& method) {
    Engine::instance().cancelInvoke(*this, &method);
}
void Component::CancelInvoke() {
    Engine::instance().cancelInvoke(*this, nullptr);
}
bool Component::IsInvoking(const std::string& method) const {
    return Engine::instance().isInvoking(*this, method);
}

void Component::callMethod(const std::string& method) {
    auto it = methods_.find(method);
    // An unknown name is logged and ignored, so a misspelt delayed call does not stop the frame.
    if (it == methods_.end()) {
        log::error(std::string("No method \"") + method + "\" on " + typeName() + " of \"" + name() + "\"");
        return;
    }
    it->second();
}

} // namespace eng
