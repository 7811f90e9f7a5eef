#include "platform/bullet/bullet_physics.hpp"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

#include "platform/bullet/dbvt_rebalance.hpp"
#include "platform/runtime/runtime.hpp"
#include "platform/runtime/scene.hpp"

namespace tessaro {

namespace {

// Half extents and radii are kept within these bounds: Bullet misbehaves on empty or inverted shapes,
// and a dynamic body with an AABB of a million units is switched off by Bullet.
constexpr float kMinExtent = 1e-3f;
constexpr float kMaxExtent = 1e6f;
constexpr float kMinMass = 1e-4f;
// Solid colliders start touching this close (a resting box reports its ground reliably).
constexpr float kContactOffset = 0.01f;
// Rays longer than this are cut: Bullet works in single precision.
constexpr float kMaxRayLength = 1e6f;
constexpr float kFriction = 0.6f;
// Steps between two balanced rebuilds of the broad phase's tree of standing objects (one second).
constexpr int kRebalanceSteps = 100;

// Stored as the Bullet object's user index, it tells whether the user pointer is a BodyEntry or a
// ColliderEntry. It must be checked before the pointer is cast.
enum OwnerKind { kBodyObject = 1, kColliderObject = 2 };

bool finite(Vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
btVector3 toBt(Vec3 v) {
    return {v.x, v.y, v.z};
}
Vec3 toVec(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
Quat toQuat(const btQuaternion& q) {
    return {q.x(), q.y(), q.z(), q.w()};
}

btQuaternion toBt(Quat q) {
    float len2 = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    // A zero or non-finite quaternion cannot be normalised, so it becomes no rotation. The bound
    // is on the squared length, which means a length of about 1e-6.
    if (!std::isfinite(len2) || len2 < 1e-12f)
        return btQuaternion::getIdentity();
    btQuaternion b(q.x, q.y, q.z, q.w);
    return b.normalize();
}

// Sets the flag but never clears it, so one flag can gather the result of several axes. Infinity
// ends at the upper bound.
float clampExtent(float v, bool& degenerate) {
    if (!(v >= kMinExtent)) { // also NaN
        degenerate = true;
        return kMinExtent;
    }
    if (v > kMaxExtent) {
        degenerate = true;
        return kMaxExtent;
    }
    return v;
}

Vec3 absVec(Vec3 v) {
    return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)};
}

// Bitwise equality: a NaN field compares equal to itself, so a bad value is rebuilt (and logged) once.
bool sameBits(Vec3 a, Vec3 b) {
    // The price of comparing bits is that 0 and -0 differ, which merely costs one more rebuild.
    return std::memcmp(&a, &b, sizeof a) == 0;
}
bool sameBits(float a, float b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Mass as Bullet gets it: zero, negative or NaN masses would make a static or broken body.
float usableMass(float m) {
    // An infinite mass passes this test and is cut to the upper bound below.
    if (std::isnan(m) || m < kMinMass)
        return kMinMass;
    return std::min(m, kMaxExtent);
}

} // namespace

struct BulletPhysicsWorld::Impl {
    struct BodyEntry;

    struct ColliderEntry {
        Collider* collider = nullptr;
        // The collider's kind, found once: a cast per collider and sync was the hottest thing here.
        BoxCollider* box = nullptr;
        SphereCollider* sphere = nullptr;
        uint64_t order = 0;
        bool trigger = false;
        BodyEntry* body = nullptr; // the body it moves with, if any
        std::unique_ptr<btCollisionShape> shape;
        std::unique_ptr<btCollisionShape> retired; // the previous shape, until nothing points at it
        // Own collision object: static solids and every trigger (a trigger on a body follows the body).
        std::unique_ptr<btCollisionObject> object;
        btVector3 offset{0, 0, 0}; // centre in the object's frame, scaled
        // What the shape was built from.
        Vec3 builtSize, builtCenter, builtScale;
        float builtRadius = 0;
        uint64_t syncedVersion = 0;
        bool builtSphere = false; // the kind of shape built
    };

    // Mirror of one rigid body. The compound points at shapes owned by the collider entries, so it
    // must be rebuilt before one of those shapes is freed.
    struct BodyEntry {
        Rigidbody* rb = nullptr;
        std::unique_ptr<btRigidBody> body;
        std::unique_ptr<btCompoundShape> compound;
        // Stands in for the shape of a body without solid colliders; such a body never collides.
        btSphereShape placeholder{0.05f};
        std::vector<ColliderEntry*> solids; // compound children, in order of addition
        std::vector<ColliderEntry*> triggers;
        Vec3 accel, torque, angularAccel; // accumulated until the next step
        // The field as last seen, before clamping, so the sync notices edits and does not reapply
        // an unusable mass on each step.
        float mass = 1;
        bool kinematic = false;
        bool frozen = false;
        // Set when the list of solids changed but the compound was not rebuilt yet; rebuildBody
        // clears it.
        bool shapeDirty = false;
        bool inWorld = false;
        uint64_t syncedVersion = 0;
    };

    // Two colliders in contact, smaller creation number first. The same contact thus has one key,
    // whichever side Bullet names first.
    struct Pair {
        uint64_t a, b; // orders, a < b
        ColliderEntry* ea;
        ColliderEntry* eb;
        bool trigger;
        bool operator<(const Pair& o) const { return a != o.a ? a < o.a : b < o.b; }
        bool sameAs(const Pair& o) const { return a == o.a && b == o.b; }
    };

