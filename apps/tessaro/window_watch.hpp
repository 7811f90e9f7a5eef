#pragma once
// Watching a run in the window: its proof played on a runtime of its own (the saved values from the
// proof, in memory; no data folder, no network, nothing of the player's), at the pace it was played,
// under a banner naming whose run it is. Window builds only.
#ifdef TESSARO_HAS_WINDOW
#include <string>
#include <string_view>

#include "apps/tessaro/proof_replay.hpp"
#include "platform/key_bindings.hpp"
#include "platform/sdl/gl_renderer.hpp"
#include "platform/sdl/sdl_window.hpp"
#include "platform/sdl/window_input.hpp"
#include "platform/util/log.hpp"

namespace tessaro::app {

struct WatchEnd {
    bool played = false; // the proof was one this game plays
    bool quit = false;   // the window was closed meanwhile
    bool ended = false;  // the run reached its end (else the player went back before)
    ReplayResult result; // how it ended
};

// Plays the run until its end and a few seconds more, or until the back control (Escape, B...), a
// click or a touch ends it. The window's events go to the watch meanwhile (input's held keys are let go
// of in the game's queue first).
WatchEnd watchRun(sdl::Window& window, sdl::Renderer& renderer, sdl::WindowInput& input, EventInput& game,
                  int64_t gameFrame, std::string_view proof, const std::string& whose,
                  const KeyBindings& keys, Log& log);

} // namespace tessaro::app
#endif
