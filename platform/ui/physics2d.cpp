/*
 * Each fixed step updates velocity first, then moves the widget, or the transform without one, by
 * the new velocity.
 */
#include "platform/ui/physics2d.hpp"

#include "platform/runtime/runtime.hpp"
#include "platform/ui/widgets.hpp"

namespace tessaro {

void Rigidbody2D::fixedUpdate() {
    float dt = runtime().time().fixedDeltaTime();
    // A mass of zero or less counts as 1, avoiding division by zero.
    float m = mass > 0 ? mass : 1;
    velocity = velocity + pendingForce_ * (dt / m) + Vec2{0, -9.81f * gravityScale * pixelsPerUnit} * dt;
    pendingForce_ = {};
    if (auto* w = gameObject().getComponent<Widget>())
        w->rect.offset = w->rect.offset + velocity * dt;
    else
        transform().setLocalPosition(transform().localPosition() + Vec3{velocity.x, velocity.y, 0} * dt);
}

} // namespace tessaro