    // Only pairs that may report something go to the narrow phase.
    struct Filter : btOverlapFilterCallback {
        // Two colliders without bodies have nothing to report, nor do parts of one body, such as a
        // trigger and a solid riding on it. A body without solids has only its placeholder shape.
        // While this callback is installed Bullet does not test groups and masks, so this is the
        // whole rule for pairs.
        bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
            auto* o0 = static_cast<btCollisionObject*>(p0->m_clientObject);
            auto* o1 = static_cast<btCollisionObject*>(p1->m_clientObject);
            BodyEntry* b0 = bodyOf(o0);
            BodyEntry* b1 = bodyOf(o1);
            if (!b0 && !b1)
                return false;
            if (b0 && b0 == b1)
                return false;
            if (o0->getUserIndex() == kBodyObject && b0->solids.empty())
                return false;
            if (o1->getUserIndex() == kBodyObject && b1->solids.empty())
                return false;
            return true;
        }
    };

    // Null for a collider that moves with no body.
    static BodyEntry* bodyOf(const btCollisionObject* o) {
        if (o->getUserIndex() == kBodyObject)
            return static_cast<BodyEntry*>(o->getUserPointer());
        return static_cast<ColliderEntry*>(o->getUserPointer())->body;
    }

    // The collider a contact point or ray hit belongs to; child is the compound child index.
    static ColliderEntry* colliderOf(const btCollisionObject* o, int child) {
        if (o->getUserIndex() == kColliderObject)
            return static_cast<ColliderEntry*>(o->getUserPointer());
        auto* b = static_cast<BodyEntry*>(o->getUserPointer());
        if (b->solids.empty())
            return nullptr;
        if (child >= 0 && static_cast<size_t>(child) < b->solids.size())
            return b->solids[static_cast<size_t>(child)];
        return b->solids.front();
    }

    explicit Impl(PhysicsWorld& owner)
        : owner(owner), config(poolSizes()), dispatcher(&config),
          world(&dispatcher, &broadphase, &solver, &config) {
        world.setGravity({0, 0, 0}); // gravity is integrated per body, with the rest of the forces
        world.setForceUpdateAllAabbs(false);
        world.getPairCache()->setOverlapFilterCallback(&filter);
        // Pairs are found once a step, the tree of moving objects against itself and against the tree of
        // standing ones, instead of by two tree queries for every object moved by hand (the shuttling
        // obstacles alone move two dozen times a step). The same pairs reach the narrow phase.
        broadphase.m_deferedcollide = true;
        btContactSolverInfo& info = world.getSolverInfo();
        info.m_numIterations = 10;
        info.m_solverMode = SOLVER_USE_WARMSTARTING | SOLVER_SIMD; // never SOLVER_RANDMIZE_ORDER
        info.m_splitImpulse = 1;
        // Every penetration is resolved by position correction: velocity-based recovery makes a box land
        // with a hop.
        info.m_splitImpulsePenetrationThreshold = 0;
        info.m_erp = 0.2f;
        info.m_erp2 = 0.8f;
    }

    ~Impl() {
        // Take everything out of the Bullet world before any object goes; components are not touched.
        for (auto& b : bodies)
            if (b->inWorld)
                world.removeRigidBody(b->body.get());
        for (auto& c : colliders)
            if (c->object)
                world.removeCollisionObject(c->object.get());
    }

    // Bullet's pools of contact manifolds and collision algorithms hold 4096 of each by default, some 4 MB
    // written at once: the game's bodies touch a few dozen things at most (and past the pool Bullet
    // allocates more).
    static btDefaultCollisionConstructionInfo poolSizes() {
        btDefaultCollisionConstructionInfo info;
        info.m_defaultMaxPersistentManifoldPoolSize = 256;
        info.m_defaultMaxCollisionAlgorithmPoolSize = 256;
        return info;
    }

    PhysicsWorld& owner;
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher;
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world;
    Filter filter;
    DbvtRebalancer rebalancer;
    int stepsSinceRebalance = 0;

    // Creation order: every walk over bodies and colliders goes through these.
    std::vector<std::unique_ptr<BodyEntry>> bodies;
    std::vector<std::unique_ptr<ColliderEntry>> colliders;
    // The entries of removed colliders, with their collision object and shape: a pooled object switched
    // off and on again (the track's chance obstacles) takes one back instead of allocating.
    std::vector<std::unique_ptr<ColliderEntry>> spareColliders;
    // Lookup only, never walked. A collider's entry is found through its backendHandle.
    std::unordered_map<const Rigidbody*, BodyEntry*> bodyIndex;
    std::unordered_set<const void*> warned;
    uint64_t nextOrder = 1;

    // touching holds the previous step's pairs, sorted; current is filled anew and then swapped
    // with it, which also reuses the memory.
    std::vector<Pair> touching, current;
    std::vector<ContactEvent> events;

    // ------------------------------------------------------------ helpers

    void warnOnce(const Component& c, std::string_view what) {
        if (!warned.insert(&c).second)
            return;
        c.scene().runtime().log().warning(LogLine() << "Physics: " << what << " on \""
                                                    << c.gameObject().name() << "\"");
    }

    BodyEntry* find(const Rigidbody& rb) const {
        auto it = bodyIndex.find(&rb);
        return it == bodyIndex.end() ? nullptr : it->second;
    }

