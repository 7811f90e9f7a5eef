#pragma once
// Turns SDL events into the game's input events. The left mouse button is finger 0 (so swipes, double
// taps and widget presses work with a mouse); real touches get fingers 1 and up. Positions are window
// pixels of the drawable with the origin at the bottom-left and y up (SDL's origin is top-left).
#include <SDL.h>

#include <cstdint>
#include <string>

#include "platform/input_events.hpp"

namespace tessaro::sdl {

// What the window itself must do after a pump (the runtime is told between frames).
struct WindowSignals {
    bool quit = false;
    bool toggleFullscreen = false;
    int suspend = -1; // -1 nothing, 1 lost focus or minimised, 0 back
};

class EventTranslator {
  public:
    // Window size in SDL's units and the drawable's pixels (they differ on high-density screens).
    void setSizes(int windowW, int windowH, int drawableW, int drawableH);
    // Pushes the game events of one SDL event, stamped with the frame they belong to.
    void handle(const SDL_Event& e, int64_t frame, EventInput& out, WindowSignals& signals);
    // Sends the coalesced mouse and finger moves of this pump (one move per finger and pump).
    void flushMoves(int64_t frame, EventInput& out);
    // Ends a held mouse press (focus lost: the release would never arrive).
    void releaseAll(int64_t frame, EventInput& out);

    const std::string& typedText() const { return typed_; }
    void clearTyped() { typed_.clear(); }
    Vec2 mouse() const { return mouse_; }
    bool mouseHeld() const { return mouseHeld_; }
    int drawableWidth() const { return drawW_; }
    int drawableHeight() const { return drawH_; }

    // The game's key name for an SDL key, or "" for keys the game has no name for.
    static const char* keyName(SDL_Keycode key);

  private:
    Vec2 fromWindow(int x, int y) const;
    Vec2 fromNormalized(float x, float y) const;
    int fingerSlot(SDL_FingerID id, bool create);
    void key(const char* name, bool down, int source, int64_t frame, EventInput& out);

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
    // Steering keys have two sources each (the letter and the arrow): held while either is.
    unsigned qSources_ = 0, dSources_ = 0;
    std::string typed_;
};

class Window;

// The run's input source in a window: at each frame start it drains SDL's queue into the shared
// EventInput (which also carries the scripted and bot events), then lets it fill the frame's input.
class WindowInput : public InputSource {
  public:
    WindowInput(Window& window, EventInput& events) : window_(window), events_(events) {}
    void beginFrame(int64_t frame, Input& input) override;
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
};

} // namespace tessaro::sdl
