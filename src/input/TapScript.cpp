#include "input/TapScript.h"

#include "platform/core/Engine.h"

void TapScript::reflect(eng::Reflector& r) {
    MultiTouch::reflect(r);
}

bool TapScript::tap() {
    const float now = eng::engine().time();
    // Game time is a float sum of frame steps, so two taps meant to be exactly 0.2 s apart can
    // land a rounding error beyond it; far less than a frame is allowed for that.
    constexpr float kRounding = 1e-4f;
    if (now - lastClick <= kDoubleTapGap + kRounding) return true;
    lastClick = now;
    return false;
}

void TapScript::OnTouchBegan() {
    tap();
}

void TapScript::OnMouseDown() {
    MultiTouch::OnMouseDown();
    tap();
}
