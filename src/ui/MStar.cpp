/*
 * Each frame copies the `enabled` flag to the full star's renderer, so a flag set before start-up
 * still shows at the next update.
 */
#include "ui/MStar.h"

#include "platform/scene/Renderers.h"

namespace {
void showFull(eng::GameObject* fullstar, bool on) {
    if (!fullstar) return;
    if (auto* r = fullstar->getComponent<eng::RenderComponent>()) r->setEnabled(on);
}
} // namespace

void MStar::reflect(eng::Reflector& r) {
    r.field("enabled", enabled);
    r.field("fullstar", fullstar);
}

void MStar::Start() {
    showFull(fullstar, false);
}

void MStar::Update() {
    showFull(fullstar, enabled);
}
