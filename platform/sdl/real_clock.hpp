#pragma once
// The window's clock: measures real frame lengths and paces frames to the game's target rate. It sleeps
// for most of the wait and spins the last millisecond, since sleeps overshoot by about that much.
#include <cstdint>

#include "platform/time.hpp"

namespace tessaro::sdl {

class RealClock : public Clock {
  public:
    RealClock();
    double beginFrame(int targetFrameRate) override;
    // Frames follow the display (swaps wait for its refresh): the game's rate is not kept, only a
    // ceiling half again above the refresh, for drivers whose swaps do not wait. 0: the game's rate.
    void followDisplay(int refreshHz) { displayHz_ = refreshHz; }
    // Seconds since the clock was made (for measurements).
    double now() const;

  private:
    uint64_t frequency_;
    uint64_t start_;
    uint64_t frameStart_ = 0; // when this frame was due; 0 until the first frame
    uint64_t lastBegin_ = 0;  // when the previous frame really began
    int displayHz_ = 0;
};

} // namespace tessaro::sdl
