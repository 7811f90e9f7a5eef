#pragma once
// Input as a stream of events stamped with their frame. Every source (a scripted file, the autopilot,
// the window) produces these events, so any run can be recorded and replayed exactly. Text form, one
// event a line:  <frame> key down q | <frame> key up q | <frame> touch began|moved|ended <x> <y> [finger]
//                <frame> text <the typed text, to the end of the line>
//                <frame> wheel <notches, away from the player positive> <x> <y>
//                <frame> screen <width> <height>          (the window's drawable, in pixels)
//                <frame> pointer <x> <y> over|away        (the mouse where no press puts the pointer)
// A window's own state (its size, its mouse over it) comes as events too, so its runs replay exactly.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/input.hpp"
#include "platform/recording_header.hpp"

namespace tessaro {

struct InputEvent {
    enum class Kind { KeyDown, KeyUp, TouchBegan, TouchMoved, TouchEnded, Text, Wheel, Screen, Pointer };
    int64_t frame = 0;
    Kind kind = Kind::KeyDown;
    std::string key;   // the key's name, or the typed text of a Text event
    int finger = 0;    // a touch's finger; a pointer: 1 over the window, 0 away from it
    Vec2 position;     // a screen's width and height
    float notches = 0; // a wheel turn, at position
};

// Parses one line; blank lines and lines starting with '#' give nullopt without an error.
std::optional<InputEvent> parseInputEvent(std::string_view line, std::string* error);
std::string formatInputEvent(const InputEvent& e);

// Applies queued events to the input state at each frame start and keeps touch phases right: a touch is
// Began in its first frame, Moved in frames with a move, Stationary otherwise, Ended in its last frame.
class EventInput : public InputSource {
  public:
    // Keeps the queue in frame order (stable): events for the current frame (the window's, the bot's)
    // must not wait behind a script's later events.
    void push(InputEvent e) {
        // Events of the same frame keep their order; usually the new one goes at the end.
        auto from = queue_.begin() + static_cast<std::ptrdiff_t>(head_);
        auto at = std::upper_bound(from, queue_.end(), e.frame,
                                   [](int64_t f, const InputEvent& q) { return f < q.frame; });
        queue_.insert(at, std::move(e));
    }
    void beginFrame(int64_t frame, Input& input) override;
    // Events still waiting for their frame.
    bool pending() const { return head_ < queue_.size(); }
    // This frame's events put the pointer somewhere (a touch, a wheel turned at a point): a window's own
    // mouse leaves it there.
    bool placedPointer() const { return placedPointer_; }
    // Sees every event as it is applied (used by --record).
    std::function<void(const InputEvent&)> recorder;

    // What a frame leaves for the next: the touches down (each with its phase, and whether its end waits
    // for the next frame) and the window's mouse once one was told.
    struct Carried {
        struct Held {
            int finger = 0;
            Vec2 position;
            TouchPhase phase = TouchPhase::Began;
            bool endPending = false;
        };
        std::vector<Held> touches;
        bool hoverKnown = false;
        Vec2 hover;
        bool hoverOver = false;
    };
    Carried carried() const;
    void restore(const Carried& c);

  protected:
    // Subclasses add this frame's events here (autopilot, window).
    virtual void produce(int64_t /*frame*/, const Input& /*input*/) {}

  private:
    struct Active {
        int finger;
        Vec2 position;
        TouchPhase phase;
        bool endPending;
    };
    std::vector<InputEvent> queue_;
    size_t head_ = 0; // events before it have been applied (a long script is not shifted every frame)
    Active touches_[Input::kMaxTouches] = {};
    int touchCount_ = 0;
    bool placedPointer_ = false;
    // The window's mouse: where the pointer is when no press or wheel puts it elsewhere.
    bool hoverKnown_ = false;
    Vec2 hover_;
    bool hoverOver_ = false;
};

// Reads a whole script; bad lines are reported in errors (with their line number) and skipped. Besides
// events, a script may say how its run was set up, as a recording does (platform/recording_header.hpp).
struct InputScript : RecordingSetup {
    std::vector<InputEvent> events;
    std::vector<std::string> errors;
};
InputScript parseInputScript(std::string_view text);

} // namespace tessaro
