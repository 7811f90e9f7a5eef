// The physics step of a running game against a bare Bullet world holding the same bodies and making the
// same moves, stepped in lockstep in the same run.
//
// Before each of the game's steps the bare world is brought to the scene as the step will find it
// (untimed): colliders that came or went are added or removed, and the poses, sizes and velocities that
// differ from what the bare world holds become that step's moves. Then the bare world's work is timed: the
// moves, one Bullet sub-step, a walk over the contact points. The game's step is timed alone. The run is
// checked to be still running at the end, and the bare world to have taken a step for each of the
// game's, over as many colliders as the scene holds.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <vector>

#include "apps/tessaro/bot_input.hpp"
#include "content/sample_scene.hpp"
#include "foundations/names.hpp"
#include "platform/bullet/bullet_physics.hpp"
#include "platform/headless/memory_preferences_storage.hpp"
#include "platform/physics.hpp"
#include "run/deplacemennt.hpp"
#include "tests/support/allocation_counter.hpp"

using namespace tessaro;

namespace {

using Clock = std::chrono::steady_clock;

btVector3 bt(Vec3 v) {
    return {v.x, v.y, v.z};
}

bool sameBits(const btTransform& a, const btTransform& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// What a bare Bullet program would hold for the same colliders.
class BareWorld {
  public:
    BareWorld() {
        world_.setGravity({0, 0, 0});
        world_.setForceUpdateAllAabbs(false);
    }
    ~BareWorld() {
        for (auto& [c, item] : items_)
            world_.removeCollisionObject(item.object.get());
    }

    // Untimed: brings the bare world to the scene's colliders and lists what moved.
    void prepare(Scene& scene) {
        ++generation_;
        moves_.clear();
        colliders_ = 0;
        for (Component* c : scene.componentList()) {
            auto* collider = dynamic_cast<Collider*>(c);
            if (!collider || !collider->isActiveAndEnabled())
                continue;
            ++colliders_;
            Rigidbody* rb = collider->attachedRigidbody();
            bool dynamic = rb && rb->isActiveAndEnabled() && !rb->isKinematic;
            const Transform& t = collider->transform();
            Vec3 scale = t.lossyScale();
            Vec3 size;
            if (auto* box = dynamic_cast<BoxCollider*>(collider))
                size = {std::fabs(box->size.x * scale.x), std::fabs(box->size.y * scale.y),
                        std::fabs(box->size.z * scale.z)};
            else if (auto* sphere = dynamic_cast<SphereCollider*>(collider))
                size =
                    Vec3{1, 1, 1} * (2 * sphere->radius *
                                     std::max({std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)}));
            Quat q = t.rotation();
            Vec3 p = t.position() + q.rotate(scaled(collider->center, scale));
            btTransform pose(btQuaternion(q.x, q.y, q.z, q.w), bt(p));

            auto [it, added] = items_.try_emplace(collider);
            Item& item = it->second;
            item.seen = generation_;
            if (added)
                create(item, *collider, rb, dynamic, size, pose);
            // A body is driven by its velocity; it is placed by hand only when the game put it elsewhere.
            Move m{&item, pose, bt(size), dynamic ? bt(rb->velocity()) : btVector3(0, 0, 0)};
            m.resized = !(m.size == item.size);
            m.placed = m.resized || !sameBits(pose, item.object->getWorldTransform());
            if (m.placed)
                ++placed_;
            if (m.placed || dynamic) {
                item.size = m.size;
                moves_.push_back(m);
            }
        }
        for (auto it = items_.begin(); it != items_.end();) {
            if (it->second.seen != generation_) {
                world_.removeCollisionObject(it->second.object.get());
                it = items_.erase(it);
            } else {
                ++it;
            }
        }
    }

    // Timed: the moves, one sub-step, the contact points.
    void step(float dt) {
        for (const Move& m : moves_) {
            btCollisionObject& o = *m.item->object;
            if (m.resized)
                m.item->shape->setLocalScaling(m.size);
            if (m.item->body)
                m.item->body->setLinearVelocity(m.velocity);
            if (m.placed) {
                o.setWorldTransform(m.pose);
                world_.updateSingleAabb(&o);
            }
        }
        world_.stepSimulation(dt, 0);
        int touching = 0;
        for (int i = 0; i < dispatcher_.getNumManifolds(); ++i) {
            btPersistentManifold* manifold = dispatcher_.getManifoldByIndexInternal(i);
            for (int k = 0; k < manifold->getNumContacts(); ++k)
                touching += manifold->getContactPoint(k).getDistance() < 0.01f;
        }
        touching_ = touching;
    }

    size_t objects() const { return items_.size(); }
    // The scene's active colliders at the last prepare.
    size_t colliders() const { return colliders_; }
    // Colliders placed by hand since the last look.
    uint64_t placed() const { return placed_; }
    int touching() const { return touching_; }

  private:
    struct Item {
        std::unique_ptr<btBoxShape> shape;
        std::unique_ptr<btCollisionObject> object;
        btRigidBody* body = nullptr; // object, when it is a dynamic body
        btVector3 size{1, 1, 1};
        uint64_t seen = 0;
    };
    struct Move {
        Item* item;
        btTransform pose;
        btVector3 size, velocity;
        bool resized = false, placed = false;
    };

    void create(Item& item, const Collider& collider, const Rigidbody* rb, bool dynamic, Vec3 size,
                const btTransform& pose) {
        item.shape = std::make_unique<btBoxShape>(btVector3(0.5f, 0.5f, 0.5f));
        item.size = bt(size);
        item.shape->setLocalScaling(item.size);
        if (dynamic) {
            btVector3 inertia;
            item.shape->calculateLocalInertia(rb->mass, inertia);
            auto body = std::make_unique<btRigidBody>(rb->mass, nullptr, item.shape.get(), inertia);
            body->setWorldTransform(pose);
            body->setAngularFactor(rb->freezeRotation() ? 0.f : 1.f);
            body->forceActivationState(DISABLE_DEACTIVATION);
            item.body = body.get();
            world_.addRigidBody(body.get());
            item.object = std::move(body);
            return;
        }
        item.object = std::make_unique<btCollisionObject>();
        item.object->setCollisionShape(item.shape.get());
        item.object->setWorldTransform(pose);
        int flags = collider.isTrigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0;
        bool kinematic = rb != nullptr;
        flags |= kinematic ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
        item.object->setCollisionFlags(flags);
        item.object->forceActivationState(kinematic ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
        world_.addCollisionObject(
            item.object.get(), kinematic ? btBroadphaseProxy::DefaultFilter : btBroadphaseProxy::StaticFilter,
            kinematic ? btBroadphaseProxy::AllFilter
                      : btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
    }

    btDefaultCollisionConfiguration config_;
    btCollisionDispatcher dispatcher_{&config_};
    btDbvtBroadphase broadphase_;
    btSequentialImpulseConstraintSolver solver_;
    btDiscreteDynamicsWorld world_{&dispatcher_, &broadphase_, &solver_, &config_};
    std::unordered_map<const Collider*, Item> items_;
    std::vector<Move> moves_;
    uint64_t generation_ = 0, placed_ = 0;
    size_t colliders_ = 0;
    int touching_ = 0;
};

// The game's own world, with its step timed; before each step the bare world catches up and is stepped.
class LockstepWorld : public PhysicsWorld {
  public:
    explicit LockstepWorld(std::unique_ptr<PhysicsWorld> inner) : inner_(std::move(inner)) {}

    void addCollider(Collider& c) override { inner_->addCollider(c); }
    void removeCollider(Collider& c) override { inner_->removeCollider(c); }
    void addBody(Rigidbody& rb) override { inner_->addBody(rb); }
    void removeBody(Rigidbody& rb) override { inner_->removeBody(rb); }
    void bodySettingsChanged(Rigidbody& rb) override { inner_->bodySettingsChanged(rb); }
    Vec3 velocity(const Rigidbody& rb) const override { return inner_->velocity(rb); }
    void setVelocity(Rigidbody& rb, Vec3 v) override { inner_->setVelocity(rb, v); }
    Vec3 angularVelocity(const Rigidbody& rb) const override { return inner_->angularVelocity(rb); }
    void setAngularVelocity(Rigidbody& rb, Vec3 w) override { inner_->setAngularVelocity(rb, w); }
    void addForce(Rigidbody& rb, Vec3 f, ForceMode mode) override { inner_->addForce(rb, f, mode); }
    void addTorque(Rigidbody& rb, Vec3 t, ForceMode mode) override { inner_->addTorque(rb, t, mode); }
    const std::vector<ContactEvent>& contacts() const override { return inner_->contacts(); }
    std::optional<RaycastHit> raycast(Vec3 origin, Vec3 direction, float maxDistance, const Collider* ignore,
                                      bool hitTriggers) override {
        return inner_->raycast(origin, direction, maxDistance, ignore, hitTriggers);
    }

    void step(float dt) override {
        inner_->gravity = gravity;
        if (scene && measuring) {
            bare.prepare(*scene);
            auto t0 = Clock::now();
            bare.step(dt);
            auto t1 = Clock::now();
            bareSeconds += std::chrono::duration<double>(t1 - t0).count();
            ++bareSteps;
        }
        auto t0 = Clock::now();
        long long allocsBefore = test::allAllocations.load();
        inner_->step(dt);
        auto t1 = Clock::now();
        if (measuring) {
            gameSeconds += std::chrono::duration<double>(t1 - t0).count();
            allocs += test::allAllocations.load() - allocsBefore;
            ++steps;
        }
    }

    Scene* scene = nullptr;
    bool measuring = false;
    BareWorld bare;
    double gameSeconds = 0, bareSeconds = 0;
    long long allocs = 0;
    int64_t steps = 0, bareSteps = 0;

  private:
    std::unique_ptr<PhysicsWorld> inner_;
};

} // namespace

// Steady running, as in the frame benchmark: the cube above the obstacles, every pool in use.
static void BM_PhysicsStepOverBareBullet(benchmark::State& state) {
    MemoryPreferencesStorage storage;
    Preferences prefs{&storage};
    LockstepWorld* lockstep = nullptr;
    Runtime::Services s;
    s.prefs = &prefs;
    s.physics = [&lockstep] {
        auto world = std::make_unique<LockstepWorld>(makeBulletPhysicsWorld());
        lockstep = world.get();
        return world;
    };
    s.seed = 5;
    Runtime rt(s);
    app::BotInput bot(rt, {.pressStartOnce = true});
    rt.setInputSource(&bot);
    content::registerScenes(rt);
    rt.loadScene(names::SampleScene);
    Deplacemennt* player = content::player(rt.scene());
    for (int i = 0; player && i < 2000 && !player->Strt; ++i)
        rt.frame();
    if (!player || !player->Strt)
        return state.SkipWithError("the run did not start");
    Transform& t = player->transform();
    t.setPosition({t.position().x, 6, 0});
    rt.runFrames(12000);
    lockstep->scene = &rt.scene();
    lockstep->measuring = true;
    lockstep->bare.prepare(rt.scene()); // the bare world is built before the first measured step
    uint64_t placedBefore = lockstep->bare.placed();
    for (auto _ : state)
        rt.frame();
    lockstep->measuring = false;
    if (!player->Strt)
        return state.SkipWithError("the run ended: the steps measured were not running");
    if (lockstep->steps == 0 || lockstep->bareSteps != lockstep->steps)
        return state.SkipWithError("the bare world did not take one step for each of the game's");
    if (lockstep->bare.objects() != lockstep->bare.colliders() || lockstep->bare.objects() == 0)
        return state.SkipWithError("the bare world does not hold the scene's colliders");
    double steps = static_cast<double>(lockstep->steps);
    state.counters["game_us"] = lockstep->gameSeconds * 1e6 / steps;
    state.counters["bare_us"] = lockstep->bareSeconds * 1e6 / steps;
    state.counters["game_over_bare"] = lockstep->gameSeconds / lockstep->bareSeconds;
    state.counters["bodies"] = static_cast<double>(lockstep->bare.objects());
    state.counters["moved_per_step"] = static_cast<double>(lockstep->bare.placed() - placedBefore) / steps;
    state.counters["allocs_per_step"] = static_cast<double>(lockstep->allocs) / steps;
}
BENCHMARK(BM_PhysicsStepOverBareBullet)->Unit(benchmark::kMicrosecond)->Iterations(20000);
