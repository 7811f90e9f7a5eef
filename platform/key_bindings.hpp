#pragma once
// The game's controls and the keys that work them: a control is held while any of its keys is.
//
// Key names are SDL's, in lower case with "_" for a space: "return", "space", "escape", "tab", "left",
// "up", "p", "left_shift", "keypad_enter". A gamepad gives "pad_a", "pad_b", "pad_x", "pad_y", "pad_back",
// "pad_start", "pad_up", "pad_down", "pad_left", "pad_right" (the d-pad), "pad_lb", "pad_rb" (shoulders),
// "pad_lt", "pad_rt" (triggers), and the left stick pushed: "stick_left", "stick_right", "stick_up",
// "stick_down". Input files name keys the same way ("120 key down return").
//
// The player changes them in keys.conf in the config folder, one control a line:
//     # steering with the arrows only
//     steer_left = left pad_left
//     steer_right = right pad_right
// A line replaces every key of its control; "pause =" leaves pause without a key.
#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace tessaro {

// What the game and the runtime ask Input::getKey for. Steering keeps the game's own key names.
namespace control {
inline constexpr std::string_view SteerLeft = "q";
inline constexpr std::string_view SteerRight = "d";
inline constexpr std::string_view Confirm = "confirm";      // the focused button, else the screen's default
inline constexpr std::string_view Back = "back";            // the screen's way back (pauses a run)
inline constexpr std::string_view Pause = "pause";          // pauses and resumes a run
inline constexpr std::string_view FocusNext = "focus_next"; // with a shift key held: the previous one
inline constexpr std::string_view FocusPrevious = "focus_previous";
inline constexpr std::string_view FocusUp = "focus_up";
inline constexpr std::string_view FocusDown = "focus_down";
inline constexpr std::string_view FocusLeft = "focus_left";
inline constexpr std::string_view FocusRight = "focus_right";
inline constexpr std::string_view SlowMotion = "slow_motion"; // plays the double tap
inline constexpr std::string_view Finger = "finger";          // a finger held on the screen (hold-to-play)
inline constexpr std::string_view Fullscreen = "fullscreen";  // the window in and out of full screen
inline constexpr std::string_view Capture = "capture";        // during a run: the photo, as PHOTO takes it
// In the skin shop: wear the previous or next owned skin, as a tap on it does.
inline constexpr std::string_view SkinPrevious = "skin_previous";
inline constexpr std::string_view SkinNext = "skin_next";
} // namespace control

// How a key reads on a hint: "q" is "Q", "pad_lt" "LT", "left_shift" "LEFT SHIFT", "right" "→",
// "pad_left" "D-PAD ←", "stick_up" "STICK ↑".
std::string keyCaption(std::string_view key);
// A gamepad's button or its stick ("pad_...", "stick_..."), not a key of the keyboard.
bool gamepadKey(std::string_view key);

class KeyBindings;
// How the keys bound to a control read on a hint, those of the keyboard or those of a gamepad, in the
// order keys.conf gives them (none for a name that is no control).
std::vector<std::string> keyCaptions(const KeyBindings& bindings, std::string_view control, bool pad);

class KeyBindings {
  public:
    static constexpr size_t kMaxKeys = 8;
    static constexpr size_t kKeyNameSize = 24; // names up to 23 bytes, as Input keeps them
    using KeyName = std::array<char, kKeyNameSize>;
    struct Control {
        std::string_view setting; // its name in keys.conf
        std::string_view name;    // what Input::getKey is asked
        std::array<KeyName, kMaxKeys> keys{};
        size_t count = 0;
        std::string_view key(size_t i) const { return keys[i].data(); }
    };

    // The game's default keys.
    KeyBindings();
    static const KeyBindings& defaults();

    // The control of that name (as Input is asked), or null: the name is then a key of its own.
    const Control* find(std::string_view name) const;
    const std::vector<Control>& controls() const { return controls_; }

    // Applies the text of a keys.conf; each bad line is reported in errors ("line 3: ...") and skipped.
    void apply(std::string_view text, std::vector<std::string>& errors);

  private:
    bool bind(std::string_view setting, std::string_view keys, std::string& error);
    std::vector<Control> controls_;
};

} // namespace tessaro
