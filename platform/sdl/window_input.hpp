#pragma once
// Turns SDL events into the game's input events. The left mouse button is finger 0 (so swipes, double
// taps and widget presses work with a mouse); real touches get fingers 1 and up. Positions are window
// pixels of the drawable with the origin at the bottom-left and y up (SDL's origin is top-left). The
// wheel turns at the pointer's position. Keys
// keep SDL's names in lower case ("return", "left", "left_shift"); game controllers are keys too
// (platform/sdl/gamepads.hpp).
#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/input_events.hpp"
#include "platform/sdl/gamepads.hpp"

namespace tessaro::sdl {

// What the window itself must do after a pump (the runtime is told between frames).
struct WindowSignals {
    bool quit = false;
    int suspend = -1; // -1 nothing, 1 lost focus or minimised, 0 back
};

class EventTranslator {
  public:
    explicit EventTranslator(Log* log = nullptr) : pads_(log) {}
    // Window size in SDL's units and the drawable's pixels (they differ on high-density screens).
    void setSizes(int windowW, int windowH, int drawableW, int drawableH);
    // Pushes the game events of one SDL event, stamped with the frame they belong to.
    void handle(const SDL_Event& e, int64_t frame, EventInput& out, WindowSignals& signals);
    // Sends the coalesced mouse and finger moves of this pump (one move per finger and pump).
    void flushMoves(int64_t frame, EventInput& out);
    // Ends a held mouse press and lets go of held keys (focus lost: the releases would never arrive).
    void releaseAll(int64_t frame, EventInput& out);

    const std::string& typedText() const { return typed_; }
    void clearTyped() { typed_.clear(); }
    Vec2 mouse() const { return mouse_; }
    bool mouseHeld() const { return mouseHeld_; }
    int drawableWidth() const { return drawW_; }
    int drawableHeight() const { return drawH_; }

    // The game's name for an SDL key: SDL's name in lower case with "_" for spaces ("" for none).
    static std::string keyName(SDL_Keycode key);
    const Gamepads& gamepads() const { return pads_; }

  private:
    Vec2 fromWindow(int x, int y) const;
    Vec2 fromNormalized(float x, float y) const;
    int fingerSlot(SDL_FingerID id, bool create);
    void key(const std::string& name, bool down, int64_t frame, EventInput& out);

    int winW_ = 1, winH_ = 1, drawW_ = 1, drawH_ = 1;
    Vec2 mouse_;
    bool mouseHeld_ = false;
    bool mouseMovePending_ = false;
    struct Finger {
        SDL_FingerID id = 0;
        bool used = false;
        bool movePending = false;
        Vec2 position;
    };
    static constexpr int kFingers = 9; // game fingers 1..9
    Finger fingers_[kFingers];
    std::vector<std::string> heldKeys_;
    Gamepads pads_;
    std::string typed_;
};

class Window;

// The run's input source in a window: at each frame start it drains SDL's queue into the shared
// EventInput (which also carries the scripted and bot events), then lets it fill the frame's input.
class WindowInput : public InputSource {
  public:
    WindowInput(Window& window, EventInput& events, Log* log = nullptr)
        : window_(window), events_(events), translator_(log) {}
    void beginFrame(int64_t frame, Input& input) override;
    // The window's events of this moment translated into `into` (the game's queue, or another's while
    // something else has the window: a run being watched).
    void pump(int64_t frame, EventInput& into);
    // Lets go of the held keys and presses, in `into`'s queue (the game's, before the window goes to
    // something else: nothing stays held in it meanwhile).
    void releaseAll(int64_t frame, EventInput& into);
    // Signals gathered since the last call.
    WindowSignals takeSignals() {
        WindowSignals s = signals_;
        signals_ = {};
        return s;
    }
    // Real seconds of the last mouse move or press (to hide an idle cursor).
    uint32_t lastPointerTicks() const { return lastPointerTicks_; }

  private:
    Window& window_;
    EventInput& events_;
    EventTranslator translator_;
    WindowSignals signals_;
    uint32_t lastPointerTicks_ = 0;
    // The window's state as last told to the events.
    Vec2 screenSent_;
    bool pointerSent_ = false;
    Vec2 mouseSent_;
    bool overSent_ = false;
};

} // namespace tessaro::sdl
