#pragma once
// The physics of headless runs given no back end: bodies move, nothing collides.
#include <optional>
#include <vector>

#include "platform/physics.hpp"

namespace tessaro {

// A world without collisions: bodies integrate their velocity and forces, nothing ever touches.
class NullPhysicsWorld : public PhysicsWorld {
  public:
    void addCollider(Collider&) override {}
    void removeCollider(Collider&) override {}
    void addBody(Rigidbody& rb) override;
    void removeBody(Rigidbody& rb) override;
    void bodySettingsChanged(Rigidbody&) override {}
    Vec3 velocity(const Rigidbody& rb) const override { return rb.storedVelocity; }
    void setVelocity(Rigidbody& rb, Vec3 v) override { rb.storedVelocity = v; }
    Vec3 angularVelocity(const Rigidbody& rb) const override { return rb.storedAngularVelocity; }
    void setAngularVelocity(Rigidbody& rb, Vec3 w) override { rb.storedAngularVelocity = w; }
    void addForce(Rigidbody& rb, Vec3 force, ForceMode mode) override;
    void addTorque(Rigidbody&, Vec3, ForceMode) override {}
    void step(float dt) override;
    const std::vector<ContactEvent>& contacts() const override { return none_; }
    std::optional<RaycastHit> raycast(Vec3, Vec3, float, const Collider*, bool) override {
        return std::nullopt;
    }

  private:
    std::vector<Rigidbody*> bodies_;
    std::vector<ContactEvent> none_;
};

} // namespace tessaro
