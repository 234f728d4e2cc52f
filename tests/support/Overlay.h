#pragma once
// Whether a collider belongs to an overlay (a popup, the parental gate, the advertisement): what a
// touch must land on while one is up.
#include "platform/scene/Overlay.h"
#include "platform/scene/Physics.h"

namespace testsupport {

inline bool onOverlay(const eng::Collider2D* c) {
    for (const eng::Transform* t = c ? &c->transform() : nullptr; t; t = t->parent())
        if (t->gameObject().getComponent<eng::Overlay>()) return true;
    return false;
}

} // namespace testsupport
