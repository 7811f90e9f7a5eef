#pragma once
// Game time as the components see it. The frame loop schedules fixed steps from accumulated game time,
// so a fixed step of (time scale x 0.01 s) steps once per 0.01 s of real time, and a scale of 0 stops them.
#include <cstdint>

namespace tessaro {

class Time {
  public:
    // Game time: during a fixed step this is the fixed-step clock, otherwise the frame's clock.
    float time() const { return static_cast<float>(inFixedStep_ ? fixedTime_ : gameTime_); }
    double timePrecise() const { return inFixedStep_ ? fixedTime_ : gameTime_; }
    float realTime() const { return static_cast<float>(realTime_); }
    double realTimePrecise() const { return realTime_; }
    // Game-time length of this frame (of the fixed step while inside one).
    float deltaTime() const { return inFixedStep_ ? fixedDeltaTime_ : deltaTime_; }
    float unscaledDeltaTime() const { return unscaledDeltaTime_; }
    float smoothDeltaTime() const { return smoothDeltaTime_; }
    float timeScale() const { return timeScale_; }
    float fixedDeltaTime() const { return fixedDeltaTime_; }
    int targetFrameRate() const { return targetFrameRate_; }
    int64_t frameCount() const { return frameCount_; }
    int64_t fixedStepCount() const { return fixedStepCount_; }
    bool inFixedStep() const { return inFixedStep_; }

    // Negative or not-a-number scales count as 0 (time stands still), never as a frozen NaN clock.
    void setTimeScale(float scale) { timeScale_ = scale >= 0 ? scale : 0; }
    void setFixedDeltaTime(float step) { fixedDeltaTime_ = step > 0.0001f ? step : 0.0001f; }
    void setTargetFrameRate(int fps) { targetFrameRate_ = fps; }

  private:
    friend class Runtime;
    double gameTime_ = 0, fixedTime_ = 0, realTime_ = 0;
    double fixedAccumulator_ = 0;
    float deltaTime_ = 0, unscaledDeltaTime_ = 0, smoothDeltaTime_ = 0;
    float timeScale_ = 1, fixedDeltaTime_ = 0.02f;
    int targetFrameRate_ = 100;
    int64_t frameCount_ = 0, fixedStepCount_ = 0;
    bool inFixedStep_ = false;
};

// Where a frame's real length comes from: the simulated clock advances exactly one target frame per
// frame (headless, tests); the real clock measures and paces (the window).
class Clock {
  public:
    virtual ~Clock() = default;
    // Called at the start of each frame; returns the real seconds since the previous frame.
    virtual double beginFrame(int targetFrameRate) = 0;
};

} // namespace tessaro