    // Entries live as long as the world (removed ones wait as spares), so the handle can be read; a copy
    // of a collider starts without one.
    static ColliderEntry* find(const Collider& c) {
        auto* e = static_cast<ColliderEntry*>(c.backendHandle);
        return e && e->collider == &c ? e : nullptr;
    }

    void reserveColliders(size_t count) {
        rebalancer.reserve(count);
        colliders.reserve(count);
        spareColliders.reserve(count);
        while (colliders.size() + spareColliders.size() < count)
            spareColliders.push_back(std::make_unique<ColliderEntry>());
    }

    // The pose without scale, which buildShape works into the shape and offset. Only bad axes are
    // replaced: a position of (NaN, 2, 3) becomes (0, 2, 3).
    btTransform objectPose(const Component& c) {
        const Transform& t = c.transform();
        Vec3 p = t.position();
        if (!finite(p)) {
            warnOnce(c, "non-finite position, using the origin");
            p = {std::isfinite(p.x) ? p.x : 0, std::isfinite(p.y) ? p.y : 0, std::isfinite(p.z) ? p.z : 0};
        }
        return btTransform(toBt(t.rotation()), toBt(p));
    }

    btTransform colliderPose(const ColliderEntry& e) {
        // With a body, Bullet's own pose is the base and not the scene transform, so a trigger
        // follows the body wherever Bullet has it.
        btTransform base = e.body ? e.body->body->getWorldTransform() : objectPose(*e.collider);
        return base * btTransform(btQuaternion::getIdentity(), e.offset);
    }

    // Builds the shape from the collider's fields and its object's scale. Returns true if it changed.
    bool buildShape(ColliderEntry& e, Vec3 scale) {
        Collider& c = *e.collider;
        BoxCollider* box = e.box;
        SphereCollider* sphere = e.sphere;
        Vec3 size = box ? box->size : Vec3{};
        float radius = sphere ? sphere->radius : 0;
        bool same = e.shape && sameBits(size, e.builtSize) && sameBits(c.center, e.builtCenter) &&
                    sameBits(scale, e.builtScale) && sameBits(radius, e.builtRadius);
        if (same)
            return false;
        e.builtSize = size;
        e.builtCenter = c.center;
        e.builtScale = scale;
        e.builtRadius = radius;

        e.retired = std::move(e.shape);
        bool degenerate = false;
        Vec3 s = absVec(scale);
        e.builtSphere = sphere != nullptr;
        if (sphere) {
            float m = std::max({s.x, s.y, s.z});
            e.shape = std::make_unique<btSphereShape>(clampExtent(std::fabs(radius) * m, degenerate));
        } else {
            Vec3 h = scaled(absVec(size), s) * 0.5f;
            e.shape = std::make_unique<btBoxShape>(btVector3(
                clampExtent(h.x, degenerate), clampExtent(h.y, degenerate), clampExtent(h.z, degenerate)));
        }
        Vec3 o = scaled(c.center, scale);
        if (!finite(o) || std::fabs(o.x) > kMaxExtent || std::fabs(o.y) > kMaxExtent ||
            std::fabs(o.z) > kMaxExtent) {
            degenerate = true;
            o = {};
        }
        e.offset = toBt(o);
        if (degenerate)
            warnOnce(c, "collider with an unusable size or centre, clamped");
        return true;
    }

