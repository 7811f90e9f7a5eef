#pragma once
// The game's 3D physics on Bullet. One Bullet sub-step per fixed step; forces, gravity and drag are
// integrated here (not by Bullet) so that every figure follows v += a x dt, then v *= 1 / (1 + dt x drag).
//
// Contact rules:
// - A pair touches when one of its sides has a body (a static collider never touches another static one;
//   solid contacts also need one side to be a non-kinematic body). Solid colliders touch from 0.01 units
//   apart and stay touching while Bullet keeps a contact point; triggers touch only while they overlap.
// - Solid pairs report CollisionEnter on the step they start touching, once. Trigger pairs report
//   TriggerEnter on that step, TriggerStay on each later step they still overlap, TriggerExit on the
//   first step they no longer do.
// - Removing a collider (disabled, object deactivated or destroyed) forgets its pairs at once and reports
//   no exit: its object is gone or inactive, and the other side must not be called with a dead collider.
//   Enabling it again while it overlaps reports a fresh enter.
// - Contacts are those found at the start of the step (after hand-made moves), before bodies move.
// - Events are sorted by the colliders' order of addition to the world; `a` is the earlier one.
// Rays see the scene as it is when cast (hand-made moves are synced first); they skip the ignored collider
// (on a body with several colliders, only that one) and see triggers only when asked.
#include <cstddef>
#include <memory>

#include "platform/physics.hpp"

namespace tessaro {

class BulletPhysicsWorld : public PhysicsWorld {
  public:
    BulletPhysicsWorld();
    ~BulletPhysicsWorld() override;
    BulletPhysicsWorld(const BulletPhysicsWorld&) = delete;
    BulletPhysicsWorld& operator=(const BulletPhysicsWorld&) = delete;

    void addCollider(Collider& c) override;
    void removeCollider(Collider& c) override;
    void reserveColliders(size_t count) override;
    void addBody(Rigidbody& rb) override;
    void removeBody(Rigidbody& rb) override;
    void bodySettingsChanged(Rigidbody& rb) override;

    Vec3 velocity(const Rigidbody& rb) const override;
    void setVelocity(Rigidbody& rb, Vec3 v) override;
    Vec3 angularVelocity(const Rigidbody& rb) const override;
    void setAngularVelocity(Rigidbody& rb, Vec3 w) override;
    void addForce(Rigidbody& rb, Vec3 force, ForceMode mode) override;
    void addTorque(Rigidbody& rb, Vec3 torque, ForceMode mode) override;

    void step(float dt) override;
    const std::vector<ContactEvent>& contacts() const override;
    std::optional<RaycastHit> raycast(Vec3 origin, Vec3 direction, float maxDistance,
                                      const Collider* ignore = nullptr, bool hitTriggers = false) override;

    // Collision objects currently in the Bullet world (bodies and standalone colliders), for tests.
    size_t bulletObjectCount() const;

    struct Impl;

  private:
    std::unique_ptr<Impl> impl_;
};

std::unique_ptr<PhysicsWorld> makeBulletPhysicsWorld();

} // namespace tessaro
