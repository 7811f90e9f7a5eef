#pragma once
// The two ways tessaro runs: headless on the simulated clock, or in a window on the real clock.
#include <cstdint>

#include "apps/tessaro/game_report.hpp"
#include "apps/tessaro/options.hpp"
#include "platform/runtime.hpp"

namespace tessaro::app {

struct RunLimits {
    int64_t frames;
    int games; // 0: no limit
};

int runHeadless(Runtime& rt, GameReport& report, const RunLimits& limits);
int runWindow(Runtime& rt, GameReport& report, const RunLimits& limits, const Options& options);

} // namespace tessaro::app
