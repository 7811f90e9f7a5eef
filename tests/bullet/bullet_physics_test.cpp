/*
 * Runs small scenes in a real Runtime over the Bullet world and checks what game code sees of it:
 * velocities, poses, contact callbacks, ray hits and warnings. Most tests use the Physics fixture:
 * they build a scene in load, step it a frame at a time, then read the components or the event
 * lines a Recorder wrote. The box and body helpers leave out drag and, unless asked, gravity, so
 * that expected values can be worked out by hand. The last test replays a pile-up in two separate
 * runtimes and compares the poses byte by byte.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

#include "platform/bullet/bullet_physics.hpp"
#include "platform/runtime/runtime.hpp"
#include "tests/support/capture_log.hpp"

using namespace tessaro;

namespace {

// Writes every contact callback of its object as "<object> <what> <other's tag>".
struct Recorder : ComponentOf<Recorder> {
    std::vector<std::string>* out = nullptr;
    void note(const char* what, const Collider& other) {
        // Without a target list, which Physics::record sets, the callbacks are dropped.
        if (out)
            out->push_back(gameObject().name() + " " + what + " " + other.gameObject().tag());
    }
    void onCollisionEnter(const Collision& c) override { note("hit", *c.collider); }
    void onTriggerEnter(Collider& o) override { note("enter", o); }
    void onTriggerStay(Collider& o) override { note("stay", o); }
    void onTriggerExit(Collider& o) override { note("exit", o); }
};

// Drives its body at a set velocity every fixed step, like the cube controller does.
struct Pusher : ComponentOf<Pusher> {
    Vec3 velocity;
    // Setting the velocity afresh each step wipes out what a contact, gravity or drag did to it in
    // the step before, so the body keeps pushing against whatever stops it.
    void fixedUpdate() override { gameObject().getComponent<Rigidbody>()->setVelocity(velocity); }
};

// Without a call to body the object has a collider but no Rigidbody, which makes it a static
// obstacle or, with trigger set, a static trigger zone.
GameObject& box(Scene& s, const std::string& name, Vec3 pos, Vec3 scale = {1, 1, 1}, bool trigger = false,
                const std::string& tag = "Untagged") {
    GameObject& o = s.create(name);
    o.setTag(tag);
    o.transform().setPosition(pos);
    o.transform().setLocalScale(scale);
    o.addComponent<BoxCollider>().isTrigger = trigger;
    return o;
}

// Both drags are set to zero so that a velocity changes only by what the test applies; a test that
// wants drag sets it afterwards.
Rigidbody& body(GameObject& o, bool gravity = false, float mass = 1) {
    auto& rb = o.addComponent<Rigidbody>();
    rb.mass = mass;
    rb.drag = 0;
    rb.angularDrag = 0;
    rb.setUseGravity(gravity);
    return rb;
}

struct Physics : ::testing::Test {
    std::vector<std::string> events; // outlives the runtime: recorders write into it as the scene goes
    Runtime rt{{.physics = [] { return makeBulletPhysicsWorld(); }}};
    test::CaptureLog log{rt.log()};

    // Can be called more than once in a test, as the force mode cases do: each call registers the
    // new builder under the same name and loads it.
    void load(std::function<void(Scene&)> build) {
        rt.registerScene("T", std::move(build));
        rt.loadScene("T");
        // One fixed step of 0.01 s per frame.
        rt.time().setTargetFrameRate(100);
        // With 100 frames a second, each frame lasts exactly one fixed step, so steps(n) means n
        // physics steps.
        rt.time().setFixedDeltaTime(0.01f);
    }
    void steps(int n) { rt.runFrames(n); }
    Scene& scene() { return rt.scene(); }
    GameObject& get(const char* name) { return *scene().find(name); }
    Rigidbody& rbOf(const char* name) { return *get(name).getComponent<Rigidbody>(); }
    Recorder& record(GameObject& o) {
        auto& r = o.addComponent<Recorder>();
        r.out = &events;
        return r;
    }
    // The cast is to a reference, so a world of another type throws std::bad_cast instead of
    // giving a null to trip over later.
    BulletPhysicsWorld& world() { return dynamic_cast<BulletPhysicsWorld&>(scene().physics()); }
};

// Must stay equal to the fixed step set in load, since the expected values are computed from it.
constexpr float kDt = 0.01f;

TEST_F(Physics, ForceModesAndDragChangeVelocityByTheirOwnRule) {
    struct Case {
        const char* name;
        ForceMode mode;
        float mass, drag;
        float afterFirst, afterSecond; // x velocity from rest, with (10, 0, 0) applied before the first step
    };
    const float f = 10;
    // With f = 10 and mass 2 the speeds are 10 x 0.01 / 2 = 0.05 for Force, 0.1 for Acceleration,
    // 5 for Impulse and 10 for VelocityChange. With drag 3 the speed is divided by 1.03 each step:
    // about 9.709, then 9.426.
    for (Case c : {
             Case{"continuous force acts for one step", ForceMode::Force, 2, 0, f * kDt / 2, f * kDt / 2},
             Case{"acceleration ignores mass", ForceMode::Acceleration, 2, 0, f * kDt, f * kDt},
             Case{"impulse divides by mass", ForceMode::Impulse, 2, 0, f / 2, f / 2},
             Case{"velocity change is taken as is", ForceMode::VelocityChange, 2, 0, f, f},
             Case{"drag divides by 1 + dt x drag each step", ForceMode::VelocityChange, 1, 3,
                  f / (1 + kDt * 3), f / (1 + kDt * 3) / (1 + kDt * 3)},
         }) {
        SCOPED_TRACE(c.name);
        load([&](Scene& s) {
            auto& rb = body(s.create("b"), false, c.mass);
            rb.drag = c.drag;
        });
        Rigidbody& rb = rbOf("b");
        rb.addForce({f, 0, 0}, c.mode);
        steps(1);
        EXPECT_FLOAT_EQ(rb.velocity().x, c.afterFirst);
        // No force is added before this second step, so an unchanged speed shows that the first
        // one was used up and not applied again.
        steps(1);
        EXPECT_FLOAT_EQ(rb.velocity().x, c.afterSecond);
        EXPECT_EQ(rb.velocity().y, 0);
    }
}

TEST_F(Physics, VelocityIsReadBackAndMovesTheObject) {
    load([](Scene& s) { body(s.create("b")).setVelocity({1, 2, 3}); });
    Rigidbody& rb = rbOf("b");
    EXPECT_EQ(rb.velocity(), (Vec3{1, 2, 3}));
    // Ten steps make 0.1 s, so each coordinate should be a tenth of its velocity.
    steps(10);
    EXPECT_EQ(rt.time().fixedStepCount(), 10);
    EXPECT_EQ(rb.velocity(), (Vec3{1, 2, 3}));
    Vec3 p = get("b").transform().position();
    EXPECT_NEAR(p.x, 0.1f, 1e-5f);
    EXPECT_NEAR(p.y, 0.2f, 1e-5f);
    EXPECT_NEAR(p.z, 0.3f, 1e-5f);
}

TEST_F(Physics, GravityIsPerBodyAndSwitchable) {
    load([](Scene& s) {
        body(s.create("falls"), true);
        body(s.create("floats"), false);
    });
    steps(1);
    EXPECT_FLOAT_EQ(rbOf("falls").velocity().y, -9.81f * kDt);
    EXPECT_EQ(rbOf("floats").velocity().y, 0);
    EXPECT_EQ(get("floats").transform().position(), (Vec3{}));
    rbOf("floats").setUseGravity(true); // as at game over
    // Switching gravity off stops the acceleration but not the fall: with no drag the body keeps
    // the -0.0981 it gained in the first step.
    rbOf("falls").setUseGravity(false);
    steps(1);
    EXPECT_FLOAT_EQ(rbOf("floats").velocity().y, -9.81f * kDt);
    EXPECT_FLOAT_EQ(rbOf("falls").velocity().y, -9.81f * kDt);
    // The step updates the velocity before it moves the body, so a single step from rest already
    // lowers it.
    EXPECT_LT(get("floats").transform().position().y, 0);
}

TEST_F(Physics, FrozenRotationIgnoresTorqueUntilUnlocked) {
    load([](Scene& s) {
        auto& rb = body(box(s, "b", {0, 5, 0}));
        rb.setFreezeRotation(true);
    });
    Rigidbody& rb = rbOf("b");
    // Both ways of turning the body are tried while it is frozen, a torque and a directly set
    // angular velocity; neither may show in the speed or the pose.
    rb.addTorque({0, 10, 0});
    rb.setAngularVelocity({0, 5, 0});
    steps(5);
    EXPECT_EQ(rb.angularVelocity(), (Vec3{}));
    EXPECT_EQ(get("b").transform().rotation(), Quat::identity());

    rb.setFreezeRotation(false);
    rb.addTorque({0, 10, 0});
    steps(1);
    // A solid cube has inertia m x (1 + 1) / 12 = 1/6, so the torque of 10 gives 10 x 6 x 0.01 =
    // 0.6. Anything left over from the frozen phase would add to that.
    float inertia = 1.f / 6; // unit box, unit mass
    EXPECT_NEAR(rb.angularVelocity().y, 10 / inertia * kDt, 1e-3f);
    steps(10);
    EXPECT_NE(get("b").transform().rotation(), Quat::identity()); // the turn is written back
}

TEST_F(Physics, BoxDroppedOnStaticGroundComesToRestTouchingItOnce) {
    load([&](Scene& s) {
        box(s, "Ground", {0, -0.5f, 0}, {20, 1, 20}, false, "Ground");
        GameObject& b = box(s, "b", {0, 2, 0});
        body(b, true);
        record(b);
    });
    // The ground's top is at y = 0, so the centre falls 1.5 to rest at 0.5. That takes about 0.55
    // s of the 3 s run; a bounce that broke the contact would record a second hit.
    steps(300); // lands without a hop: one contact, kept while it rests
    EXPECT_EQ(events, (std::vector<std::string>{"b hit Ground"}));
    Vec3 p = get("b").transform().position();
    EXPECT_NEAR(p.y, 0.5f, 0.02f);
    EXPECT_NEAR(p.x, 0, 0.01f);
    EXPECT_LT(rbOf("b").velocity().length(), 0.02f);
}

TEST_F(Physics, CollisionEnterFiresOnceOnBothSidesWhileInContactAndAgainAfterSeparating) {
    load([&](Scene& s) {
        GameObject& cube = box(s, "cube", {0, 0, 0}, {1, 1, 1}, false, "player");
        body(cube);
        cube.addComponent<Pusher>().velocity = {5, 0, 0};
        record(cube);
        record(box(s, "wall", {3, 0, 0}, {1, 4, 4}, false, "Obstacle"));
    });
    // The wall's near face is at x = 2.5, so the cube's centre stops at 2. At 0.05 a step it gets
    // there in about 40 steps and pushes for the rest, without a second pair of events.
    steps(100); // pushed against the wall the whole time
    EXPECT_EQ(events, (std::vector<std::string>{"cube hit Obstacle", "wall hit player"}));
    EXPECT_NEAR(get("cube").transform().position().x, 2, 0.05f); // held by the wall

    get("cube").transform().setPosition({-2, 0, 0}); // by hand, away from the wall
    // These two steps let the contact end while the cube is still 3.9 short of touching again.
    // Recorder has no callback for the end of a collision, so the count stays at 2.
    steps(2);
    EXPECT_EQ(events.size(), 2u);
    // From about -1.9 the cube needs some 78 steps to reach the wall, so 100 are enough for one
    // new pair of events.
    steps(100);
    EXPECT_EQ(events.size(), 4u);
    EXPECT_EQ(events[2], "cube hit Obstacle");
}

TEST_F(Physics, TriggerReportsEnterStayExitAndNeverPushes) {
    load([&](Scene& s) {
        GameObject& ball = s.create("ball");
        ball.setTag("player");
        ball.transform().setPosition({-3, 0, 0});
        ball.addComponent<SphereCollider>().radius = 0.5f;
        body(ball).setVelocity({10, 0, 0});
        record(ball);
        record(box(s, "gem", {0, 0, 0}, {1, 1, 1}, true, "Emeraude"));
    });
    // The events of each step, runs of identical steps kept once.
    std::vector<std::string> runs;
    // The ball moves 0.1 a step and overlaps the gem while its centre is between about -1 and 1.
    // Clearing the list before each step keeps the steps apart, so an enter and a stay in the same
    // step would give a line that is not expected.
    for (int i = 0; i < 100; ++i) {
        events.clear();
        steps(1);
        std::string line;
        for (auto& e : events)
            line += (line.empty() ? "" : ", ") + e;
        // Only a line equal to the one just before it is dropped: the many stay steps become one
        // entry, but a second enter later on would still show.
        if (!line.empty() && (runs.empty() || runs.back() != line))
            runs.push_back(line);
    }
    EXPECT_EQ(runs, (std::vector<std::string>{"ball enter Emeraude, gem enter player",
                                              "ball stay Emeraude, gem stay player",
                                              "ball exit Emeraude, gem exit player"}));
    // Compared exactly, because the slightest push from the trigger would change it; 100 steps at
    // 0.1 then take the ball from -3 to 7.
    EXPECT_EQ(rbOf("ball").velocity(), (Vec3{10, 0, 0}));
    EXPECT_NEAR(get("ball").transform().position().x, 7, 1e-3f);
}

TEST_F(Physics, StaticTriggerMovedByHandIsMetAtItsNewPlace) {
    load([&](Scene& s) {
        GameObject& cube = box(s, "cube", {0, 0, 0}, {1, 1, 1}, false, "player");
        body(cube);
        record(cube);
        box(s, "gem", {50, 0, 0}, {1, 1, 1}, true, "Emeraude"); // pooled copy waiting out of the way
    });
    steps(5);
    EXPECT_TRUE(events.empty());
    get("gem").transform().setPosition({0.5f, 0, 0}); // the spawner places it on the cube
    // The gem now spans x from 0 to 1 and the cube from -0.5 to 0.5. The gem has no body, so the
    // overlap is found only if the step picks up the moved transform.
    steps(1);
    EXPECT_EQ(events, (std::vector<std::string>{"cube enter Emeraude"}));
    get("gem").transform().setPosition({0, -10, 0}); // picked up: moved out of sight
    events.clear();
    steps(1);
    EXPECT_EQ(events, (std::vector<std::string>{"cube exit Emeraude"}));
    // The ray sees it where it now is.
    auto hit = scene().physics().raycast({0, -5, 0}, {0, -1, 0}, 20, nullptr, true);
    // The gem's top is at -10 + 0.5 = -9.5, which is 4.5 below the ray's start. The last argument
    // lets the ray hit triggers.
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->distance, 4.5f, 1e-3f);
    // Rescaled from the pool, as a body's object: the shapes follow.
    get("gem").transform().setLocalScale({1, 4, 1});
    get("cube").transform().setLocalScale({1, 1, 6});
    // Cast before any step, so the new scale must reach the query directly: a height of 4 puts the
    // top at -8, 3 below the start.
    hit = scene().physics().raycast({0, -5, 0}, {0, -1, 0}, 20, nullptr, true);
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->distance, 3, 1e-3f);
    // The cube has a body, and its new shape is checked after a step: a depth of 6 puts the near
    // face at z = -3, 7 away from the ray's start at -10.
    steps(1);
    hit = scene().physics().raycast({0, 0, -10}, {0, 0, 1}, 20);
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->distance, 7, 1e-3f);
}

// Writes its object's pose back as it finds it, every fixed step (as scripts that clamp or reset do).
struct Rewriter : ComponentOf<Rewriter> {
    void fixedUpdate() override {
        transform().setPosition(transform().position());
        transform().setRotation(transform().rotation());
    }
};

TEST_F(Physics, APoseWrittenBackUnchangedLeavesTheBodyUndisturbed) {
    // Two spinning, drifting bodies; one has its pose rewritten unchanged every step. A rewrite taken as
    // a hand-made move would put the body back from the game's rounded pose and drift it apart.
    load([&](Scene& s) {
        for (const char* name : {"plain", "rewritten"}) {
            // The two boxes start 10 apart in z and have no velocity along it, so they cannot
            // touch and influence each other.
            GameObject& o = box(s, name, {0, 5, name[0] == 'p' ? 0.f : 10.f});
            Rigidbody& rb = body(o);
            rb.setVelocity({1, 0.5f, 0});
            rb.setAngularVelocity({0.3f, 1.7f, -0.9f});
        }
        s.find("rewritten")->addComponent<Rewriter>();
    });
    uint64_t versionBefore = get("rewritten").transform().version();
    steps(200);
    Transform& plain = get("plain").transform();
    Transform& rewritten = get("rewritten").transform();
    // Taking off the starting offset in z makes the two paths comparable; x and y are the same
    // from the start.
    Vec3 a = plain.position(), b = rewritten.position() - Vec3{0, 0, 10};
    Quat qa = plain.rotation(), qb = rewritten.rotation();
    // The bytes are compared, not values within a tolerance, because a tiny rounding from each
    // rewrite is just what has to be caught.
    EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0);
    EXPECT_EQ(std::memcmp(&qa, &qb, sizeof qa), 0);
    EXPECT_GT(rewritten.version(), versionBefore); // it did move, by its body
}

TEST_F(Physics, RaycastFindsTheClosestAllowedCollider) {
    load([](Scene& s) {
        GameObject& caster = s.create("caster");
        caster.transform().setPosition({-5, 0, 0});
        caster.addComponent<SphereCollider>();
        body(caster);
        box(s, "trigger", {5, 0, 0}, {1, 1, 1}, true);
        box(s, "wall", {10, 0, 0}, {1, 1, 1});
    });
    // The caster's sphere is expected to have a radius of 0.5, the trigger's near face is at x =
    // 4.5 and the wall's at 9.5. From x = -8 that gives distances of 2.5, 12.5 and 17.5.
    steps(1);
    const Collider* self = get("caster").getComponent<Collider>();
    struct Case {
        const char* name;
        Vec3 origin, dir;
        float maxDistance;
        bool ignoreSelf, triggers;
        const char* expected; // null: no hit
        float distance;
    };
    // Distances are in world units whatever the direction's length: (3, 0, 0) still gives 9.5 to
    // the wall. A limit of 9 falls just short of it, and a zero direction or a NaN limit must give
    // no hit instead of a false one.
    for (Case c : {
             Case{"own collider first", {-5, 0, -3}, {0, 0, 1}, 10, false, false, "caster", 2.5f},
             Case{"own collider ignored", {-5, 0, -3}, {0, 0, 1}, 10, true, false, nullptr, 0},
             Case{"triggers skipped", {-8, 0, 0}, {1, 0, 0}, 100, true, false, "wall", 17.5f},
             Case{"triggers hit when asked", {-8, 0, 0}, {1, 0, 0}, 100, true, true, "trigger", 12.5f},
             Case{"closest of several", {-8, 0, 0}, {1, 0, 0}, 100, false, true, "caster", 2.5f},
             Case{"direction need not be unit", {0, 0, 0}, {3, 0, 0}, 100, true, false, "wall", 9.5f},
             Case{"beyond max distance", {0, 0, 0}, {1, 0, 0}, 9, true, false, nullptr, 0},
             Case{"zero direction", {0, 0, 0}, {0, 0, 0}, 100, true, true, nullptr, 0},
             Case{"NaN distance",
                  {0, 0, 0},
                  {1, 0, 0},
                  std::numeric_limits<float>::quiet_NaN(),
                  true,
                  true,
                  nullptr,
                  0},
         }) {
        SCOPED_TRACE(c.name);
        auto hit = scene().physics().raycast(c.origin, c.dir, c.maxDistance, c.ignoreSelf ? self : nullptr,
                                             c.triggers);
        // A case without a hit ends here, so the zero direction is never normalized below.
        if (!c.expected) {
            EXPECT_FALSE(hit);
            continue;
        }
        ASSERT_TRUE(hit);
        EXPECT_EQ(hit->collider->gameObject().name(), c.expected);
        EXPECT_NEAR(hit->distance, c.distance, 1e-3f);
        // The hit point must lie on the ray at the reported distance, which ties the two results
        // together.
        Vec3 expectedPoint = c.origin + c.dir.normalized() * hit->distance;
        EXPECT_NEAR(hit->point.x, expectedPoint.x, 1e-4f);
        EXPECT_NEAR(hit->point.z, expectedPoint.z, 1e-4f);
    }
}

TEST_F(Physics, RigidbodyAddedWhileRunningCarriesItsObjectAndCollider) {
    load([](Scene& s) {
        box(s, "camera", {0, 0, 0}); // a static collider until it gets a body
        s.create("bare");            // no collider at all
    });
    steps(2);
    // Each object gets its body after the scene has already run, once with a collider in the world
    // and once with none.
    for (const char* name : {"camera", "bare"}) {
        SCOPED_TRACE(name);
        auto& rb = get(name).addComponent<Rigidbody>();
        rb.setUseGravity(false);
        rb.drag = 0;
        rb.addForce({250, 0, 0}, ForceMode::Force);
        steps(1);
        // A force of 250 for one step gives 2.5 at the default mass, so 100 steps carry the object
        // 2.5.
        EXPECT_FLOAT_EQ(rb.velocity().x, 250 * kDt);
        steps(99);
        EXPECT_FLOAT_EQ(rb.velocity().x, 250 * kDt);
        EXPECT_NEAR(get(name).transform().position().x, 250 * kDt * 100 * kDt, 1e-3f);
    }
    // The camera goes on moving while the second object is tested: 200 steps at 2.5 make 5. A ray
    // at that x finds it only if the former static collider travels with the body.
    float x = get("camera").transform().position().x;
    EXPECT_NEAR(x, 5.f, 1e-3f); // still drifting
    auto hit = scene().physics().raycast({x, 0, -5}, {0, 0, 1}, 10);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider->gameObject().name(), "camera");
}

TEST_F(Physics, RemovedCollidersLeaveTheWorldAtOnceAndReportNoExit) {
    load([&](Scene& s) {
        GameObject& cube = box(s, "cube", {0, 0, 0}, {1, 1, 1}, false, "player");
        body(cube);
        record(cube);
        box(s, "feu", {0, 0, 0}, {3, 3, 3}, true, "feu");
        box(s, "other", {0, 20, 0});
    });
    steps(3);
    EXPECT_EQ(events.front(), "cube enter feu");
    size_t objects = world().bulletObjectCount();
    // The cube, the feu zone and the other box, one Bullet object each.
    EXPECT_EQ(objects, 3u);

    GameObject& feu = get("feu");
    feu.setActive(false); // pooled away while the cube is inside
    // Counted before any step runs: the collider must be gone as soon as its object is inactive.
    EXPECT_EQ(world().bulletObjectCount(), objects - 1);
    events.clear();
    steps(3);
    EXPECT_TRUE(events.empty());
    // The cube is ignored and the other box is above the ray's start, so only a leftover feu could
    // be hit.
    EXPECT_FALSE(
        scene().physics().raycast({0, 5, 0}, {0, -1, 0}, 10, get("cube").getComponent<Collider>(), true));

    feu.setActive(true); // back, still around the cube: a new entry
    steps(1);
    EXPECT_EQ(events, (std::vector<std::string>{"cube enter feu"}));

    get("cube").getComponent<Rigidbody>()->setEnabled(false); // its collider stays, as a static one
    scene().destroy(get("other"));
    steps(1);
    // The cube, still present through its collider, and the feu; the destroyed box is gone.
    EXPECT_EQ(world().bulletObjectCount(), 2u);
}

TEST_F(Physics, DegenerateScalesAreClampedAndLoggedOnce) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    load([&](Scene& s) {
        box(s, "flat", {0, 0, 0}, {0, 0, 0});
        box(s, "broken", {5, 0, 0}, {nan, 1, -1});
        GameObject& b = box(s, "falling", {20, 3, 0}, {1, 1, 1});
        body(b, true).mass = 0;
    });
    steps(50);
    get("flat").transform().setLocalScale({-2, 0, 1}); // rescaled from the pool: still unusable
    steps(50);
    // One warning for each object: the zero scale, the scale with NaN and a negative part, and the
    // zero mass. The second bad scale given to the flat box must not add a fourth.
    EXPECT_EQ(log.lines.size(), 3u);
    for (auto& l : log.lines)
        EXPECT_EQ(l.level, LogLevel::Warning);
    EXPECT_TRUE(log.contains("\"flat\""));
    EXPECT_TRUE(log.contains("\"broken\""));
    EXPECT_TRUE(log.contains("\"falling\""));
    // The flat box is still there, a thin sheet at its place.
    auto hit = scene().physics().raycast({0, 0, -5}, {0, 0, 1}, 10);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider->gameObject().name(), "flat");
}

TEST_F(Physics, SceneTeardownWithLiveBodiesAndContactsIsClean) {
    load([&](Scene& s) {
        box(s, "Ground", {0, -0.5f, 0}, {20, 1, 20});
        for (int i = 0; i < 5; ++i) {
            GameObject& b = box(s, "b" + std::to_string(i), {float(i), 1, 0});
            body(b, true);
            record(b);
        }
        // The zone surrounds the falling boxes, so the scene is torn down with trigger overlaps as
        // well as ground contacts still open.
        box(s, "zone", {0, 0, 0}, {30, 5, 30}, true);
    });
    steps(50);
    EXPECT_FALSE(events.empty());
    // The new scene builds nothing, so any Bullet object counted after the change would be a
    // leftover.
    rt.registerScene("Empty", [](Scene&) {});
    rt.loadScene("Empty");
    rt.frame();
    EXPECT_EQ(world().bulletObjectCount(), 0u);
}

// Several bodies falling, tumbling and piling up: positions after replaying twice, bit for bit.
std::vector<float> replay() {
    // A runtime of its own for each call, so that no state from the first run can reach the
    // second.
    Runtime rt{{.physics = [] { return makeBulletPhysicsWorld(); }}};
    rt.registerScene("T", [](Scene& s) {
        box(s, "Ground", {0, -0.5f, 0}, {30, 1, 30});
        // Each box starts a little to the side of the one below, and the masses grow from 1 to
        // 4.5, so the boxes collide off centre and tumble instead of stacking neatly.
        for (int i = 0; i < 8; ++i) {
            GameObject& o =
                box(s, "b" + std::to_string(i), {i * 0.3f, 1.5f + i * 1.1f, i * 0.2f}, {1, 0.5f, 1.5f});
            Rigidbody& rb = body(o, true, 1 + i * 0.5f);
            rb.drag = 0.1f;
            rb.angularDrag = 0.05f;
            rb.setVelocity({1.f - i * 0.3f, 0, 0.5f});
            rb.setAngularVelocity({0.3f * i, 1, 0});
        }
        GameObject& ball = s.create("ball");
        ball.transform().setPosition({-3, 1, 0});
        ball.addComponent<SphereCollider>();
        ball.addComponent<Pusher>().velocity = {2, 0, 0};
        body(ball, true);
    });
    rt.loadScene("T");
    rt.time().setTargetFrameRate(100);
    rt.time().setFixedDeltaTime(0.01f);
    std::vector<float> out;
    // The move is tied to a frame number and not to a clock, so both runs make it at the same
    // point of the simulation.
    for (int i = 0; i < 400; ++i) {
        rt.frame();
        if (i == 100)
            rt.scene().find("b3")->transform().setPosition({0, 6, 0}); // a hand-made move mid-way
    }
    for (auto& o : rt.scene().objects()) {
        Vec3 p = o->transform().position();
        Quat q = o->transform().rotation();
        // Seven floats for each object, position then rotation: value 7 x k + 1 is the height of
        // object k, with the Ground as object 0.
        out.insert(out.end(), {p.x, p.y, p.z, q.x, q.y, q.z, q.w});
    }
    return out;
}

TEST(PhysicsDeterminism, ReplayGivesBitIdenticalPoses) {
    std::vector<float> first = replay(), second = replay();
    // The sizes must match before memcmp, which reads as many bytes from the second list as the
    // first one holds.
    ASSERT_EQ(first.size(), second.size());
    EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size() * sizeof(float)), 0);
    // The scenario does move things: a trivially still scene would prove nothing.
    EXPECT_NE(first[7 * 1 + 1], 1.5f);
}

} // namespace
