/*
 * Builds, combines and applies rotations held as quaternions, and converts them to and from Euler
 * angles in degrees. The formulas expect unit quaternions and nothing here renormalizes a product,
 * so rounding errors can build up over long chains.
 */
#include "platform/util/math.hpp"

namespace tessaro {

namespace {
constexpr float kDegToRad = 3.14159265358979323846f / 180.f;
}

Quat Quat::axisAngle(Vec3 axis, float degrees) {
    Vec3 a = axis.normalized();
    // Quaternions hold half the angle: 90 degrees about y gives y and w both near 0.7071.
    float h = degrees * kDegToRad * 0.5f;
    float s = std::sin(h);
    return {a.x * s, a.y * s, a.z * s, std::cos(h)};
}

Quat Quat::euler(Vec3 d) {
    // Turns about one axis (spins, yaw) are the common case: skip the identity factors.
    if (d.x == 0 && d.z == 0)
        return axisAngle({0, 1, 0}, d.y);
    if (d.x == 0 && d.y == 0)
        return axisAngle({0, 0, 1}, d.z);
    return axisAngle({0, 1, 0}, d.y) * axisAngle({1, 0, 0}, d.x) * axisAngle({0, 0, 1}, d.z);
}

// The product turns by o first and then by this one, so swapping the factors generally changes the
// result.
Quat Quat::operator*(Quat o) const {
    return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y - x * o.z + y * o.w + z * o.x,
            w * o.z + x * o.y - y * o.x + z * o.w, w * o.w - x * o.x - y * o.y - z * o.z};
}

// Gives the full quaternion sandwich product with two cross products. For 90 degrees about y and v
// = (0, 0, 1), t is about (1.414, 0, 0) and the result (1, 0, 0).
Vec3 Quat::rotate(Vec3 v) const {
    Vec3 q{x, y, z};
    Vec3 t = cross(q, v) * 2.f;
    return v + t * w + cross(q, t);
}

Quat Quat::lookRotation(Vec3 forward, Vec3 up) {
    // Builds the rotation whose local +z points along forward.
    Vec3 f = forward.normalized();
    if (f.length() == 0)
        return identity();
    Vec3 r = cross(up, f).normalized();
    // Forward parallel to up leaves no sideways direction, so x is used: looking along (0, 1, 0)
    // then makes u (0, 0, -1).
    if (r.length() == 0)
        r = {1, 0, 0};
    Vec3 u = cross(f, r);
    float m00 = r.x, m01 = u.x, m02 = f.x, m10 = r.y, m11 = u.y, m12 = f.y, m20 = r.z, m21 = u.z, m22 = f.z;
    float trace = m00 + m11 + m22;
    Quat q;
    // Each branch takes the root for a component that is large enough to divide by. Looking along
    // -z has trace -1 and m11 = 1, so the third branch gives s = 4 and y = 1, a half turn about y.
    if (trace > 0) {
        float s = std::sqrt(trace + 1.f) * 2.f;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        float s = std::sqrt(1.f + m00 - m11 - m22) * 2.f;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        float s = std::sqrt(1.f + m11 - m00 - m22) * 2.f;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        float s = std::sqrt(1.f + m22 - m00 - m11) * 2.f;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return q;
}

Vec3 Quat::eulerDegrees() const {
    // Inverse of euler(): y (yaw), x (pitch), z (roll).
    float sinx = 2.f * (w * x - y * z);
    // Rounding can push the sine just past 1, where asin would return NaN.
    sinx = sinx > 1 ? 1 : (sinx < -1 ? -1 : sinx);
    float ex = std::asin(sinx);
    // Near a pitch of 90 degrees either way, both arguments approach zero, here and for ez, so yaw
    // and roll may differ from the angles the rotation was built from.
    float ey = std::atan2(2.f * (w * y + x * z), 1.f - 2.f * (x * x + y * y));
    float ez = std::atan2(2.f * (w * z + x * y), 1.f - 2.f * (x * x + z * z));
    return {ex / kDegToRad, ey / kDegToRad, ez / kDegToRad};
}

} // namespace tessaro
