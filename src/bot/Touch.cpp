/*
 * Turns world positions into screen points and plays one finger's gestures through the engine's
 * input. Press, move and release only feed the input; time passes in frames(), through the
 * callback given at construction, so a gesture is input calls with frames run between them. Taps
 * and strokes lift the finger even when the callback has stopped the run, so it is not left down.
 */
#include "bot/Touch.h"

#include "platform/core/Camera.h"
#include "platform/core/Engine.h"
#include "platform/scene/Driver.h"
#include "platform/scene/Physics.h"

namespace bot {

eng::Vec2 screenOf(eng::Vec3 world) {
    eng::Camera* cam = eng::Camera::main();
    return cam ? cam->worldToScreenPoint(world).xy() : eng::Vec2{};
}

eng::Vec2 screenOf(const eng::GameObject& o) {
    return screenOf(o.transform().position());
}

eng::Vec2 touchPoint(const eng::GameObject& o) {
    eng::Vec3 world = o.transform().position();
    // The offset is in the object's own space, so it has to go through the transform before it is
    // a world point.
    if (auto* c = o.getComponent<eng::Collider2D>())
        world = o.transform().localToWorld({c->offset.x, c->offset.y, 0});
    return screenOf(world);
}

bool onScreen(eng::Vec2 p) {
    const auto& e = eng::engine();
    return p.x >= 1 && p.y >= 1 && p.x <= static_cast<float>(e.screenWidth()) - 1 &&
           p.y <= static_cast<float>(e.screenHeight()) - 1;
}

eng::Vec3 tipOffset(const eng::GameObject& instrument) {
    const auto* cc = instrument.getComponent<eng::CircleCollider2D>();
    const eng::Vec2 offset = cc ? cc->offset : eng::Vec2{};
    return {-0.5f + offset.x, 0.5f + offset.y, 0};
}

// The working end sits at pointer plus offset, so the offset is subtracted. A collider offset of
// (0.2, -0.1) gives a tip offset of (-0.3, 0.4), and a target at (2, 1) then needs the pointer at
// (2.3, 0.6).
eng::Vec2 pointerFor(const eng::GameObject& instrument, eng::Vec3 world) {
    return screenOf(world - tipOffset(instrument));
}

Finger::Finger(Kind kind, std::function<bool()> frame) : kind_(kind), frame_(std::move(frame)) {}

// The lambda holds the driver by reference, so the driver must outlive the finger.
Finger::Finger(eng::Driver& driver)
    : Finger(Kind::Pointer, [&driver] {
          driver.frames(1);
          return true;
      }) {}

void Finger::press(eng::Vec2 p) const {
    eng::Input& in = eng::engine().input();
    if (kind_ == Kind::Touch)
        in.touchDown(0, p);
    else
        in.pointerDown(p);
}
void Finger::moveTo(eng::Vec2 p) const {
    eng::Input& in = eng::engine().input();
    if (kind_ == Kind::Touch)
        in.touchMove(0, p);
    else
        in.pointerMove(p);
}
void Finger::release(eng::Vec2 p) const {
    eng::Input& in = eng::engine().input();
    if (kind_ == Kind::Touch)
        in.touchUp(0, p);
    else
        in.pointerUp(p);
}

// An empty callback counts as a stopped run, though asking for zero frames still succeeds.
bool Finger::frames(int n) const {
    for (int i = 0; i < n; ++i)
        if (!frame_ || !frame_()) return false;
    return true;
}

void Finger::tap(eng::Vec2 p, int settle) const {
    press(p);
    frames(1);
    release(p);
    frames(settle);
}

bool Finger::tapObject(const std::string& name, int settle) const {
    eng::GameObject* o = eng::engine().find(name);
    if (!o) return false;
    tap(screenOf(*o), settle);
    return true;
}

bool Finger::slide(eng::Vec2 from, eng::Vec2 by, int steps) const {
    // Starts at 1 because the finger is already down at `from`: 100 pixels in 20 steps visit 5, 10
    // and so on up to 100.
    for (int i = 1; i <= steps; ++i) {
        moveTo(from + by * (static_cast<float>(i) / static_cast<float>(steps)));
        if (!frames(1)) return false;
    }
    return true;
}

void Finger::stroke(eng::Vec2 from, eng::Vec2 by, int steps, int settle) const {
    strokeTo(from, by, steps, from + by, settle);
}
// Lifts at `to` itself, since from + (to - from) can be off by float rounding.
void Finger::drag(eng::Vec2 from, eng::Vec2 to, int steps, int settle) const {
    strokeTo(from, to - from, steps, to, settle);
}
void Finger::strokeTo(eng::Vec2 from, eng::Vec2 by, int steps, eng::Vec2 end, int settle) const {
    press(from);
    frames(1);
    slide(from, by, steps);
    release(end);
    frames(settle);
}

} // namespace bot
