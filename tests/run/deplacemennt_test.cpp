/*
 * Runs the cube's controller and the camera in a small Runtime world and checks speed, slow
 * motion, touches, score and menu timing against exact numbers. SetUp registers a scene whose
 * builder wires the objects by hand, stores the preferences, loads the scene and runs one frame,
 * so a test begins with its components in place. Tests then write to public fields or queue input
 * events stamped with coming frame numbers, and advance time with frame() or runFrames(). A frame
 * lasts 0.01 s, so 100 frames make a second.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "foundations/keys.hpp"
#include "foundations/names.hpp"
#include "platform/input_events.hpp"
#include "platform/runtime/runtime.hpp"
#include "run/cam.hpp"
#include "run/deplacemennt.hpp"
#include "tests/support/capture_log.hpp"

using namespace tessaro;

namespace {

// Sees the time scale after each fixed step of the controller (it is created after the cube).
struct ScaleProbe : ComponentOf<ScaleProbe> {
    std::vector<float> scales;
    void fixedUpdate() override { scales.push_back(runtime().time().timeScale()); }
};

// A cube with its controller and a camera, on a world without collisions: the controller's own rules
// are all that moves the cube.
struct CubeFixture : ::testing::Test {
    // Members are destroyed in reverse order: the input must outlive the runtime that holds its
    // address, and the log capture, built on rt.log(), must go before the runtime. Keep these
    // three in this order.
    EventInput input;
    Runtime rt{{.input = &input}};
    test::CaptureLog log{rt.log()};
    Deplacemennt* p = nullptr;
    Cam* cam = nullptr;
    GameObject* screenPause = nullptr;
    ScaleProbe* probe = nullptr;

    void SetUp() override {
        // The builder fills the fixture's pointers while the scene is being built, so they stay
        // null until loadScene below.
        rt.registerScene(names::SampleScene, [this](Scene& s) {
            GameObject& cube = s.create("Cube");
            auto& rb = cube.addComponent<Rigidbody>();
            rb.setUseGravity(false);
            p = &cube.addComponent<Deplacemennt>();
            p->rb = &rb;
            screenPause = &s.create("ScreenPause");
            screenPause->setActive(false);
            p->ScreenPause = screenPause;
            GameObject& rig = s.create("rig");
            GameObject& camObject = s.create("cam", &rig);
            camObject.transform().setLocalPosition({-12, 5, 9});
            cam = &camObject.addComponent<Cam>();
            cam->Player = &cube;
            cam->Deplacemennt = p;
            p->Cam = cam;
            probe = &s.create("probe").addComponent<ScaleProbe>();
        });
        rt.prefs().setInt(keys::SlowMotionDuration, 1);
        rt.prefs().setInt(keys::SlowMotionStreght, 1);
        // The push expected in the swipe test is worked out from this 2.5, so the two change
        // together.
        rt.prefs().setFloat(keys::sensivity, 2.5f);
        rt.loadScene(names::SampleScene);
        rt.frame();
    }
    // Starts the run directly, without bringing the camera to the spot that also sets Strt.
    void startRun() { p->Strt = true; }
    float vz() const { return p->rb->velocity().z; }
    // The event is due in the given frame, so frame() + 1 means the next one to run. The finger is
    // always 0 and y stays at 300; only x tells a swipe.
    void touch(int64_t frame, InputEvent::Kind kind, float x) { input.push({frame, kind, {}, 0, {x, 300}}); }
    int64_t frame() const { return rt.time().frameCount(); }
};

TEST_F(CubeFixture, SpeedRampReaches75After2800StepsThenCreeps) {
    startRun();
    int64_t before = rt.time().fixedStepCount();
    // The ramp is counted in physics steps, not frames; the check after the loop shows that the
    // last frame did not overshoot 2800.
    while (rt.time().fixedStepCount() - before < 2800)
        rt.frame();
    EXPECT_EQ(rt.time().fixedStepCount() - before, 2800);
    EXPECT_NEAR(p->vitesse, 75.0023f, 2e-4f);
    EXPECT_GT(p->vitesse, 75.f);
    float v = p->vitesse;
    rt.frame();
    EXPECT_FLOAT_EQ(p->vitesse, v + 0.0012f);
}

// The steering key goes down while Strt is still false: the speed keeps its starting value of 5
// and the body gets no velocity.
TEST_F(CubeFixture, NothingMovesBeforeTheRunStarts) {
    input.push({frame() + 1, InputEvent::Kind::KeyDown, names::input::SteerLeft, 0, {}});
    rt.runFrames(100);
    EXPECT_EQ(p->vitesse, 5.f);
    EXPECT_EQ(p->rb->velocity(), Vec3{});
    EXPECT_EQ(p->transform().position().x, 0.f);
}

// The scale falls by 0.005 a step and climbs back by 0.0005, so the way up takes ten times the
// steps. Strength 1: 1 - 121 x 0.005 = 0.395, then 0.605 / 0.0005 = 1210 steps up. Strength 2: 1 -
// 161 x 0.005 = 0.195, then 1610 steps up.
TEST_F(CubeFixture, SlowMotionCycleWithLevelsOneAndTwo) {
    struct Case {
        int strength;
        int down;
        int up;
        float floor;
    };
    for (Case c : {Case{1, 121, 1210, 0.395f}, Case{2, 161, 1610, 0.195f}}) {
        rt.prefs().setInt(keys::SlowMotionStreght, c.strength);
        // The case before ends at a scale of 1 or slightly more, so both time values are put back
        // to give exact step counts.
        rt.time().setTimeScale(1);
        rt.time().setFixedDeltaTime(0.01f);
        startRun();
        p->isSlowing = true;
        probe->scales.clear();
        // Ends once a step leaves the scale back at 1. This relies on the very first step already
        // lowering it; the 5000 frames only bound a cycle that never finishes.
        for (int i = 0; i < 5000 && (probe->scales.empty() || probe->scales.back() < 1.f); ++i) {
            rt.frame();
            // The step length follows the scale: one physics step per 0.01 s of real time.
            ASSERT_FLOAT_EQ(rt.time().fixedDeltaTime(), rt.time().timeScale() * 0.01f);
        }
        // Starting from 1 makes the first drop count. Steps that leave the scale unchanged count
        // in neither direction.
        int down = 0, up = 0;
        float lowest = 1, last = 1;
        for (float now : probe->scales) {
            down += now < last;
            up += now > last;
            lowest = std::min(lowest, now);
            last = now;
        }
        EXPECT_EQ(down, c.down) << "strength " << c.strength;
        EXPECT_EQ(up, c.up) << "strength " << c.strength;
        EXPECT_NEAR(lowest, c.floor, 0.006f);
        EXPECT_GE(rt.time().timeScale(), 1.f);
        EXPECT_FLOAT_EQ(p->Escquive, 2000.f / rt.time().timeScale());
    }
}

// The bad levels are stored after the scene has loaded, so they must be repaired when slow motion
// uses them. It still has to run afterwards: 50 steps of 0.005 bring the scale to about 0.75.
TEST_F(CubeFixture, StoredSlowMotionLevelBelowOneIsRepairedNotInfinite) {
    rt.prefs().setInt(keys::SlowMotionDuration, 0);
    rt.prefs().setInt(keys::SlowMotionStreght, -3);
    startRun();
    p->isSlowing = true;
    rt.runFrames(50);
    EXPECT_EQ(rt.prefs().getInt(keys::SlowMotionDuration), 1);
    EXPECT_EQ(rt.prefs().getInt(keys::SlowMotionStreght), 1);
    EXPECT_TRUE(std::isfinite(rt.time().timeScale()));
    EXPECT_GT(rt.time().fixedDeltaTime(), 0.f);
    EXPECT_LT(rt.time().timeScale(), 1.f);
}

TEST_F(CubeFixture, DoubleTapFiresOnTheThirdTouchDownWithinTheWindow) {
    using K = InputEvent::Kind;
    // Frame times: 0.01 s each. Taps: down/up, down/up, down -> fires.
    int64_t f = frame() + 1;
    for (int64_t at : {f, f + 10, f + 20}) {
        touch(at, K::TouchBegan, 100);
        touch(at + 3, K::TouchEnded, 100);
    }
    rt.runFrames(40);
    // The very first touch opens no window (the detector starts as if a touch were down).
    EXPECT_FALSE(log.has(LogLevel::Error, "Double tap"));
    f = frame() + 1;
    // This touch begins 30 frames, 0.3 s, after the third one began. The double tap shows up as an
    // Error line in the log and switches slow motion on.
    touch(f + 10, K::TouchBegan, 100);
    rt.runFrames(20);
    EXPECT_TRUE(log.has(LogLevel::Error, "Double tap"));
    EXPECT_TRUE(p->isSlowing);
}

TEST_F(CubeFixture, DoubleTapWindowExpiresAndTwoFingerFramesAreIgnored) {
    using K = InputEvent::Kind;
    int64_t f = frame() + 1;
    // Arm the detector (first touch), then two taps too far apart (0.8 s), then a third touch.
    touch(f, K::TouchBegan, 100);
    touch(f + 2, K::TouchEnded, 100);
    touch(f + 10, K::TouchBegan, 100);
    touch(f + 12, K::TouchEnded, 100);
    touch(f + 90, K::TouchBegan, 100);
    touch(f + 92, K::TouchEnded, 100);
    // In time this touch is close enough, 10 frames after the last one; the second finger in the
    // same frame is what rules it out.
    touch(f + 100, K::TouchBegan, 100);
    input.push({f + 100, K::TouchBegan, {}, 1, {500, 300}}); // a second finger: the frame is skipped
    rt.runFrames(120);
    EXPECT_FALSE(log.has(LogLevel::Error, "Double tap"));
}

TEST_F(CubeFixture, SwipeDirectionFollowsReverse) {
    using K = InputEvent::Kind;
    struct Case {
        int reverse;
        float sign;
    };
    for (Case c : {Case{1, -1}, Case{2, 1}, Case{0, 0}}) {
        // Case 0 stands for a player who has no stored choice, so the key is removed rather than
        // set to 0.
        if (c.reverse)
            rt.prefs().setInt(keys::reverse, c.reverse);
        else
            rt.prefs().deleteKey(keys::reverse);
        startRun();
        // Clears the push of the case before, which would otherwise add to this one.
        p->rb->setVelocity({0, 0, 0});
        int64_t f = frame() + 1;
        touch(f, K::TouchBegan, 500);
        touch(f + 1, K::TouchMoved, 540); // 40 pixels to the right
        rt.runFrames(2);
        float v = vz();
        if (c.sign == 0) {
            EXPECT_EQ(v, 0.f);
            EXPECT_EQ(rt.prefs().getInt(keys::reverse), 1); // repaired, no force this sample
        } else {
            // 40 px x 2.5 x 2 = 200 as a continuous force for one 0.01 s step on a unit mass: 2 units/s.
            EXPECT_NEAR(v, c.sign * 2.f, 1e-4f) << "reverse " << c.reverse;
        }
        // Lifts the finger so that the next case begins with a fresh touch and not with a jump
        // from x 540 to 500.
        touch(frame() + 1, K::TouchEnded, 540);
        rt.runFrames(2);
    }
}

TEST_F(CubeFixture, HoldToPlayFreezesTimeWithoutAFinger) {
    using K = InputEvent::Kind;
    rt.prefs().setInt(keys::offfingers, 1);
    p->preStart();
    startRun();
    rt.frame();
    EXPECT_EQ(rt.time().timeScale(), 0.f);
    EXPECT_TRUE(screenPause->activeSelf());
    touch(frame() + 1, K::TouchBegan, 100);
    rt.frame();
    EXPECT_EQ(rt.time().timeScale(), 1.f);
    EXPECT_FLOAT_EQ(rt.time().fixedDeltaTime(), 0.01f);
    EXPECT_FALSE(screenPause->activeSelf());
    // Five steps of slow motion alone would lower the scale to about 0.975.
    p->isSlowing = true;
    rt.runFrames(5);
    EXPECT_EQ(rt.time().timeScale(), 1.f); // the finger keeps putting time back to 1
}

// 1299.9 / 100 is 12.999: truncating gives 12, where rounding would give 13.
TEST_F(CubeFixture, ScoreIsTheTruncatedDistanceOverOneHundred) {
    p->transform().setPosition({1299.9f, 0.75f, 0});
    rt.frame();
    EXPECT_EQ(p->scoreTotal, 12);
}

TEST_F(CubeFixture, CameraStartCheckFiresOncePerScene) {
    cam->transform().setLocalPosition({-4, 3, 0});
    rt.frame();
    EXPECT_TRUE(p->Strt);
    EXPECT_TRUE(cam->isStarted);
    // The camera stays at the spot that set Strt, so a check that fired again would restart the
    // run within these ten frames.
    p->Strt = false; // the tutorial or the game over clears it
    rt.runFrames(10);
    EXPECT_FALSE(p->Strt);
}

// Each step divides the velocity by 1.0025. Over 1000 steps, 10 s, 100 becomes 100 / 1.0025^1000,
// about 8.24. Gravity is off so that nothing else changes the body's speed.
TEST_F(CubeFixture, DriftDampingLeavesAboutEightPercentAfterTenSeconds) {
    cam->Plouf_ = true;
    auto& body = cam->gameObject().addComponent<Rigidbody>();
    body.setUseGravity(false);
    p->_rbCam = &body;
    body.setVelocity({100, 0, 0});
    int64_t before = rt.time().fixedStepCount();
    while (rt.time().fixedStepCount() - before < 1000)
        rt.frame();
    EXPECT_NEAR(body.velocity().x, 100.f * std::pow(1.f / 1.0025f, 1000.f), 0.01f);
    EXPECT_NEAR(body.velocity().x, 8.24f, 0.05f);
}

TEST_F(CubeFixture, FrameRateReadoutKeepsItsLastValueWhileTimeIsFrozen) {
    auto& fps = rt.scene().create("fps").addComponent<Text>();
    p->Fps = &fps;
    rt.runFrames(10);
    EXPECT_EQ(fps.text, "FPS: 100");
    p->Pause();
    // With time frozen, a rate taken from the frame's game time has no finite value. The text must
    // therefore hold no minus sign and be no longer than the largest 32-bit number.
    for (int i = 0; i < 300; ++i) {
        rt.frame();
        ASSERT_EQ(fps.text.find('-'), std::string::npos) << fps.text; // never an overflowed number
        ASSERT_LE(fps.text.size(), std::string("FPS: 2147483647").size());
    }
    p->Resume();
    rt.runFrames(100);
    EXPECT_EQ(fps.text, "FPS: 100");
}

TEST_F(CubeFixture, StartSequenceCyclesEveryOneAndAHalfSeconds) {
    GameObject& menu = rt.scene().create("menu");
    p->Boutaons_Principaux = &menu;
    p->preStart();
    // 1.5 s is 150 frames: the menu is still shown one frame before that and hidden one frame
    // after.
    rt.runFrames(149);
    EXPECT_TRUE(menu.activeSelf());
    rt.runFrames(2);
    EXPECT_FALSE(menu.activeSelf());
    menu.setActive(true);
    rt.runFrames(150); // Cam.Started called preStart again: the cycle repeats
    EXPECT_FALSE(menu.activeSelf());
}

} // namespace
