/*
 * Ties colliders and rigid bodies to their scene's physics world and delivers its contacts to
 * components. Enabling a component registers it and disabling removes it. While a body is active
 * and enabled its velocities are read from and written to the world; otherwise the stored values
 * stand in.
 */
#include "platform/physics.hpp"

#include <algorithm>

#include "platform/runtime/scene.hpp"

namespace tessaro {

Rigidbody* Collider::attachedRigidbody() const {
    return gameObject().getComponent<Rigidbody>();
}
void Collider::onEnable() {
    scene().physics().addCollider(*this);
}
void Collider::onDisable() {
    scene().physics().removeCollider(*this);
}

void Rigidbody::onEnable() {
    scene().physics().addBody(*this);
}
void Rigidbody::onDisable() {
    scene().physics().removeBody(*this);
}

// The flag is kept in either case, but the world is told only while the body is active and
// enabled.
void Rigidbody::setUseGravity(bool on) {
    useGravity_ = on;
    if (isActiveAndEnabled())
        scene().physics().bodySettingsChanged(*this);
}

void Rigidbody::setFreezeRotation(bool on) {
    freezeRotation_ = on;
    if (isActiveAndEnabled())
        scene().physics().bodySettingsChanged(*this);
}

Vec3 Rigidbody::velocity() const {
    return isActiveAndEnabled() ? scene().physics().velocity(*this) : storedVelocity;
}

void Rigidbody::setVelocity(Vec3 v) {
    if (isActiveAndEnabled())
        scene().physics().setVelocity(*this, v);
    else
        storedVelocity = v;
}

Vec3 Rigidbody::angularVelocity() const {
    return isActiveAndEnabled() ? scene().physics().angularVelocity(*this) : storedAngularVelocity;
}

void Rigidbody::setAngularVelocity(Vec3 w) {
    if (isActiveAndEnabled())
        scene().physics().setAngularVelocity(*this, w);
    else
        storedAngularVelocity = w;
}

// Unlike a velocity, a force on an inactive body is not stored: it is dropped.
void Rigidbody::addForce(Vec3 force, ForceMode mode) {
    if (isActiveAndEnabled())
        scene().physics().addForce(*this, force, mode);
}

void Rigidbody::addTorque(Vec3 torque, ForceMode mode) {
    if (isActiveAndEnabled())
        scene().physics().addTorque(*this, torque, mode);
}

// Each contact is told to both objects, first a's and then b's, with the other one's collider as
// the argument.
void dispatchContacts(PhysicsWorld& world) {
    // Copy: a callback may change the world (activate, move, add bodies) while we walk the list.
    const auto& events = world.contacts();
    size_t n = events.size();
    // Contacts added by a callback lie past n and are not delivered in this call. The second test
    // stops the walk if a callback shortens the list.
    for (size_t i = 0; i < n && i < world.contacts().size(); ++i) {
        ContactEvent e = world.contacts()[i];
        for (int side = 0; side < 2; ++side) {
            Collider* self = side == 0 ? e.a : e.b;
            Collider* other = side == 0 ? e.b : e.a;
            GameObject& obj = self->gameObject();
            // Tested for each side, since a callback on the first object may have destroyed the
            // second. The test reads the object itself, so destroyed objects must stay in memory
            // until the walk ends.
            if (obj.destroyed())
                continue;
            // Goes by index and reads the size again each time, because a callback may add
            // components and so move the list's storage.
            for (size_t k = 0; k < obj.components().size(); ++k) {
                Component* c = obj.components()[k].get();
                // Asked just before the call, so a component switched off by an earlier callback
                // gets nothing more.
                if (!c->isActiveAndEnabled())
                    continue;
                switch (e.kind) {
                case ContactKind::CollisionEnter:
                    c->onCollisionEnter({other, &other->gameObject()});
                    break;
                case ContactKind::TriggerEnter:
                    c->onTriggerEnter(*other);
                    break;
                case ContactKind::TriggerStay:
                    c->onTriggerStay(*other);
                    break;
                case ContactKind::TriggerExit:
                    c->onTriggerExit(*other);
                    break;
                }
            }
        }
    }
}

} // namespace tessaro
