#pragma once
// Swept overlap of two convex shapes (circle or oriented box) under a straight move. Closed-form and exact,
// so a collider that jumps across another in one frame still meets it; rotation is held fixed during the
// move.
#include "platform/core/Math.h"

namespace eng::sweep {

/// A circle or an oriented box, in world space.
struct Shape {
    enum class Kind { Circle, Box };
    Kind kind = Kind::Circle;
    Vec2 center;
    float radius = 0; // circle
    Vec2 halfExtents; // box
    float cosA = 1.f; // box rotation
    float sinA = 0.f;
};

/// True when `moving`, translated by t × delta for some t in [0, 1], touches or overlaps `fixed`.
bool touchesAlong(const Shape& moving, Vec2 delta, const Shape& fixed);

} // namespace eng::sweep
