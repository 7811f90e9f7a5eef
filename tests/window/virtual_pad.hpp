#pragma once
// SDL's virtual game controller, plugged in while a test's game runs: its buttons and axes reach the
// game through SDL's own events, as a real pad's do.
#include <SDL.h>

namespace tessaro::testing {

struct VirtualPad {
    int index = -1;
    SDL_Joystick* joystick = nullptr;
    bool plug() {
        index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                          SDL_CONTROLLER_BUTTON_MAX, 0);
        joystick = index >= 0 ? SDL_JoystickOpen(index) : nullptr;
        return joystick != nullptr;
    }
    void unplug() {
        SDL_JoystickClose(joystick);
        joystick = nullptr;
        SDL_JoystickDetachVirtual(index);
    }
    void button(SDL_GameControllerButton b, bool down) { SDL_JoystickSetVirtualButton(joystick, b, down); }
    void axis(SDL_GameControllerAxis a, Sint16 v) { SDL_JoystickSetVirtualAxis(joystick, a, v); }
};

} // namespace tessaro::testing
