/*
 * Moves bodies without any collision handling. Forces and accelerations gather in pendingForce,
 * already divided by mass where that applies, until step() uses them up; the other two modes
 * change the velocity at once.
 */
#include "platform/headless/null_physics_world.hpp"

#include <algorithm>

#include "platform/runtime/scene.hpp"

namespace tessaro {

void NullPhysicsWorld::addBody(Rigidbody& rb) {
    // A body listed twice would be moved twice in one step.
    if (std::find(bodies_.begin(), bodies_.end(), &rb) == bodies_.end())
        bodies_.push_back(&rb);
}

void NullPhysicsWorld::removeBody(Rigidbody& rb) {
    std::erase(bodies_, &rb);
}

void NullPhysicsWorld::addForce(Rigidbody& rb, Vec3 force, ForceMode mode) {
    switch (mode) {
    case ForceMode::Force:
        rb.pendingForce += force / (rb.mass > 0 ? rb.mass : 1);
        break;
    case ForceMode::Acceleration:
        rb.pendingForce += force;
        break;
    case ForceMode::Impulse:
        rb.storedVelocity += force / (rb.mass > 0 ? rb.mass : 1);
        break;
    case ForceMode::VelocityChange:
        rb.storedVelocity += force;
        break;
    }
}

void NullPhysicsWorld::step(float dt) {
    for (Rigidbody* rb : bodies_) {
        if (rb->isKinematic)
            continue;
        Vec3 accel = rb->pendingForce + (rb->useGravity() ? gravity : Vec3{});
        rb->storedVelocity += accel * dt;
        // Dividing slows the body without ever turning it round, however large a positive drag is:
        // dt 0.02 and drag 5 leave 1 / 1.1, about 91 percent, of the speed.
        rb->storedVelocity = rb->storedVelocity * (1.f / (1.f + dt * rb->drag));
        rb->pendingForce = {};
        Transform& t = rb->transform();
        t.setPosition(t.position() + rb->storedVelocity * dt);
    }
}

} // namespace tessaro
