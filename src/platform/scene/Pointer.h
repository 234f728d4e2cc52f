#pragma once
// The pointer: the primary finger (the mouse pointer, or finger 0 of a touch screen) as the
// frame's input has it, and the pointer events on the colliders under it.
//
// Pointer events: when the primary pointer goes down, the collider under it that is topmost
// (physics2d::topmostAtScreen) receives the press. Topmost means: the collider whose object (or
// nearest parent with a renderer) draws last — higher sorting layer, then higher sorting order,
// then nearer depth — and among equals the one created last. Its object's components get
// OnMouseDown, then OnMouseDrag every frame while held, OnMouseUp at the release wherever it
// happens, and OnMouseUpAsButton when the release is over that same collider. While an overlay
// is up (Overlay.h) presses and clicks consider only the colliders of the topmost overlay's tree.
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/core/System.h"

namespace eng {

class Collider2D;

/// The primary finger in this frame.
struct Pointer {
    /// Screen pixels, y up (z is 0).
    Vec3 screen;
    /// Went down, is down, came up in this frame.
    bool down = false, held = false, up = false;
    /// Fingers on a touch screen (none with a mouse).
    int fingers = 0;
    /// A finger or the button is on the screen, or was this frame.
    bool touching() const { return down || held || fingers > 0; }
};

namespace pointer {
/// The primary finger as the running engine's input has it: the one place the pointer events, the
/// game, the camera and the idle cue read it from.
Pointer primary();
} // namespace pointer

/// The system that sends the pointer events (above) before the frame's Update.
class PointerRouter : public System {
  public:
    void beforeUpdate() override;
    void onComponentDestroyed(Component& c) override;
    void onSceneLoaded() override;

  private:
    ObjectId pressedObject_ = 0;
    Collider2D* pressed_ = nullptr;
};

} // namespace eng
