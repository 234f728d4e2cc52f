/*
 * Runs two separate input paths on one sprite: Update polls the frame's touches and hit-tests each
 * through the main camera, while the OnMouse handlers carry the onDown and onClick callbacks.
 * Start sizes the box collider once, so a later change of the sprite's measures does not reach it.
 * The touch hooks here do no more than log; subclasses override them to react.
 */
#include "input/MultiTouch.h"

#include "platform/core/Camera.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/scene/Physics.h"

MultiTouch::MultiTouch() {
    aligment = NONE;
}

void MultiTouch::reflect(eng::Reflector& r) {
    MUIComponent::reflect(r);
}

eng::BoxCollider2D* MultiTouch::boxCollider() const {
    return gameObject().getComponent<eng::BoxCollider2D>();
}

void MultiTouch::Start() {
    eng::BoxCollider2D* bc = boxCollider();
    if (!bc) {
        eng::log::error("MultiTouch " + name() + ": no box collider");
        return;
    }
    // Measures are world units; the collider's size is in the object's own units.
    const eng::Vec3 ws = transform().lossyScale();
    // Dividing by the world scale cancels the scaling of the object: a width of 3 at scale 1.5
    // gives a size of 2. A zero scale gives size 0 instead of a division by zero.
    bc->size = {ws.x != 0 ? width() / ws.x : 0, ws.y != 0 ? height() / ws.y : 0};
}

void MultiTouch::Update() {
    eng::Input& in = eng::engine().input();
    if (in.touchCount() == 0) return;
    const eng::Camera* cam = eng::Camera::main();
    if (!cam) return;
    // Each touch is tested where it is now, whatever its phase, so a finger that slides off to an
    // empty spot before lifting brings no OnTouchEnded.
    for (const eng::Touch& t : in.touches()) {
        const eng::Ray ray = cam->screenPointToRay({t.position.x, t.position.y, 0});
        eng::Collider2D* hit = eng::physics2d::raycast(ray.origin.xy(), ray.direction.xy());
        if (!hit || hit->gameObject().name() != name()) continue;
        switch (t.phase) {
        case eng::TouchPhase::Began:
            OnTouchBegan();
            break;
        case eng::TouchPhase::Canceled:
            OnTouchCanceled();
            break;
        case eng::TouchPhase::Ended:
            OnTouchEnded();
            break;
        case eng::TouchPhase::Moved:
            OnTouchMoved();
            break;
        case eng::TouchPhase::Stationary:
            break;
        }
    }
}

void MultiTouch::OnTouchBegan() {}

void MultiTouch::OnTouchMoved() {
    eng::log::info("moved");
}

void MultiTouch::OnTouchEnded() {
    eng::log::info("end");
}

void MultiTouch::OnTouchCanceled() {
    eng::log::info("canceled");
}

void MultiTouch::OnMouseDown() {
    if (onDown) {
        Func f = onDown; // the handler may replace the callback while it runs
        f(*this);
    }
}

void MultiTouch::OnMouseDrag() {}

void MultiTouch::OnMouseUp() {
    if (onClick) {
        // Copied for the same reason as in OnMouseDown: reassigning onClick would otherwise
        // destroy the function while it runs.
        Func f = onClick;
        f(*this);
    }
}

void MultiTouch::setEnabled(bool enable) {
    eng::log::info("set");
    _enable = enable;
    eng::BoxCollider2D* bc = boxCollider();
    if (enable) {
        setAlpha(1);
        if (bc) bc->eng::Component::setEnabled(true);
    } else {
        setAlpha(0.5f);
        if (bc) bc->eng::Component::setEnabled(false);
        eng::log::info("disable");
    }
    if (!bc) eng::log::error("MultiTouch " + name() + ": no box collider");
}
