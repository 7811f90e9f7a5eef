#pragma once
// 3D physics as the game sees it: rigid bodies, box and sphere colliders (solid or trigger), contacts and
// trigger enter/stay/exit delivered to the components of both objects, and ray casts. A back end
// implements PhysicsWorld; the scene steps it once per fixed step with the current fixed step length.
#include <memory>
#include <optional>
#include <vector>

#include "platform/runtime/component.hpp"
#include "platform/util/math.hpp"

namespace tessaro {

class Rigidbody;
class PhysicsWorld;

// Force modes; Force is the continuous mode: velocity change = force x step length / mass.
enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

class Collider : public Component {
  public:
    bool isTrigger = false;
    Vec3 center;
    // The body this collider moves with: the Rigidbody on its object, if any.
    Rigidbody* attachedRigidbody() const;
    Collider() = default;
    // A copy is a new collider: the back end knows nothing of it yet.
    Collider(const Collider& o) : Component(o), isTrigger(o.isTrigger), center(o.center) {}
    Collider& operator=(const Collider&) = delete;

    // Back-end data (owned by the physics world).
    void* backendHandle = nullptr;
    uint64_t syncedVersion = 0;

    void onEnable() override;
    void onDisable() override;
};

class BoxCollider : public Collider {
  public:
    BoxCollider() { phases_ = componentPhases<BoxCollider>(); }
    BoxCollider(const BoxCollider& o) : Collider(o) { phases_ = componentPhases<BoxCollider>(); }
    Vec3 size{1, 1, 1};
    std::unique_ptr<Component> clone() const override { return std::make_unique<BoxCollider>(*this); }
};

class SphereCollider : public Collider {
  public:
    SphereCollider() { phases_ = componentPhases<SphereCollider>(); }
    SphereCollider(const SphereCollider& o) : Collider(o) { phases_ = componentPhases<SphereCollider>(); }
    float radius = 0.5f;
    std::unique_ptr<Component> clone() const override { return std::make_unique<SphereCollider>(*this); }
};

class Rigidbody : public ComponentOf<Rigidbody> {
  public:
    float mass = 1;
    float drag = 0;
    float angularDrag = 0.05f;
    bool isKinematic = false;

    bool useGravity() const { return useGravity_; }
    void setUseGravity(bool on);
    bool freezeRotation() const { return freezeRotation_; }
    void setFreezeRotation(bool on);

    Vec3 velocity() const;
    void setVelocity(Vec3 v);
    Vec3 angularVelocity() const;
    void setAngularVelocity(Vec3 w);
    void addForce(Vec3 force, ForceMode mode = ForceMode::Force);
    void addTorque(Vec3 torque, ForceMode mode = ForceMode::Force);

    void onEnable() override;
    void onDisable() override;

    // Back-end data (owned by the physics world).
    void* backendHandle = nullptr;
    uint64_t syncedVersion = 0;
    // Used when no back end holds the body (null world, or before the body is created).
    Vec3 storedVelocity, storedAngularVelocity, pendingForce, pendingTorque;

  private:
    bool useGravity_ = true;
    bool freezeRotation_ = false;
};

struct Collision {
    Collider* collider = nullptr; // the other collider
    GameObject* gameObject = nullptr;
};

struct RaycastHit {
    float distance = 0;
    Vec3 point;
    Collider* collider = nullptr;
};

enum class ContactKind { CollisionEnter, TriggerEnter, TriggerStay, TriggerExit };

struct ContactEvent {
    ContactKind kind;
    Collider* a;
    Collider* b;
};

class PhysicsWorld {
  public:
    virtual ~PhysicsWorld() = default;
    virtual void addCollider(Collider& c) = 0;
    virtual void removeCollider(Collider& c) = 0;
    // The colliders the scene holds once loaded, switched on or not: a back end keeping data per collider
    // makes it now, so that switching a pooled object on in a running game allocates nothing.
    virtual void reserveColliders(size_t) {}
    virtual void addBody(Rigidbody& rb) = 0;
    virtual void removeBody(Rigidbody& rb) = 0;
    // Mass, gravity or rotation lock changed.
    virtual void bodySettingsChanged(Rigidbody& rb) = 0;

    virtual Vec3 velocity(const Rigidbody& rb) const = 0;
    virtual void setVelocity(Rigidbody& rb, Vec3 v) = 0;
    virtual Vec3 angularVelocity(const Rigidbody& rb) const = 0;
    virtual void setAngularVelocity(Rigidbody& rb, Vec3 w) = 0;
    virtual void addForce(Rigidbody& rb, Vec3 force, ForceMode mode) = 0;
    virtual void addTorque(Rigidbody& rb, Vec3 torque, ForceMode mode) = 0;

    // One simulation step of dt seconds: objects moved by hand since the last step move their bodies
    // first, then bodies write their poses back to their objects, then contacts are collected.
    virtual void step(float dt) = 0;
    // Contacts of the last step, in a deterministic order.
    virtual const std::vector<ContactEvent>& contacts() const = 0;

    // Closest hit along the ray within maxDistance; never the ignored collider. Triggers are hit only
    // when hitTriggers is set.
    virtual std::optional<RaycastHit> raycast(Vec3 origin, Vec3 direction, float maxDistance,
                                              const Collider* ignore = nullptr, bool hitTriggers = false) = 0;

    Vec3 gravity{0, -9.81f, 0};
};

// Calls the contact callbacks of the components on both objects of every contact of the last step.
void dispatchContacts(PhysicsWorld& world);

} // namespace tessaro
