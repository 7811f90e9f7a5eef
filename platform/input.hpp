#pragma once
// Touches, the pointer and held keys as sampled at the start of a frame. Every fixed step of one frame
// sees the same touches and phases.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/util/math.hpp"

namespace tessaro {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

// Fingers from this number up are played by keys (hold-to-play's finger, the double tap's key): they
// count for the game's gestures but press no widget.
inline constexpr int kKeyFinger = 100;

struct Touch {
    int fingerId = 0;
    TouchPhase phase = TouchPhase::Began;
    Vec2 position;
};

class KeyBindings;

// What the player last pressed with: a prompt names the control in use (a key, a pad's button, a finger).
enum class InputDevice { Touch, Keyboard, Gamepad };

class Input {
  public:
    static constexpr int kMaxTouches = 10;
    // Names of keys and controls are at most this long (see KeyBindings).
    static constexpr size_t kMaxKeyName = 23;
    Input();
    int touchCount() const { return touchCount_; }
    const Touch& getTouch(int i) const { return touches_[static_cast<size_t>(i)]; }
    Vec2 mousePosition() const { return mouse_; }
    // The mouse pointer shows over the window (buttons under it are lit); touch screens, scripted input
    // and headless runs have none.
    bool pointerOver() const { return pointerOver_; }
    // Keys and controls by name. A control ("q", "d", "confirm", "back"... see KeyBindings) is held while
    // any of its keys is, and down in a frame where one of them went down; any other name is a key of its
    // own: "g", "backspace", "return", "f11"...
    bool getKey(std::string_view name) const;
    bool getKeyDown(std::string_view name) const;
    // The key itself, whatever control it belongs to ("q" the letter, not the steering).
    bool physicalKey(std::string_view key) const;
    bool physicalKeyDown(std::string_view key) const;
    // Text typed this frame (for text input fields).
    std::string_view typedText() const { return {typed_.data(), typedSize_}; }
    // Notches the mouse wheel turned this frame (away from the player: positive), at mousePosition().
    float wheel() const { return wheel_; }
    // The device of the last key that went down or finger that landed (a mouse press is a finger; the
    // fingers that keys play are the keys'). Touch until anything is pressed.
    InputDevice lastDevice() const { return lastDevice_; }

    // The controls' keys (the defaults unless set); the bindings must outlive the input.
    void setBindings(const KeyBindings* bindings);
    const KeyBindings& bindings() const { return *bindings_; }

    // Fed by an input source at each frame start.
    void setTouches(const Touch* touches, int count);
    // One more touch after the source's (the keys that play a finger); ignored when the table is full.
    void addTouch(const Touch& t);
    void setMouse(Vec2 p) { mouse_ = p; }
    void setPointerOver(bool over) { pointerOver_ = over; }
    void setKey(std::string_view name, bool held);
    void clearFrameEvents();
    void addTypedText(std::string_view text);
    void addWheel(float notches) { wheel_ += notches; }
    void setScreenSize(int w, int h) {
        screenW_ = w;
        screenH_ = h;
    }
    int screenWidth() const { return screenW_; }
    int screenHeight() const { return screenH_; }
    // The keys met so far, in the order met, and whether each is held: what a frame leaves for the next.
    struct KnownKey {
        std::string name;
        bool held = false;
    };
    std::vector<KnownKey> knownKeys() const;
    // Takes up such a list (none of them went down this frame); names too long or past the table's size
    // are left out.
    void restoreKeys(const std::vector<KnownKey>& keys);

  private:
    struct Key {
        char name[kMaxKeyName + 1] = {};
        uint8_t length = 0; // of name; 0: a free slot
        bool held = false, down = false;
    };
    Key* find(std::string_view name);
    const Key* find(std::string_view name) const;
    // The control's keys (or the key of that name) in that state.
    bool anyKey(std::string_view name, bool Key::*state) const;
    std::array<Touch, kMaxTouches> touches_{};
    int touchCount_ = 0;
    Vec2 mouse_;
    bool pointerOver_ = false;
    InputDevice lastDevice_ = InputDevice::Touch;
    std::array<Key, 48> keys_{};
    std::array<char, 256> typed_{};
    size_t typedSize_ = 0;
    float wheel_ = 0;
    int screenW_ = 1920, screenH_ = 1080;
    const KeyBindings* bindings_;
};

// A swipe of the first touch: when it begins, `last` takes its position; when it moves, the move from
// `last`, which then follows it. Nothing otherwise (no touch, a finger held still or lifted).
std::optional<Vec2> firstTouchDrag(const Input& input, Vec2& last);

// Something that fills the input state at the start of each frame (scripted file, autopilot, window events).
class InputSource {
  public:
    virtual ~InputSource() = default;
    virtual void beginFrame(int64_t frame, Input& input) = 0;
};

} // namespace tessaro
