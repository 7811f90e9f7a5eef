/*
 * Plain value types for vectors, rotations and colours, with the short operations inline and the
 * longer quaternion ones only declared. Defaults are usable as they are: zero vectors, no
 * rotation, opaque white. Quaternions take their axes and angles as Vec3 and rely on its
 * normalized and cross.
 */
#pragma once
// Small single-precision vector maths for the scene: the game's arithmetic is all 32-bit floats.
#include <cmath>

namespace tessaro {

struct Vec2 {
    float x = 0, y = 0;
    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    // Compares exactly, with no tolerance, so results reached by different arithmetic may differ
    // in the last bit and count as unequal.
    constexpr bool operator==(const Vec2&) const = default;
};

struct Vec3 {
    float x = 0, y = 0, z = 0;
    constexpr Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator-() const { return {-x, -y, -z}; }
    constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
    constexpr Vec3& operator+=(Vec3 o) {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    constexpr bool operator==(const Vec3&) const = default;
    float length() const { return std::sqrt(x * x + y * y + z * z); }
    Vec3 normalized() const {
        float l = length();
        // A zero vector stays zero instead of becoming NaN; lookRotation relies on this to detect
        // a missing direction by its length.
        return l > 0 ? *this / l : Vec3{};
    }
};

constexpr Vec3 scaled(Vec3 a, Vec3 b) {
    return {a.x * b.x, a.y * b.y, a.z * b.z};
}
constexpr float dot(Vec3 a, Vec3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
// The order matters: x cross y gives (0, 0, 1), and swapping the arguments flips the sign.
// Parallel vectors give zero.
constexpr Vec3 cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// Linear interpolation with the factor clamped to 0..1.
constexpr Vec3 lerp(Vec3 a, Vec3 b, float t) {
    // A factor of 1.5 becomes 1. Even then a + (b - a) can miss b by a rounding error, so do not
    // test for arrival with ==.
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    return a + (b - a) * t;
}

struct Quat {
    float x = 0, y = 0, z = 0, w = 1;
    // Compares components, not rotations: a quaternion and its negation turn vectors alike yet are
    // unequal here.
    constexpr bool operator==(const Quat&) const = default;
    static constexpr Quat identity() { return {}; }
    static Quat axisAngle(Vec3 axis, float degrees);
    // Rotation about z, then x, then y (the usual game-engine order for Euler angles in degrees).
    static Quat euler(Vec3 degrees);
    // Up need not be perpendicular to forward; it only settles the roll about it.
    static Quat lookRotation(Vec3 forward, Vec3 up = {0, 1, 0});
    Quat operator*(Quat o) const;
    Vec3 rotate(Vec3 v) const;
    // This is the conjugate, which equals the inverse only at unit length.
    Quat inverse() const { return {-x, -y, -z, w}; }
    Vec3 eulerDegrees() const;
};

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr bool operator==(const Color&) const = default;
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color white() { return {1, 1, 1, 1}; }
    // Expects channels from 0 to 255 and does not clamp them: 51 becomes 0.2, and 510 would become
    // 2. Alpha is fully opaque.
    static constexpr Color rgb8(int r, int g, int b) { return {r / 255.f, g / 255.f, b / 255.f, 1}; }
};

} // namespace tessaro
