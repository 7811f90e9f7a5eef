#include "apps/tessaro/window_run.hpp"

#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>

namespace tessaro::app {

namespace {
std::atomic<bool> stopRequested{false};
extern "C" void requestStop(int) {
    stopRequested.store(true);
}
} // namespace

void waitForExchanges(const Workers& workers) {
    auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (workers.running() > 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::microseconds(100));
}

int runHeadless(Runtime& rt, GameReport& report, const RunLimits& limits) {
    // Ctrl+C or a kill from a harness ends the run between two frames, so the store is still flushed.
    struct sigaction stop {};
    stop.sa_handler = requestStop;
    sigemptyset(&stop.sa_mask);
    sigaction(SIGINT, &stop, nullptr);
    sigaction(SIGTERM, &stop, nullptr);
    int64_t loadsAtLastGame = -1;
    for (int64_t f = 0; f < limits.frames && !stopRequested.load(); ++f) {
        rt.frame();
        if (limits.settle)
            limits.settle();
        report.afterFrame();
        if (rt.quitRequested())
            break; // the player quit: main shuts the game down
        if (limits.afterFrame)
            limits.afterFrame();
        if (limits.games > 0 && report.gamesFinished() >= limits.games) {
            // Play on until the restart has reloaded the scene, so the last game is saved as a player's is.
            if (loadsAtLastGame < 0)
                loadsAtLastGame = rt.sceneLoads();
            else if (rt.sceneLoads() != loadsAtLastGame && !(limits.busy && limits.busy()))
                break;
        }
    }
    return 0;
}

#ifndef TESSARO_HAS_WINDOW
struct WindowSession {};
void WindowSessionDeleter::operator()(WindowSession* w) const {
    delete w;
}
WindowHandle openWindow(const Options&, Log&, Runtime::Services&) {
    std::fprintf(stderr, "tessaro: this build has no window; run with --headless\n");
    return nullptr;
}
int runWindow(Runtime&, GameReport&, const RunLimits&, const Options&, EventInput&, WindowSession&) {
    return 2;
}
int watchInWindow(WindowSession&, const std::string&, const std::string&, const KeyBindings&, Log&) {
    return 2;
}
#endif

} // namespace tessaro::app
