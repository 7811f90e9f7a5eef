#pragma once
// The clock of headless runs and tests: every frame lasts exactly one target frame.
#include "platform/time.hpp"

namespace tessaro {

class SimulatedClock : public Clock {
  public:
    double beginFrame(int targetFrameRate) override {
        return 1.0 / (targetFrameRate > 0 ? targetFrameRate : 60);
    }
};

} // namespace tessaro
