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
    // Seconds since the clock was made (for measurements).
    double now() const;

  private:
    uint64_t frequency_;
    uint64_t start_;
    uint64_t frameStart_ = 0; // when this frame was due; 0 until the first frame
    uint64_t lastBegin_ = 0;  // when the previous frame really began
};

} // namespace tessaro::sdl
