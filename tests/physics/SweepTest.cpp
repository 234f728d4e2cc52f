/*
 * Checks the swept-overlap query touchesAlong, which tells whether a shape moved by a delta meets
 * a resting one anywhere along the way. Two small builders make circles and boxes for a table of
 * moves with known answers. Both parameterized tests run over that whole table: one asks the
 * question as written, the other swaps the shapes and reverses the delta. A new row is therefore
 * checked in both directions.
 */
#include "platform/physics/Sweep.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <ostream>
#include <string>

using eng::Vec2;
using eng::sweep::Shape;
using eng::sweep::touchesAlong;

namespace {

Shape circle(Vec2 c, float r) {
    // The values are positional, so they must follow the field order of Shape. Cosine 1 and sine 0
    // mean no rotation.
    return {Shape::Kind::Circle, c, r, {}, 1.f, 0.f};
}
// Takes half extents, so {1, 0.05f} is 2 wide and 0.1 high, and an angle in degrees that is stored
// as its cosine and sine.
Shape box(Vec2 c, Vec2 half, float angleDeg = 0.f) {
    const float a = angleDeg * eng::kDeg2Rad;
    return {Shape::Kind::Box, c, 0.f, half, std::cos(a), std::sin(a)};
}

struct SweepCase {
    const char* name;
    Shape moving;
    Vec2 delta;
    Shape fixed;
    bool touches;
};

// Line x + y = c passes the corner (1, 1) of a unit box at distance (c - 2) / sqrt(2); a circle of radius 0.5
// meets the corner only below c = 2.707, although the box grown by 0.5 as a square reaches further.
constexpr float kFar = 3.757f;

const SweepCase kCases[] = {
    {"small circle jumps across a circle", circle({-3, 0}, 0.1f), {6, 0}, circle({0, 0}, 0.3f), true},
    {"circle passes just beside a circle", circle({-3, 0.41f}, 0.1f), {6, 0}, circle({0, 0}, 0.3f), false},
    {"circle grazes a circle", circle({-3, 0.39f}, 0.1f), {6, 0}, circle({0, 0}, 0.3f), true},
    // The swept shape is as wide as the circle on both sides of its path.
    {"circle passes just below a circle", circle({-3, -0.41f}, 0.1f), {6, 0}, circle({0, 0}, 0.3f), false},
    {"circle grazes a circle from below", circle({-3, -0.39f}, 0.1f), {6, 0}, circle({0, 0}, 0.3f), true},
    {"circle grazes a box from below", circle({-3, -0.14f}, 0.1f), {6, 0}, box({0, 0}, {1, 0.05f}), true},
    {"circle passes below a box", circle({-3, -0.16f}, 0.1f), {6, 0}, box({0, 0}, {1, 0.05f}), false},
    {"circle stops short of a circle", circle({-3, 0}, 0.1f), {2.5f, 0}, circle({0, 0}, 0.3f), false},
    {"circle ends exactly touching", circle({-3, 0}, 0.125f), {2.625f, 0}, circle({0, 0}, 0.25f), true},
    {"circle moves away from a circle", circle({-1, 0}, 0.1f), {-2, 0}, circle({0, 0}, 0.3f), false},
    {"circle at rest inside a circle", circle({0.1f, 0}, 0.1f), {0, 0}, circle({0, 0}, 0.3f), true},
    {"circle at rest apart", circle({1, 0}, 0.1f), {0, 0}, circle({0, 0}, 0.3f), false},
    {"circle across a box", circle({0, -3}, 0.1f), {0, 6}, box({0, 0}, {1, 0.05f}), true},
    {"circle misses the rounded corner of a box",
     circle({kFar, -1}, 0.5f),
     {-4.757f, 4.757f},
     box({0, 0}, {1, 1}),
     false},
    {"circle clips the corner of a box",
     circle({3.65f, -1}, 0.5f),
     {-4.65f, 4.65f},
     box({0, 0}, {1, 1}),
     true},
    {"circle across a rotated box's end",
     circle({-3, 0.6f}, 0.1f),
     {6, 0},
     box({0, 0}, {1, 0.05f}, 45.f),
     true},
    {"circle above a rotated box's end",
     circle({-3, 0.85f}, 0.1f),
     {6, 0},
     box({0, 0}, {1, 0.05f}, 45.f),
     false},
    {"box jumps across a circle", box({-3, 0}, {0.1f, 0.1f}), {6, 0}, circle({0, 0}, 0.3f), true},
    {"box passes above a circle", box({-3, 0.45f}, {0.1f, 0.1f}), {6, 0}, circle({0, 0}, 0.3f), false},
    {"box leaves a circle behind", box({0.5f, 0}, {0.1f, 0.1f}), {3, 0}, circle({0, 0}, 0.3f), false},
    {"box ends exactly on a circle's edge",
     box({-3, 0}, {0.125f, 0.125f}),
     {2.625f, 0},
     circle({0, 0}, 0.25f),
     true},
    {"box across a box", box({-3, 0}, {0.1f, 0.1f}), {6, 0}, box({0, 0}, {0.05f, 1}), true},
    // Parallel to a 45° rod at a perpendicular distance of 0.4: the axis-aligned bounds overlap, the boxes do
    // not.
    {"box beside a rotated rod",
     box(Vec2{-3, -3} + Vec2{-0.2828f, 0.2828f}, {0.1f, 0.1f}),
     {6, 6},
     box({0, 0}, {1, 0.05f}, 45.f),
     false},
    {"box along a rotated rod, close",
     box(Vec2{-3, -3} + Vec2{-0.106f, 0.106f}, {0.1f, 0.1f}),
     {6, 6},
     box({0, 0}, {1, 0.05f}, 45.f),
     true},
    {"rotated box stops before a box",
     box({-3, 0}, {0.5f, 0.05f}, 90.f),
     {2.4f, 0},
     box({0, 0}, {0.2f, 0.2f}),
     false},
    {"rotated box reaches a box",
     box({-3, 0}, {0.5f, 0.05f}, 90.f),
     {2.8f, 0},
     box({0, 0}, {0.2f, 0.2f}),
     true},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// SweepCase. Failures then show the row's name instead of raw bytes.
void PrintTo(const SweepCase& c, std::ostream* os) {
    *os << c.name;
}

class SweepTable : public ::testing::TestWithParam<SweepCase> {};

TEST_P(SweepTable, TouchesAlongTheMove) {
    const SweepCase& c = GetParam();
    EXPECT_EQ(touchesAlong(c.moving, c.delta, c.fixed), c.touches);
}

TEST_P(SweepTable, SymmetricUnderRelativeMotion) {
    // The same meeting seen from the other shape, which then moves the opposite way.
    const SweepCase& c = GetParam();
    // Only relative motion matters: a circle going +6 from x = -3 past one at 0 equals the latter
    // going -6 past the former.
    EXPECT_EQ(touchesAlong(c.fixed, c.delta * -1.f, c.moving), c.touches);
}

// Test names may hold only letters, digits and underscores and must be unique, so rows must differ
// in more than punctuation: "box across a box" becomes box_across_a_box.
INSTANTIATE_TEST_SUITE_P(Shapes, SweepTable, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<SweepCase>& p) {
                             std::string n = p.param.name;
                             // The cast to unsigned char matters because isalnum is undefined for
                             // negative values other than EOF.
                             for (char& ch : n)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return n;
                         });

} // namespace
