#pragma once
// Whether a collider belongs to an overlay (a popup, the parental gate, the advertisement): what a
// touch must land on while one is up.
#include "ads/HouseAd.h"
#include "platform/scene/Physics.h"
#include "scenes/MPopup.h"
#include "scenes/ParentalGate.h"

namespace testsupport {

inline bool onOverlay(const eng::Collider2D* c) {
    for (const eng::Transform* t = c ? &c->transform() : nullptr; t; t = t->parent()) {
        const eng::GameObject& o = t->gameObject();
        if (o.getComponent<MPopup>() || o.getComponent<ParentalGate>() || o.getComponent<HouseAd>())
            return true;
    }
    return false;
}

} // namespace testsupport
