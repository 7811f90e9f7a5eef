/*
 * Turns SDL game controller events into named key presses and releases, merging all connected pads
 * into one set of keys. Each pad remembers its held keys as bits, and holders_ counts how many
 * pads hold each key; an event goes out only when a key gains its first holder or loses its last.
 * Sticks and triggers become keys through two thresholds. All changes pass through set(), which
 * keeps the bits and the counts in step.
 */
#include "platform/sdl/gamepads.hpp"

namespace tessaro::sdl {

namespace {
// Key numbers: the buttons first (as SDL numbers them, those the game names), then the axes' keys.
enum : int {
    // The values up to kDpadRight must equal SDL's button numbers, since buttonKey passes those
    // through unchanged.
    kA,
    kB,
    kX,
    kY,
    kBack,
    kGuide,
    kStart,
    kLeftStickClick,
    kRightStickClick,
    kLeftShoulder,
    kRightShoulder,
    kDpadUp,
    kDpadDown,
    kDpadLeft,
    kDpadRight,
    kLeftTrigger,
    kRightTrigger,
    kStickLeft,
    kStickRight,
    kStickUp,
    kStickDown,
};
// Indexed by the key numbers above, so both must keep the same order.
constexpr const char* kNames[Gamepads::kKeys] = {
    "pad_a",     "pad_b",  "pad_x",  "pad_y",      "pad_back",    "pad_guide", "pad_start",
    "pad_ls",    "pad_rs", "pad_lb", "pad_rb",     "pad_up",      "pad_down",  "pad_left",
    "pad_right", "pad_lt", "pad_rt", "stick_left", "stick_right", "stick_up",  "stick_down",
};
constexpr int kPressAt = 16384;   // half way
constexpr int kReleaseAt = 10923; // a third: no chatter around the threshold

int buttonKey(Uint8 button) {
    // Buttons beyond the d-pad have no key here, and their numbers would collide with the axis
    // keys.
    return button <= SDL_CONTROLLER_BUTTON_DPAD_RIGHT ? static_cast<int>(button) : -1;
}
} // namespace

const char* Gamepads::keyName(int key) {
    return key >= 0 && key < kKeys ? kNames[key] : "";
}

Gamepads::~Gamepads() {
    for (Pad& p : pads_)
        SDL_GameControllerClose(p.controller);
}

Gamepads::Pad* Gamepads::find(SDL_JoystickID id) {
    for (Pad& p : pads_)
        if (p.id == id)
            return &p;
    return nullptr;
}

void Gamepads::set(Pad& pad, int key, bool down, int64_t frame, EventInput& out) {
    uint32_t bit = 1u << key;
    // An unchanged state ends here, so axis motion may report the same key over and over without
    // upsetting the count.
    if (((pad.held & bit) != 0) == down)
        return;
    pad.held = down ? pad.held | bit : pad.held & ~bit;
    int& n = holders_[static_cast<size_t>(key)];
    n += down ? 1 : -1;
    // Two pads on pad_a: the first press makes n 1 and sends KeyDown, the second makes it 2 in
    // silence. One release brings it to 1, still in silence, and the last to 0, which sends KeyUp.
    if ((down && n == 1) || (!down && n == 0))
        out.push({frame, down ? InputEvent::Kind::KeyDown : InputEvent::Kind::KeyUp, kNames[key], 0, {}});
}

// Returns true for each controller event type it knows, even when the event changes nothing, and
// false for the rest.
bool Gamepads::handle(const SDL_Event& e, int64_t frame, EventInput& out) {
    switch (e.type) {
    case SDL_CONTROLLERDEVICEADDED: {
        SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which);
        if (!c) {
            if (log_)
                log_->warning(LogLine() << "a game controller cannot be opened: " << SDL_GetError());
            return true;
        }
        // The added event carries a device index, while the later events carry the instance id, so
        // the id is looked up and stored.
        SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
        if (find(id)) {
            // SDL counts the opens of a controller, so this gives back only the extra one.
            SDL_GameControllerClose(c); // already open: SDL reports the ones present at start-up too
            return true;
        }
        pads_.push_back({id, c, 0});
        if (log_)
            log_->info(LogLine() << "game controller connected: " << SDL_GameControllerName(c));
        return true;
    }
    case SDL_CONTROLLERDEVICEREMOVED: {
        Pad* p = find(e.cdevice.which);
        if (!p)
            return true;
        // Keys still held are released before the pad goes; otherwise their counts would stay up
        // and no KeyUp could follow.
        for (int k = 0; k < kKeys; ++k)
            set(*p, k, false, frame, out);
        if (log_)
            log_->info("game controller disconnected");
        SDL_GameControllerClose(p->controller);
        // p points into pads_, so its last use has to come before the erase.
        pads_.erase(pads_.begin() + (p - pads_.data()));
        return true;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
        Pad* p = find(e.cbutton.which);
        int key = buttonKey(e.cbutton.button);
        if (p && key >= 0)
            set(*p, key, e.type == SDL_CONTROLLERBUTTONDOWN, frame, out);
        return true;
    }
    case SDL_CONTROLLERAXISMOTION: {
        Pad* p = find(e.caxis.which);
        if (!p)
            return true;
        int v = e.caxis.value;
        // At 20000 the positive key goes down, at 12000 it stays held, at 10000 it is released. A
        // jump from one end to the other releases one key and presses the opposite one in a single
        // event.
        auto axis = [&](int negative, int positive) {
            // Pressed past half way, held until back under a third.
            bool neg = (p->held >> negative & 1) ? v < -kReleaseAt : v < -kPressAt;
            bool pos = (p->held >> positive & 1) ? v > kReleaseAt : v > kPressAt;
            set(*p, negative, neg, frame, out);
            set(*p, positive, pos, frame, out);
        };
        switch (e.caxis.axis) {
        case SDL_CONTROLLER_AXIS_LEFTX:
            axis(kStickLeft, kStickRight);
            break;
        case SDL_CONTROLLER_AXIS_LEFTY: // SDL's y grows downwards
            axis(kStickUp, kStickDown);
            break;
        // A trigger moves in one direction only, from 0 upwards, so it needs a single key.
        case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
            set(*p, kLeftTrigger, (p->held >> kLeftTrigger & 1) ? v > kReleaseAt : v > kPressAt, frame, out);
            break;
        case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
            set(*p, kRightTrigger, (p->held >> kRightTrigger & 1) ? v > kReleaseAt : v > kPressAt, frame,
                out);
            break;
        default:
            break;
        }
        return true;
    }
    default:
        return false;
    }
}

// The pads stay open. A button still held down stays silent until pressed anew, while a stick or
// trigger past half way presses its key again at its next motion event.
void Gamepads::releaseAll(int64_t frame, EventInput& out) {
    for (Pad& p : pads_)
        for (int k = 0; k < kKeys; ++k)
            set(p, k, false, frame, out);
}

} // namespace tessaro::sdl
