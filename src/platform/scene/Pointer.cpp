/*
 * Turns the primary finger's state into press, drag, release and click calls on the components of
 * the object pressed. The collider and its object's id are remembered from the press until the
 * release, and forgotten early if the collider is destroyed or a scene loads.
 */
#include "platform/scene/Pointer.h"

#include "platform/core/Engine.h"
#include "platform/scene/Overlay.h"
#include "platform/scene/Physics.h"

namespace eng {

Pointer pointer::primary() {
    const Input& in = Engine::instance().input();
    return {in.mousePosition(), in.getMouseButtonDown(0), in.getMouseButton(0), in.getMouseButtonUp(0),
            in.touchCount()};
}

void PointerRouter::onComponentDestroyed(Component& c) {
    if (&c == pressed_) pressed_ = nullptr;
}

void PointerRouter::onSceneLoaded() {
    pressed_ = nullptr;
}

void PointerRouter::beforeUpdate() {
    const Pointer finger = pointer::primary();
    // The colliders follow their objects after Update: a press looks at where they are now.
    auto syncAll = [] {
        if (PhysicsHost* ph = Engine::instance().system<PhysicsHost>()) ph->syncAll();
    };
    // Handlers may add components or destroy the object, hence the index loop and the check after
    // each call.
    auto send = [](GameObject& o, void (Component::*fn)()) {
        for (size_t i = 0; i < o.components().size(); ++i) {
            Component* c = o.components()[i].get();
            if (c->enabled()) (c->*fn)();
            if (o.isDestroyed()) break;
        }
    };
    // Goes through the stored id, so an object that has gone is never reached through the
    // remembered collider.
    auto pressedAlive = [&]() -> GameObject* {
        if (!pressed_) return nullptr;
        GameObject* o = Engine::instance().findById(pressedObject_);
        return o && !o->isDestroyed() ? o : nullptr;
    };
    // While an overlay is up only its own object tree can be pressed, whatever lies under it.
    const Overlay* overlay = Overlay::top();
    const Transform* scope = overlay ? &overlay->transform() : nullptr;
    if (finger.down) {
        syncAll();
        pressed_ = physics2d::topmostAtScreen(finger.screen.xy(), scope);
        if (pressed_) {
            pressedObject_ = pressed_->gameObject().id();
            send(pressed_->gameObject(), &Component::OnMouseDown);
        }
    }
    if (GameObject* o = pressedAlive(); o && finger.held) send(*o, &Component::OnMouseDrag);
    if (finger.up) {
        if (GameObject* o = pressedAlive()) {
            Collider2D* pressed = pressed_;
            send(*o, &Component::OnMouseUp);
            // OnMouseUp may have moved, disabled or destroyed things, so the shapes are synced and
            // the object looked up again before the release counts as a click.
            syncAll();
            if (pressedAlive() && physics2d::topmostAtScreen(finger.screen.xy(), scope) == pressed)
                send(*o, &Component::OnMouseUpAsButton);
        }
        pressed_ = nullptr;
    }
}

} // namespace eng
