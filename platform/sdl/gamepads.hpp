#pragma once
// Game controllers as keys: any controller SDL knows (its game-controller database, plus the mappings
// of SDL_GAMECONTROLLERCONFIG or a gamecontrollerdb.txt the app loads) gives "pad_a", "pad_b", "pad_x",
// "pad_y", "pad_back", "pad_start", "pad_guide", "pad_ls", "pad_rs", "pad_lb", "pad_rb", "pad_up",
// "pad_down", "pad_left", "pad_right", "pad_lt", "pad_rt" (triggers pulled past half) and
// "stick_left", "stick_right", "stick_up", "stick_down" (the left stick pushed past half, let go
// under a third). Controllers come and go while the game runs; a key held on several is held until the
// last lets go, and one that goes away lets go of all it held.
#include <SDL.h>

#include <array>
#include <cstdint>
#include <vector>

#include "platform/input_events.hpp"
#include "platform/util/log.hpp"

namespace tessaro::sdl {

class Gamepads {
  public:
    explicit Gamepads(Log* log = nullptr) : log_(log) {}
    ~Gamepads();
    Gamepads(const Gamepads&) = delete;
    Gamepads& operator=(const Gamepads&) = delete;

    // Handles a controller event (added, removed, button, axis); false for any other event.
    bool handle(const SDL_Event& e, int64_t frame, EventInput& out);
    // Lets go of every held key (the window lost the focus).
    void releaseAll(int64_t frame, EventInput& out);
    size_t connected() const { return pads_.size(); }

    static constexpr int kKeys = 21;
    static const char* keyName(int key);

  private:
    struct Pad {
        SDL_JoystickID id = -1;
        SDL_GameController* controller = nullptr;
        uint32_t held = 0; // bit per key
    };
    void set(Pad& pad, int key, bool down, int64_t frame, EventInput& out);
    Pad* find(SDL_JoystickID id);
    std::vector<Pad> pads_;
    std::array<int, kKeys> holders_{};
    Log* log_;
};

} // namespace tessaro::sdl
