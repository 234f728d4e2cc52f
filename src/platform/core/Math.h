/*
 * Small operators that build new values and leave their operands unchanged, nearly all usable in
 * constant expressions; the two length() methods are not constexpr because they call std::sqrt. A
 * Vec2 turns into a Vec3 by itself, while the way back must be asked for with xy(), which drops z.
 * Equality compares floats exactly, with no tolerance.
 */
#pragma once
// Value types of the engine: vectors, rectangle, colour. Plain aggregates, single precision.
#include <cmath>

namespace eng {

struct Vec2 {
    float x = 0, y = 0;
    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr bool operator==(const Vec2&) const = default;
    float length() const { return std::sqrt(x * x + y * y); }
};

struct Vec3 {
    float x = 0, y = 0, z = 0;
    constexpr Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_ = 0) : x(x_), y(y_), z(z_) {}
    // Not explicit on purpose of use: a Vec2 can be passed wherever a Vec3 is taken, at z = 0.
    // Vec3 + Vec2 therefore compiles, but Vec2 + Vec3 does not.
    constexpr Vec3(Vec2 v) : x(v.x), y(v.y), z(0) {}
    constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator-() const { return {-x, -y, -z}; }
    constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr bool operator==(const Vec3&) const = default;
    constexpr Vec2 xy() const { return {x, y}; }
    float length() const { return std::sqrt(x * x + y * y + z * z); }
};

/// Rectangle with its origin at (x, y); y-max is y + height.
struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    constexpr float xMax() const { return x + width; }
    constexpr float yMax() const { return y + height; }
    // All four edges count as inside: x = 1 with width 2 accepts 1 through 3, so rectangles
    // sharing an edge both contain its points. A negative width or height contains nothing.
    constexpr bool contains(Vec2 p) const { return p.x >= x && p.x <= xMax() && p.y >= y && p.y <= yMax(); }
    constexpr bool operator==(const Rect&) const = default;
};

/// RGBA colour, four floats 0..1.
struct Color {
    // The default is fully transparent black, since alpha starts at 0 too.
    float r = 0, g = 0, b = 0, a = 0;
    static constexpr Color white() { return {1, 1, 1, 1}; }
    constexpr bool operator==(const Color&) const = default;
    /// Component-wise product: a tint over a material colour.
    constexpr Color operator*(Color o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
};

constexpr float kPi = 3.14159265358979323846f;
constexpr float kDeg2Rad = kPi / 180.f;
constexpr float kRad2Deg = 180.f / kPi;

} // namespace eng
