/*
 * Runs coroutines on a component and checks in which frame each kind of wait resumes, and what
 * ends a sequence early. Waiter's coroutines note the frame number when they wake, and the tests
 * compare those notes with frames stepped at 100 per second, so 0.01 s each. The fixture has
 * already run one frame, so the component has started before a test begins.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/runtime/runtime.hpp"
#include "tests/support/capture_log.hpp"

using namespace tessaro;

namespace {

struct Waiter : ComponentOf<Waiter> {
    std::vector<int64_t> resumedAt;
    Sequence waitGame(float s) {
        co_await WaitGameSeconds{s};
        resumedAt.push_back(runtime().time().frameCount());
    }
    Sequence waitReal(float s) {
        co_await WaitRealSeconds{s};
        resumedAt.push_back(runtime().time().frameCount());
    }
    Sequence everyFrame(int n) {
        for (int i = 0; i < n; ++i) {
            co_await WaitFrame{};
            resumedAt.push_back(runtime().time().frameCount());
        }
    }
    // The wait comes first so that the exception is thrown while the runtime resumes the sequence,
    // not in the call that starts it.
    Sequence throwsAfterAFrame() {
        co_await WaitFrame{};
        throw std::runtime_error("bad content");
    }
    Sequence endOfFrame(bool* flag) {
        co_await WaitEndOfFrame{};
        *flag = true;
    }
};

struct Sequences : ::testing::Test {
    Runtime rt{{}};
    Waiter* w = nullptr;
    void SetUp() override {
        rt.registerScene("T", [](Scene& s) { s.create("w").addComponent<Waiter>(); });
        rt.loadScene("T");
        rt.time().setTargetFrameRate(100);
        rt.frame(); // frame 1: starts
        w = rt.scene().find("w")->getComponent<Waiter>();
    }
};

TEST_F(Sequences, GameSecondsFollowTheTimeScale) {
    struct Case {
        float scale;
        float wait;
        int64_t frames;
    };
    // Frames are wait / (0.01 x scale): 1.5 / 0.01 = 150 and 1 / 0.005 = 200. A wait of zero still
    // takes one frame.
    for (Case c : {Case{1, 1.5f, 150}, Case{0.5f, 1.f, 200}, Case{1, 0.f, 1}}) {
        w->resumedAt.clear();
        rt.time().setTimeScale(c.scale);
        int64_t startFrame = rt.time().frameCount();
        w->startSequence(w->waitGame(c.wait));
        rt.runFrames(c.frames + 5);
        ASSERT_EQ(w->resumedAt.size(), 1u) << c.scale;
        EXPECT_EQ(w->resumedAt[0] - startFrame, c.frames) << "scale " << c.scale << " wait " << c.wait;
    }
}

TEST_F(Sequences, TimeScaleZeroFreezesGameWaitsButNotRealOnes) {
    rt.time().setTimeScale(0);
    w->startSequence(w->waitGame(0.5f));
    rt.runFrames(1000);
    EXPECT_TRUE(w->resumedAt.empty());
    w->startSequence(w->waitReal(0.5f));
    // 60 frames are 0.6 s of real time, enough for the 0.5 s wait; the game wait is still frozen,
    // so the single entry is the real one's.
    rt.runFrames(60);
    EXPECT_EQ(w->resumedAt.size(), 1u);
}

TEST_F(Sequences, StopByIdAndByDeactivatingTheObject) {
    SequenceId id = w->startSequence(w->waitGame(0.1f));
    w->stopSequence(id);
    w->startSequence(w->everyFrame(100));
    rt.runFrames(3);
    EXPECT_EQ(w->resumedAt.size(), 3u);
    // Switching the object off ends its sequences, and switching it on again does not revive them.
    w->gameObject().setActive(false);
    w->gameObject().setActive(true);
    rt.runFrames(20);
    EXPECT_EQ(w->resumedAt.size(), 3u);
    EXPECT_EQ(rt.scene().sequences().running(), 0u);
}

TEST_F(Sequences, EndOfFrameResumesInTheSameFrame) {
    bool done = false;
    w->startSequence(w->endOfFrame(&done));
    EXPECT_FALSE(done);
    rt.frame();
    EXPECT_TRUE(done);
}

TEST_F(Sequences, ASequenceThatThrowsIsReportedAndTheGameGoesOn) {
    test::CaptureLog log(rt.log());
    w->startSequence(w->throwsAfterAFrame());
    rt.runFrames(3);
    EXPECT_TRUE(
        log.has(LogLevel::Error, "A timed sequence stopped on an exception; the game goes on without it"));
    EXPECT_EQ(rt.scene().sequences().running(), 0u);
}

TEST_F(Sequences, SequencesDieWithTheScene) {
    w->startSequence(w->everyFrame(1000));
    rt.loadSceneAsync("T");
    // The reload happens in this frame and destroys the old component, so w must not be used after
    // it.
    rt.frame();
    EXPECT_EQ(rt.scene().sequences().running(), 0u);
}

} // namespace
