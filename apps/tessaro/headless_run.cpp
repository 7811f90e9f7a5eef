#include "apps/tessaro/window_run.hpp"

namespace tessaro::app {

int runHeadless(Runtime& rt, GameReport& report, const RunLimits& limits) {
    int64_t loadsAtLastGame = -1;
    for (int64_t f = 0; f < limits.frames; ++f) {
        rt.frame();
        report.afterFrame();
        if (limits.games > 0 && report.gamesFinished() >= limits.games) {
            // Play on until the restart has reloaded the scene, so the last game is saved as a player's is.
            if (loadsAtLastGame < 0) loadsAtLastGame = rt.sceneLoads();
            else if (rt.sceneLoads() != loadsAtLastGame) break;
        }
    }
    return 0;
}

#ifndef TESSARO_HAS_WINDOW
struct WindowSession {};
void WindowSessionDeleter::operator()(WindowSession* w) const { delete w; }
WindowHandle openWindow(const Options&, Log&, Runtime::Services&) {
    std::fprintf(stderr, "tessaro: this build has no window; run with --headless\n");
    return nullptr;
}
int runWindow(Runtime&, GameReport&, const RunLimits&, const Options&, EventInput&, WindowSession&) { return 2; }
#endif

} // namespace tessaro::app
