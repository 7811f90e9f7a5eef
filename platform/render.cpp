/*
 * Converts between screen points and world space for a camera. Both directions take the size of
 * the view rectangle one unit ahead from halfExtents, which gets its angle from viewFieldOfView,
 * so they share one projection. No state is kept between calls.
 */
#include "platform/render.hpp"

#include <cmath>

#include "platform/runtime/scene.hpp"

namespace tessaro {

namespace {
// Half the view's height and width at one unit in front of the camera.
Vec2 halfExtents(const Camera& camera, float screenW, float screenH) {
    float aspect = screenH > 0 ? screenW / screenH : 1.f;
    float tanY = std::tan(viewFieldOfView(camera, aspect) * 3.14159265f / 360.f);
    return {tanY * aspect, tanY};
}
} // namespace

float viewFieldOfView(const Camera& camera, float aspect) {
    constexpr float kWidest = 16.f / 9.f;
    // The negated test also catches a NaN aspect.
    if (!(aspect > 0) || aspect >= kWidest)
        return camera.fieldOfView;
    // Widens the tangent, not the angle, so the horizontal extent stays that of 16:9. At 4:3, 60
    // degrees gives 0.577 * 1.333 = 0.770, about 75 degrees.
    float tanY = std::tan(camera.fieldOfView * 3.14159265f / 360.f) * kWidest / aspect;
    return std::atan(tanY) * 360.f / 3.14159265f;
}

Ray screenPointToRay(const Camera& camera, Vec2 screenPoint, float screenW, float screenH) {
    const Transform& t = camera.transform();
    Quat q = t.rotation();
    Vec2 half = halfExtents(camera, screenW, screenH);
    // Pixels 0 to screenW map to -1 to 1; a screen without size aims at the centre.
    float nx = screenW > 0 ? screenPoint.x / screenW * 2 - 1 : 0;
    float ny = screenH > 0 ? screenPoint.y / screenH * 2 - 1 : 0;
    Vec3 direction =
        q.rotate({0, 0, 1}) + q.rotate({1, 0, 0}) * (nx * half.x) + q.rotate({0, 1, 0}) * (ny * half.y);
    return {t.position(), direction.normalized()};
}

std::optional<Vec2> worldToScreenPoint(const Camera& camera, Vec3 world, float screenW, float screenH) {
    const Transform& t = camera.transform();
    Quat q = t.rotation();
    Vec3 d = world - t.position();
    float depth = dot(d, q.rotate({0, 0, 1}));
    // Depth 0 would divide by zero below.
    if (!(depth > 0))
        return std::nullopt;
    Vec2 half = halfExtents(camera, screenW, screenH);
    float nx = dot(d, q.rotate({1, 0, 0})) / (depth * half.x);
    float ny = dot(d, q.rotate({0, 1, 0})) / (depth * half.y);
    return Vec2{(nx + 1) / 2 * screenW, (ny + 1) / 2 * screenH};
}

} // namespace tessaro
