/*
 * Start-up runs the base button's first, then switches the star frames by the application's
 * useStars setting; SetStars only raises flags, which the stars draw in their own updates.
 */
#include "ui/MLevelButton.h"

#include "core/MApplication.h"
#include "platform/scene/Physics.h"
#include "platform/scene/Renderers.h"

MLevelButton::MLevelButton() : stars(3, nullptr) {
    downscaleFactor = 0.8f;
    aligment = NONE;
}

void MLevelButton::reflect(eng::Reflector& r) {
    MButton::reflect(r);
    r.refs("stars", stars, "MStar");
    r.ref("collider", collider, "BoxCollider2D");
}

void MLevelButton::Start() {
    MButton::Start();
    showStar();
}

void MLevelButton::showStar() {
    const bool on = MApplication::instance().useStars;
    for (MStar* s : stars)
        if (s)
            if (auto* r = s->gameObject().getComponent<eng::RenderComponent>()) r->setEnabled(on);
}

// With max 2, slots 0 and 1 are earned; a max beyond the row is cut off at its size.
void MLevelButton::SetStars(int max) {
    for (int i = 0; i < static_cast<int>(stars.size()); ++i)
        if (i < max && stars[static_cast<size_t>(i)]) stars[static_cast<size_t>(i)]->enabled = true;
}
