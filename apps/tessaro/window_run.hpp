#pragma once
// The two ways tessaro runs: headless on the simulated clock, or in a window on the real clock.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "apps/tessaro/game_report.hpp"
#include "apps/tessaro/options.hpp"
#include "platform/input_events.hpp"
#include "platform/key_bindings.hpp"
#include "platform/runtime/runtime.hpp"
#include "platform/workers.hpp"

namespace tessaro::app {

struct RunLimits {
    int64_t frames;
    int games; // 0: no limit
    // After the games, the run goes on while this holds (the bot's leaderboard work, a script's events).
    std::function<bool()> busy;
    // Called after each frame: on the simulated clock, waits for the leaderboard's exchanges, so that
    // their results reach the same frames in every run of the same input.
    std::function<void()> settle;
    // Called after each frame, once it is reported (the run's proof looks for its game over).
    std::function<void()> afterFrame;
};

int runHeadless(Runtime& rt, GameReport& report, const RunLimits& limits);
// Returns once no job of the workers runs (each exchange ends within its own deadline; a minute at most).
void waitForExchanges(const Workers& workers);

// The window of a run. It is opened before the runtime exists, since its real clock and its audio are
// runtime services.
struct WindowSession;
struct WindowSessionDeleter {
    void operator()(WindowSession* w) const;
};
using WindowHandle = std::unique_ptr<WindowSession, WindowSessionDeleter>;
// Opens the window and sets services.clock and services.audio; null, after a message on stderr, where
// no window can be opened (no display).
WindowHandle openWindow(const Options& options, Log& log, Runtime::Services& services);
// Runs the game in the window. The window's own events join the scripted and bot events in input.
int runWindow(Runtime& rt, GameReport& report, const RunLimits& limits, const Options& options,
              EventInput& input, WindowSession& window);
// Plays a run's proof in the window and returns (--watch-file, --watch): 0 when it played.
int watchInWindow(WindowSession& window, const std::string& proof, const std::string& whose,
                  const KeyBindings& keys, Log& log);

} // namespace tessaro::app