    // Expects the object to be outside the world, with e.body and e.trigger already set, since the
    // flags, the pose and the activation state follow from them.
    void insertObject(ColliderEntry& e) {
        btCollisionObject& o = *e.object;
        o.setCollisionShape(e.shape.get());
        int flags = e.trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0;
        // A trigger riding on a body is moved by hand each step, which makes it kinematic for
        // Bullet; without a body the collider stands still.
        flags |= e.body ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
        o.setCollisionFlags(flags);
        o.setWorldTransform(colliderPose(e));
        // Static objects sleep (no per-step AABB refresh); they still touch awake bodies.
        o.forceActivationState(e.body ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
        world.addCollisionObject(&o, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    }

    // (Re)creates the standalone object of a collider that has one.
    void placeStandalone(ColliderEntry& e) {
        if (e.object)
            world.removeCollisionObject(e.object.get());
        else {
            e.object = std::make_unique<btCollisionObject>();
            e.object->setUserPointer(&e);
            e.object->setUserIndex(kColliderObject);
            e.object->setFriction(kFriction);
        }
        insertObject(e);
    }

    void dropStandalone(ColliderEntry& e) {
        if (!e.object)
            return;
        // Out of the world first: Bullet holds a plain pointer to the object.
        world.removeCollisionObject(e.object.get());
        e.object.reset();
    }

    // Needs the current compound and b.kinematic, so rebuildBody sets both before calling it.
    void applyMass(BodyEntry& b) {
        b.mass = b.rb->mass;
        if (b.kinematic) {
            b.body->setMassProps(0, btVector3(0, 0, 0));
        } else {
            float m = usableMass(b.rb->mass);
            if (m != b.rb->mass)
                warnOnce(*b.rb, "rigid body with an unusable mass, clamped");
            // A solid unit cube has the inertia m * (1 + 1) / 12 on each axis, which is m / 6.
            btVector3 inertia(m / 6, m / 6, m / 6); // a unit cube, for a body without solid colliders
            if (!b.solids.empty())
                b.compound->calculateLocalInertia(m, inertia);
            b.body->setMassProps(m, inertia);
        }
        // A zero mass marks the body static: a kinematic body is moved by hand, so it is not.
        int flags = b.body->getCollisionFlags() &
                    ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
        if (b.kinematic)
            flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        b.body->setCollisionFlags(flags);
        // Bullet keeps the world-space inverse inertia cached, and integrate and addTorque read
        // it, so it is refreshed with the mass.
        b.body->updateInertiaTensor();
    }

    void applySettings(BodyEntry& b) {
        b.frozen = b.rb->freezeRotation();
        // A zero factor keeps the solver from turning the body; spin it already had is not removed
        // by that and is cleared separately.
        b.body->setAngularFactor(b.frozen ? 0.f : 1.f);
        if (b.frozen)
            b.body->setAngularVelocity({0, 0, 0});
    }

    // Rebuilds the body's shape from its solid colliders and puts it (back) in the world.
    void rebuildBody(BodyEntry& b) {
        // Removed before its shape changes, so Bullet forgets pairs cached with the old compound;
        // adding it again lets Filter judge the new list of solids.
        if (b.inWorld)
            world.removeRigidBody(b.body.get());
        // This order becomes the compound's child order, which colliderOf relies on to turn a
        // child index into a collider.
        std::sort(b.solids.begin(), b.solids.end(), [](auto* x, auto* y) { return x->order < y->order; });
        b.compound = std::make_unique<btCompoundShape>(false, static_cast<int>(b.solids.size()));
        for (ColliderEntry* s : b.solids)
            b.compound->addChildShape(btTransform(btQuaternion::getIdentity(), s->offset), s->shape.get());
        b.body->setCollisionShape(b.solids.empty() ? static_cast<btCollisionShape*>(&b.placeholder)
                                                   : static_cast<btCollisionShape*>(b.compound.get()));
        b.kinematic = b.rb->isKinematic;
        applyMass(b);
        applySettings(b);
        world.addRigidBody(b.body.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
        // The body must not fall asleep: integrate writes velocities directly, and in Bullet that
        // does not wake a sleeping body.
        b.body->forceActivationState(DISABLE_DEACTIVATION);
        b.body->setGravity({0, 0, 0});
        b.inWorld = true;
        b.shapeDirty = false;
    }

    // A solid only marks the body dirty, so several can be attached before one rebuild. A trigger
    // is placed again at once, because its flags and pose now come from the body.
    void attach(ColliderEntry& e, BodyEntry& b) {
        e.body = &b;
        if (e.trigger) {
            b.triggers.push_back(&e);
            placeStandalone(e);
        } else {
            dropStandalone(e);
            b.solids.push_back(&e);
            b.shapeDirty = true;
        }
    }

    // Only undoes the links. The caller still has to place or drop the collider's own object and
    // see that the body is rebuilt.
    void detach(ColliderEntry& e) {
        BodyEntry* b = e.body;
        if (!b)
            return;
        std::erase(b->solids, &e);
        std::erase(b->triggers, &e);
        if (!e.trigger)
            b->shapeDirty = true;
        e.body = nullptr;
    }

    // Keeps the next comparison from reading a freed entry. It also means that removing a collider
    // produces no exit event for its pairs.
    void forgetPairs(const ColliderEntry& e) {
        std::erase_if(touching, [&](const Pair& p) { return p.ea == &e || p.eb == &e; });
    }

    // Triggers on a body are separate Bullet objects, so nothing in Bullet moves them along; this
    // has to run whenever the body's pose changes.
    void followBody(BodyEntry& b) {
        for (ColliderEntry* t : b.triggers) {
            t->object->setWorldTransform(colliderPose(*t));
            world.updateSingleAabb(t->object.get());
        }
    }

    // ------------------------------------------------------------ lifecycle

    void addCollider(Collider& c) {
        if (find(c))
            return;
        std::unique_ptr<ColliderEntry> owned;
        if (spareColliders.empty()) {
            owned = std::make_unique<ColliderEntry>();
        } else {
            owned = std::move(spareColliders.back());
            spareColliders.pop_back();
        }
        ColliderEntry& e = *owned;
        e.collider = &c;
        e.box = dynamic_cast<BoxCollider*>(&c);
        e.sphere = dynamic_cast<SphereCollider*>(&c);
        if (e.shape && e.builtSphere != (e.sphere != nullptr))
            e.shape.reset(); // a spare of the other kind: built again below
        e.body = nullptr;
        e.retired.reset();
        e.order = nextOrder++;
        e.trigger = c.isTrigger;
        e.syncedVersion = c.transform().version();
        colliders.push_back(std::move(owned));
        c.backendHandle = &e;
        buildShape(e, c.transform().lossyScale());
        Rigidbody* rb = c.attachedRigidbody();
        BodyEntry* b = rb ? find(*rb) : nullptr;
        if (b) {
            attach(e, *b);
            rebuildBody(*b);
        } else {
            placeStandalone(e);
        }
    }

    void removeCollider(Collider& c) {
        ColliderEntry* e = find(c);
        if (!e)
            return;
        forgetPairs(*e);
        BodyEntry* b = e->body;
        detach(*e);
        if (e->object)
            world.removeCollisionObject(e->object.get()); // kept for the entry's next collider
        if (b)
            rebuildBody(*b);
        c.backendHandle = nullptr;
        auto found =
            std::find_if(colliders.begin(), colliders.end(), [&](const auto& p) { return p.get() == e; });
        e->collider = nullptr;
        e->box = nullptr;
        e->sphere = nullptr;
        spareColliders.push_back(std::move(*found));
        colliders.erase(found);
    }

    void addBody(Rigidbody& rb) {
        if (find(rb))
            return;
        auto owned = std::make_unique<BodyEntry>();
        BodyEntry& b = *owned;
        b.rb = &rb;
        b.kinematic = rb.isKinematic;
        // Mass 1 and the placeholder are provisional; rebuildBody puts in the real values. There
        // is no motion state, because syncFromScene and writeBack copy poses by hand.
        btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, &b.placeholder);
        info.m_friction = kFriction;
        // The pose must be right from the start: attach places triggers relative to it.
        info.m_startWorldTransform = objectPose(rb);
        b.body = std::make_unique<btRigidBody>(info);
        b.body->setUserPointer(&b);
        b.body->setUserIndex(kBodyObject);
        b.body->setFlags(b.body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
        b.syncedVersion = rb.transform().version();
        bodies.push_back(std::move(owned));
        bodyIndex.emplace(&rb, &b);
        rb.backendHandle = &b;
        // Colliders already on the object now move with it.
        for (auto& c : colliders)
            if (!c->body && c->collider->attachedRigidbody() == &rb)
                attach(*c, b);
        rebuildBody(b);
        // Only after rebuildBody, which sets b.frozen: a frozen body then ignores the stored spin.
        setVelocity(b, rb.storedVelocity);
        setAngularVelocity(b, rb.storedAngularVelocity);
        followBody(b);
    }

    void removeBody(Rigidbody& rb) {
        BodyEntry* b = find(rb);
        if (!b)
            return;
        // Keep the last velocities for reads while the body is off.
        rb.storedVelocity = toVec(b->body->getLinearVelocity());
        rb.storedAngularVelocity = toVec(b->body->getAngularVelocity());
        if (b->inWorld)
            world.removeRigidBody(b->body.get());
        b->inWorld = false;
        // Its colliders stay, as static ones.
        std::vector<ColliderEntry*> attached = b->solids;
        attached.insert(attached.end(), b->triggers.begin(), b->triggers.end());
        std::sort(attached.begin(), attached.end(), [](auto* x, auto* y) { return x->order < y->order; });
        for (ColliderEntry* c : attached) {
            // With the link to the body gone, placeStandalone gives the collider static flags and
            // the pose of its own transform. Its touching pairs are kept, so the next step can
            // still report a trigger exit.
            detach(*c);
            placeStandalone(*c);
        }
        bodyIndex.erase(&rb);
        rb.backendHandle = nullptr;
        std::erase_if(bodies, [&](const auto& p) { return p.get() == b; });
    }

    // ------------------------------------------------------------ velocities and forces

    void setVelocity(BodyEntry& b, Vec3 v) {
        // A bad value leaves the previous velocity in place.
        if (!finite(v))
            return warnOnce(*b.rb, "non-finite velocity ignored");
        b.body->setLinearVelocity(toBt(v));
    }

    void setAngularVelocity(BodyEntry& b, Vec3 w) {
        if (!finite(w))
            return warnOnce(*b.rb, "non-finite angular velocity ignored");
        if (!b.frozen)
            b.body->setAngularVelocity(toBt(w));
    }

    // Reads the field itself, so a mass edited since the last sync counts at once.
    static float invMass(const BodyEntry& b) { return 1.f / usableMass(b.rb->mass); }

    // Force and Acceleration are collected until the next step, the other two change the velocity
    // now. With mass 2, a Force of 10 adds 5 to the acceleration, which is 0.1 of velocity over a
    // step of 0.02; an Impulse of 10 adds 5 at once.
    void addForce(BodyEntry& b, Vec3 f, ForceMode mode) {
        if (!finite(f))
            return warnOnce(*b.rb, "non-finite force ignored");
        switch (mode) {
        case ForceMode::Force:
            b.accel += f * invMass(b);
            break;
        case ForceMode::Acceleration:
            b.accel += f;
            break;
        case ForceMode::Impulse:
            b.body->setLinearVelocity(b.body->getLinearVelocity() + toBt(f * invMass(b)));
            break;
        case ForceMode::VelocityChange:
            b.body->setLinearVelocity(b.body->getLinearVelocity() + toBt(f));
            break;
        }
    }

    void addTorque(BodyEntry& b, Vec3 t, ForceMode mode) {
        if (!finite(t))
            return warnOnce(*b.rb, "non-finite torque ignored");
        if (b.frozen || b.kinematic)
            return;
        switch (mode) {
        case ForceMode::Force:
            // Kept apart from angularAccel because the inverse inertia is applied to the torque
            // only in integrate, with the body's orientation at that time.
            b.torque += t;
            break;
        case ForceMode::Acceleration:
            b.angularAccel += t;
            break;
        case ForceMode::Impulse:
            b.body->setAngularVelocity(b.body->getAngularVelocity() +
                                       b.body->getInvInertiaTensorWorld() * toBt(t));
            break;
        case ForceMode::VelocityChange:
            b.body->setAngularVelocity(b.body->getAngularVelocity() + toBt(t));
            break;
        }
    }

    // ------------------------------------------------------------ stepping

    // Objects moved, scaled or reshaped by hand since the last look move their Bullet counterparts.
    // full: also catch field edits (solid/trigger switches, sizes, centres, radii, body settings); once per
    // step is enough for those. Otherwise only what moved since the last sync (rays, after a step).
    // solidsOnly: leave trigger colliders for later (a ray that cannot hit them need not see them move).
    void syncFromScene(bool full = true, bool solidsOnly = false) {
        if (full) {
            // Colliders switched between solid and trigger come back as new colliders.
            std::vector<Collider*> flipped;
            for (auto& c : colliders)
                if (c->collider->isTrigger != c->trigger)
                    flipped.push_back(c->collider);
            for (Collider* c : flipped) {
                removeCollider(*c);
                addCollider(*c);
            }
        }
        for (auto& owned : colliders) {
            ColliderEntry& e = *owned;
            uint64_t version = e.collider->transform().version();
            // Field edits (size, centre, radius) are cheap to compare; the scale only changes with the
            // version.
            bool moved = version != e.syncedVersion;
            // A skipped trigger keeps its old syncedVersion, so a later pass still sees that it
            // moved.
            if (!full && (!moved || (solidsOnly && e.trigger)))
                continue;
            e.syncedVersion = version;
            bool reshaped = buildShape(e, moved ? e.collider->transform().lossyScale() : e.builtScale);
            if (e.body) {
                if (reshaped) {
                    // At once: the body's compound still points at the old shape.
                    if (e.trigger)
                        placeStandalone(e);
                    else
                        rebuildBody(*e.body);
                }
            } else if (reshaped) {
                placeStandalone(e);
            } else if (moved) {
                e.object->setWorldTransform(colliderPose(e));
                world.updateSingleAabb(e.object.get());
            }
            // By now the object or compound points at the new shape, so the old one can go.
            e.retired.reset();
        }
        for (auto& owned : bodies) {
            BodyEntry& b = *owned;
            Rigidbody& rb = *b.rb;
            // A switch between kinematic and dynamic goes through a full rebuild, as mass, flags
            // and activation all depend on it.
            if (b.shapeDirty || rb.isKinematic != b.kinematic)
                rebuildBody(b);
            else if (full && !sameBits(rb.mass, b.mass))
                applyMass(b);
            if (full && rb.freezeRotation() != b.frozen)
                applySettings(b);
            uint64_t version = rb.transform().version();
            // writeBack records the version of its own writes, so a difference here means that
            // something else moved the object.
            if (version != b.syncedVersion) {
                // Teleport: the velocity is kept.
                btTransform pose = objectPose(rb);
                b.body->setWorldTransform(pose);
                // Bullet derives a kinematic body's velocity from the gap between its
                // interpolation pose and its new pose, so that gap is left for it to measure. A
                // dynamic body simply jumps and needs both poses equal.
                if (!b.kinematic)
                    b.body->setInterpolationWorldTransform(pose);
                b.body->updateInertiaTensor();
                world.updateSingleAabb(b.body.get());
                b.syncedVersion = version;
                followBody(b);
            }
        }
    }

    // Turns the collected forces, gravity and drag into velocities just before Bullet steps, as
    // Bullet's own gravity is zero. Gravity is added as an acceleration, so mass plays no part in
    // it.
    void integrate(float dt) {
        for (auto& owned : bodies) {
            BodyEntry& b = *owned;
            Rigidbody& rb = *b.rb;
            if (!b.kinematic) {
                Vec3 accel = b.accel + (rb.useGravity() ? owner.gravity : Vec3{});
                Vec3 v = toVec(b.body->getLinearVelocity());
                v += accel * dt;
                float drag = std::isfinite(rb.drag) && rb.drag > 0 ? rb.drag : 0;
                // This form stays between 0 and 1 for any drag, where 1 - dt * drag could turn
                // negative and reverse the motion. With dt 0.02 and drag 5 the factor is 1 / 1.1,
                // about 0.91.
                v = v * (1.f / (1.f + dt * drag));
                b.body->setLinearVelocity(toBt(v));
                if (b.frozen) {
                    b.body->setAngularVelocity({0, 0, 0});
                } else {
                    // The torque passes through the inverse inertia; angularAccel is already an
                    // acceleration and does not.
                    btVector3 dw = b.body->getInvInertiaTensorWorld() * toBt(b.torque) + toBt(b.angularAccel);
                    Vec3 w = toVec(b.body->getAngularVelocity() + dw * dt);
                    float angularDrag =
                        std::isfinite(rb.angularDrag) && rb.angularDrag > 0 ? rb.angularDrag : 0;
                    w = w * (1.f / (1.f + dt * angularDrag));
                    b.body->setAngularVelocity(toBt(w));
                }
            }
            // Cleared for kinematic bodies too, so forces given to one do not pile up and act when
            // it turns dynamic.
            b.accel = b.torque = b.angularAccel = {};
        }
    }

    // Copies Bullet's poses to the scene for dynamic bodies; kinematic ones are led by their
    // transform, so the scene's pose stands.
    void writeBack() {
        for (auto& owned : bodies) {
            BodyEntry& b = *owned;
            if (b.kinematic)
                continue;
            const btTransform& pose = b.body->getWorldTransform();
            Vec3 p = toVec(pose.getOrigin());
            // A broken pose is not passed on: the transform keeps its last position.
            if (!finite(p))
                continue;
            Transform& t = b.rb->transform();
            t.setPosition(p);
            if (!b.frozen)
                t.setRotation(toQuat(pose.getRotation()));
            // Without this the next sync would take the write for a teleport. Attached colliders
            // get the same number, so those sharing this transform do not count as moved.
            b.syncedVersion = t.version();
            for (ColliderEntry* c : b.solids)
                c->syncedVersion = b.syncedVersion;
            for (ColliderEntry* c : b.triggers)
                c->syncedVersion = b.syncedVersion;
            followBody(b);
        }
    }

    // The binary search needs touching sorted, which holds because it is swapped in from the
    // sorted current list.
    bool wasTouching(const Pair& p) const {
        auto it = std::lower_bound(touching.begin(), touching.end(), p);
        return it != touching.end() && it->sameAs(p);
    }

    static bool dynamicBody(const ColliderEntry& e) { return e.body && !e.body->kinematic; }

    // Boils Bullet's contact points down to one entry per collider pair, then compares them with
    // the previous step's pairs to produce events.
    void collectContacts() {
        current.clear();
        int n = dispatcher.getNumManifolds();
        for (int i = 0; i < n; ++i) {
            btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
            for (int k = 0; k < m->getNumContacts(); ++k) {
                const btManifoldPoint& pt = m->getContactPoint(k);
                ColliderEntry* c0 = colliderOf(m->getBody0(), pt.m_index0);
                ColliderEntry* c1 = colliderOf(m->getBody1(), pt.m_index1);
                if (!c0 || !c1 || c0 == c1)
                    continue;
                if (c0->order > c1->order)
                    std::swap(c0, c1);
                Pair p{c0->order, c1->order, c0, c1, c0->trigger || c1->trigger};
                if (p.trigger) {
                    // A trigger needs a body on at least one side and true overlap, not mere
                    // closeness. The negated comparison also drops a NaN distance.
                    if (!(c0->body || c1->body) || !(pt.getDistance() < 0))
                        continue;
                } else {
                    if (!dynamicBody(*c0) && !dynamicBody(*c1))
                        continue;
                    // Starting a contact is stricter than keeping it, so a resting box does not
                    // flicker: at distance 0.015 a new pair is ignored, but one that touched in
                    // the previous step is kept.
                    if (!(pt.getDistance() < kContactOffset) && !wasTouching(p))
                        continue;
                }
                current.push_back(p);
            }
        }
        // A manifold can hold several points for the same two colliders; sorting brings the
        // duplicates together for unique and gives the order the merge below needs.
        std::sort(current.begin(), current.end());
        current.erase(
            std::unique(current.begin(), current.end(), [](auto& x, auto& y) { return x.sameAs(y); }),
            current.end());

        events.clear();
        size_t i = 0, j = 0;
        // Walks both sorted lists side by side. With old pairs 1-2 and 1-5 and new pairs 1-2 and
        // 3-4, 1-2 is found in both, 1-5 has ended and 3-4 has begun.
        while (i < current.size() || j < touching.size()) {
            bool takeNew = j == touching.size() || (i < current.size() && current[i] < touching[j]);
            bool takeOld = i == current.size() || (j < touching.size() && touching[j] < current[i]);
            if (takeNew) {
                const Pair& p = current[i++];
                events.push_back({p.trigger ? ContactKind::TriggerEnter : ContactKind::CollisionEnter,
                                  p.ea->collider, p.eb->collider});
            } else if (takeOld) {
                const Pair& p = touching[j++];
                // Solid pairs report their start only; exit and stay events are for triggers.
                if (p.trigger)
                    events.push_back({ContactKind::TriggerExit, p.ea->collider, p.eb->collider});
            } else {
                const Pair& p = current[i++];
                ++j;
                if (p.trigger)
                    events.push_back({ContactKind::TriggerStay, p.ea->collider, p.eb->collider});
            }
        }
        touching.swap(current);
    }

    // Scene epoch at the last sync made for a ray; 0 marks that none is valid. The flag below
    // tells whether that sync included triggers.
    uint64_t raySyncedEpoch = 0;
    bool raySyncedTriggers = false;

    void step(float dt) {
        events.clear();
        raySyncedEpoch = 0;
        if (!(dt > 0) || !std::isfinite(dt))
            return;
        syncFromScene();
        integrate(dt);
        if (++stepsSinceRebalance >= kRebalanceSteps) {
            stepsSinceRebalance = 0;
            rebalancer.rebuild(broadphase.m_sets[1]); // the standing objects: m_sets[0] holds the moving
        }
        world.stepSimulation(dt, 0); // exactly one sub-step of dt
        writeBack();
        syncFromScene(false); // children of bodies moved with them
        world.updateAabbs();
        collectContacts();
    }

    // ------------------------------------------------------------ rays

    struct RayCallback : btCollisionWorld::RayResultCallback {
        const Collider* ignore = nullptr;
        bool hitTriggers = false;
        ColliderEntry* hit = nullptr;

        // The one rule for what a ray may hit, applied to whole objects first and again to single
        // hits.
        bool acceptable(const ColliderEntry* e) const {
            return e && e->collider != ignore && (hitTriggers || !e->trigger);
        }
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            // A body can only be judged roughly here, since which of its solids is hit is not
            // known until addSingleResult gets the child index.
            if (o->getUserIndex() == kBodyObject)
                return !static_cast<BodyEntry*>(o->getUserPointer())->solids.empty();
            return acceptable(static_cast<ColliderEntry*>(o->getUserPointer()));
        }
        btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool) override {
            // For a compound shape Bullet passes the child index in m_triangleIndex; without shape
            // info, -1 stands for none.
            int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
            ColliderEntry* e = colliderOf(r.m_collisionObject, child);
            if (acceptable(e) && r.m_hitFraction < m_closestHitFraction) {
                m_closestHitFraction = r.m_hitFraction;
                m_collisionObject = r.m_collisionObject;
                hit = e;
            }
            // Bullet cuts the rest of the search at the returned fraction. A rejected hit leaves
            // it unchanged, so the ray passes through an ignored collider and can still find what
            // lies behind.
            return m_closestHitFraction;
        }
    };

    std::optional<RaycastHit> raycast(Vec3 origin, Vec3 direction, float maxDistance, const Collider* ignore,
                                      bool hitTriggers) {
        if (!finite(origin) || !finite(direction) || !(maxDistance > 0))
            return std::nullopt;
        Vec3 dir = direction.normalized();
        if (dir == Vec3{})
            return std::nullopt;
        // An infinite maxDistance passes the check above and is cut here.
        float length = std::min(maxDistance, kMaxRayLength);
        // Rays see hand-made moves at once; several rays in a row share one sync while nothing moves.
        // (Field edits without a move wait for the next step, like everything else.)
        uint64_t epoch = colliders.empty() ? 0 : colliders.front()->collider->scene().transformEpoch();
        // A sync that left triggers out is not enough for a ray that can hit them, even at the
        // same epoch.
        if (epoch != raySyncedEpoch || (hitTriggers && !raySyncedTriggers)) {
            syncFromScene(false, !hitTriggers);
            raySyncedEpoch = epoch;
            raySyncedTriggers = hitTriggers;
        }
        RayCallback cb;
        cb.ignore = ignore;
        cb.hitTriggers = hitTriggers;
        Vec3 to = origin + dir * length;
        world.rayTest(toBt(origin), toBt(to), cb);
        if (!cb.hit)
            return std::nullopt;
        // Bullet returns a fraction of the ray: 0.25 on a ray of length 40 is a distance of 10.
        float distance = cb.m_closestHitFraction * length;
        return RaycastHit{distance, origin + dir * distance, cb.hit->collider};
    }
};

// Impl keeps a reference to this world and reads its gravity in each step, so a later change of
// gravity takes effect without a call.
BulletPhysicsWorld::BulletPhysicsWorld() : impl_(std::make_unique<Impl>(*this)) {}
// Defined here because unique_ptr needs the complete Impl to delete it.
BulletPhysicsWorld::~BulletPhysicsWorld() = default;

void BulletPhysicsWorld::addCollider(Collider& c) {
    impl_->addCollider(c);
}
void BulletPhysicsWorld::reserveColliders(size_t count) {
    impl_->reserveColliders(count);
}
void BulletPhysicsWorld::removeCollider(Collider& c) {
    impl_->removeCollider(c);
}
void BulletPhysicsWorld::addBody(Rigidbody& rb) {
    impl_->addBody(rb);
}
void BulletPhysicsWorld::removeBody(Rigidbody& rb) {
    impl_->removeBody(rb);
}

// Works at once and not at the next sync, so a body whose rotation is frozen stops turning right
// away.
void BulletPhysicsWorld::bodySettingsChanged(Rigidbody& rb) {
    if (auto* b = impl_->find(rb))
        impl_->applySettings(*b);
}

Vec3 BulletPhysicsWorld::velocity(const Rigidbody& rb) const {
    auto* b = impl_->find(rb);
    // While the body is not registered, the velocity saved by removeBody or by setVelocity is
    // returned.
    return b ? toVec(b->body->getLinearVelocity()) : rb.storedVelocity;
}

void BulletPhysicsWorld::setVelocity(Rigidbody& rb, Vec3 v) {
    if (auto* b = impl_->find(rb))
        impl_->setVelocity(*b, v);
    else
        rb.storedVelocity = v;
}

Vec3 BulletPhysicsWorld::angularVelocity(const Rigidbody& rb) const {
    auto* b = impl_->find(rb);
    return b ? toVec(b->body->getAngularVelocity()) : rb.storedAngularVelocity;
}

void BulletPhysicsWorld::setAngularVelocity(Rigidbody& rb, Vec3 w) {
    if (auto* b = impl_->find(rb))
        impl_->setAngularVelocity(*b, w);
    else
        rb.storedAngularVelocity = w;
}

void BulletPhysicsWorld::addForce(Rigidbody& rb, Vec3 force, ForceMode mode) {
    // Unlike a velocity, a force on an unregistered body is not remembered.
    if (auto* b = impl_->find(rb))
        impl_->addForce(*b, force, mode);
}

void BulletPhysicsWorld::addTorque(Rigidbody& rb, Vec3 torque, ForceMode mode) {
    if (auto* b = impl_->find(rb))
        impl_->addTorque(*b, torque, mode);
}

void BulletPhysicsWorld::step(float dt) {
    impl_->step(dt);
}
const std::vector<ContactEvent>& BulletPhysicsWorld::contacts() const {
    // The next step refills this list, so the reference shows one step's events only until then.
    return impl_->events;
}

std::optional<RaycastHit> BulletPhysicsWorld::raycast(Vec3 origin, Vec3 direction, float maxDistance,
                                                      const Collider* ignore, bool hitTriggers) {
    return impl_->raycast(origin, direction, maxDistance, ignore, hitTriggers);
}

size_t BulletPhysicsWorld::bulletObjectCount() const {
    // Counts bodies and standalone colliders; solids inside a compound add nothing.
    return static_cast<size_t>(impl_->world.getNumCollisionObjects());
}

std::unique_ptr<PhysicsWorld> makeBulletPhysicsWorld() {
    return std::make_unique<BulletPhysicsWorld>();
}

} // namespace tessaro
