#include "platform/physics/Sweep.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace eng::sweep {

namespace {

float dot(Vec2 a, Vec2 b) {
    return a.x * b.x + a.y * b.y;
}

// v expressed in a frame rotated by (c, s).
Vec2 toLocal(Vec2 v, float c, float s) {
    return {c * v.x + s * v.y, -s * v.x + c * v.y};
}

// Narrows [t0, t1] to the times at which p + t d lies within [lo, hi]; false once the interval is empty.
bool clipSlab(float p, float d, float lo, float hi, float& t0, float& t1) {
    if (d == 0.f) return p >= lo && p <= hi;
    float a = (lo - p) / d;
    float b = (hi - p) / d;
    if (a > b) std::swap(a, b);
    t0 = std::max(t0, a);
    t1 = std::min(t1, b);
    return t0 <= t1;
}

bool segmentHitsRect(Vec2 p, Vec2 d, Vec2 lo, Vec2 hi) {
    float t0 = 0.f, t1 = 1.f;
    return clipSlab(p.x, d.x, lo.x, hi.x, t0, t1) && clipSlab(p.y, d.y, lo.y, hi.y, t0, t1);
}

bool segmentHitsDisc(Vec2 p, Vec2 d, Vec2 c, float r) {
    float dd = dot(d, d);
    float t = dd > 0.f ? std::clamp(dot(c - p, d) / dd, 0.f, 1.f) : 0.f;
    Vec2 q = p + d * t - c;
    return dot(q, q) <= r * r;
}

// A circle of radius r whose centre runs along p + t d, against an axis-aligned box centred at the origin:
// the centre must meet the box grown by r, i.e. two crossed rectangles and four corner discs.
bool segmentHitsRoundedBox(Vec2 p, Vec2 d, Vec2 h, float r) {
    if (segmentHitsRect(p, d, {-h.x - r, -h.y}, {h.x + r, h.y})) return true;
    if (segmentHitsRect(p, d, {-h.x, -h.y - r}, {h.x, h.y + r})) return true;
    for (Vec2 corner : {Vec2{h.x, h.y}, Vec2{-h.x, h.y}, Vec2{h.x, -h.y}, Vec2{-h.x, -h.y}})
        if (segmentHitsDisc(p, d, corner, r)) return true;
    return false;
}

bool circleAgainstBox(Vec2 center, float r, Vec2 delta, const Shape& box) {
    Vec2 p = toLocal(center - box.center, box.cosA, box.sinA);
    Vec2 d = toLocal(delta, box.cosA, box.sinA);
    return segmentHitsRoundedBox(p, d, box.halfExtents, r);
}

// Separating axes under translation: on each of the four box axes the projections overlap during one interval
// of t; the boxes touch when the four intervals and [0, 1] share a time.
bool boxAgainstBox(const Shape& a, Vec2 delta, const Shape& b) {
    const Vec2 au{a.cosA, a.sinA}, av{-a.sinA, a.cosA};
    const Vec2 bu{b.cosA, b.sinA}, bv{-b.sinA, b.cosA};
    const Vec2 rel = a.center - b.center;
    float t0 = 0.f, t1 = 1.f;
    for (Vec2 n : {au, av, bu, bv}) {
        float reach = std::abs(dot(n, au)) * a.halfExtents.x + std::abs(dot(n, av)) * a.halfExtents.y +
                      std::abs(dot(n, bu)) * b.halfExtents.x + std::abs(dot(n, bv)) * b.halfExtents.y;
        if (!clipSlab(dot(n, rel), dot(n, delta), -reach, reach, t0, t1)) return false;
    }
    return true;
}

} // namespace

bool touchesAlong(const Shape& moving, Vec2 delta, const Shape& fixed) {
    using K = Shape::Kind;
    if (moving.kind == K::Circle && fixed.kind == K::Circle)
        return segmentHitsDisc(moving.center, delta, fixed.center, moving.radius + fixed.radius);
    if (moving.kind == K::Circle) return circleAgainstBox(moving.center, moving.radius, delta, fixed);
    if (fixed.kind == K::Circle)
        // Seen from the box, the circle moves the other way.
        return circleAgainstBox(fixed.center, fixed.radius, delta * -1.f, moving);
    return boxAgainstBox(moving, delta, fixed);
}

} // namespace eng::sweep
