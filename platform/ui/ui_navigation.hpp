#pragma once
// The keyboard and the gamepad on screens. Each screen declares, where it is built, how it answers
// (a ScreenControls on its root object): the button that confirm presses while nothing has the focus,
// the button that back and pause press, and whether it is the run's own screen.
//
// The current screen is the visible one drawn on top (highest canvas, then the latest built) that offers
// something to press. On it: the focus moves with Tab (with shift: backwards) and with the arrows or the
// d-pad towards the nearest widget that way (held on, a direction repeats); it shows once such a key is
// used and hides again at a mouse or touch press. Left and Right move a focused slider or scrollbar, and
// turn a colour picker's hue (with shift, the arrows set its saturation and value). A list's rows take their
// turn where the list shows, and the one the focus moves to scrolls into view. Confirm presses the focused
// widget (flips a toggle, edits a field), else the default button; back and pause press theirs, and a button
// with a shortcut is pressed by its control. Typing goes into the screen's text field when it has exactly
// one, without a click first; while a field is edited the keys that type (letters, space) only type. On the
// run's screen the arrows are left to steering and nothing takes the focus.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/runtime/component.hpp"
#include "platform/ui/ui_layout.hpp"
#include "platform/util/math.hpp"

namespace tessaro {

class Scene;
class Input;
class UiPointer;
class Widget;
class Text;
class Button;
class InputField;
class ScrollView;

class ScreenControls : public ComponentOf<ScreenControls> {
  public:
    Button* defaultButton = nullptr; // confirm presses it while no widget has the focus
    Button* backButton = nullptr;    // back (Escape, B) presses it
    Button* pauseButton = nullptr;   // pause (P, Start) presses it
    // Back shows it where no back button answers, once the screen stands (not while it fades in or out):
    // the main menu's question whether to quit.
    GameObject* backOpens = nullptr;
    bool play = false; // the run's own screen: no focus, the arrows steer

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override { onDisable(); }
    void references(References& r) override;

  private:
    bool registered_ = false;
};

// Its object's children show only while the player plays with the keys or a gamepad: hints at keys,
// which a mouse or touch player has no use for. Right from the frame its object shows.
class ShownWithKeys : public ComponentOf<ShownWithKeys> {
  public:
    void onEnable() override { update(); }
    void update() override;
};

// A label that names the control in use: its own text (as the scene or the game writes it) to a touch or
// mouse player, `keys` to a player of the keyboard, `pad` to one of a gamepad (left empty: its own text
// for that device too). It follows the last device used (Input::lastDevice), from the frame it shows.
class DeviceText : public ComponentOf<DeviceText> {
  public:
    Text* label = nullptr;
    std::string keys; // the text for the keyboard, naming the keys keys.conf binds
    std::string pad;  // the text for a gamepad, naming its buttons

    void onEnable() override { update(); }
    void update() override;
    void references(References& r) override;

  private:
    std::string own_;     // the label's own text
    std::string written_; // the text last put on the label here: any other is the label's own, new
};

// A screen drawn above the widget's own screen, offering something to press, covers the point: the
// press is that screen's (a modal panel's veil takes every press it covers, whatever lies under it).
// A widget outside every screen is never covered.
bool coveredByScreenAbove(const Widget& w, Vec2 at, float screenW, float screenH);

class UiNavigation {
  public:
    // Before the pointer pass: text typed with no field being edited goes to the current screen's field.
    void beforePointer(Scene& scene, const Input& input, UiPointer& pointer);
    // After it: the current screen, the focus, and the presses of confirm, back and pause.
    // realSeconds: the frame's real length, for a direction held on (0: no repeat).
    void process(Scene& scene, const Input& input, UiPointer& pointer, float screenW, float screenH,
                 float realSeconds = 0);
    // The current screen is the run's own (the keys that play touches work only there).
    bool playing() const { return playing_; }
    // A new scene: its screens are new, the way the player plays (keys or pointer) is not.
    void forgetScene() {
        bool shown = shown_;
        *this = UiNavigation{};
        shown_ = shown;
    }
    // The player plays with the keys or a gamepad: a focus key was used since the last mouse or touch
    // press (the focus shows).
    bool keysInUse() const { return shown_; }
    void setKeysInUse(bool inUse) { shown_ = inUse; } // a replay takes up how its run was played
    // The widget that has the focus while it shows (0: none).
    uint64_t focused() const { return shown_ ? focus_ : 0; }
    // The object of the screen that answered the keys at the last frame (0: none).
    uint64_t currentScreen() const { return screen_; }

  private:
    ScreenControls* current(Scene& scene);
    void setFocus(Scene& scene, uint64_t id);
    Widget* firstFocus(ScreenControls& screen);
    void gather(const ScreenControls& screen);
    Widget* nearest(Widget& from, Vec2 direction, float screenW, float screenH);
    Widget* following(Widget& from, int step, float screenW, float screenH);
    // The focus direction pressed this frame, or repeated while it is held on.
    Vec2 directionPressed(const Input& input, bool editing, float realSeconds);
    uint64_t screen_ = 0;
    uint64_t focus_ = 0;
    bool shown_ = false;
    bool playing_ = false;
    bool editing_ = false;         // a field was being edited at the start of the frame
    Vec2 repeating_;               // the direction last pressed, while it is held
    float heldFor_ = 0;            // how long it has been held (past the delay: until the next repeat)
    std::vector<Widget*> widgets_; // the current screen's focusable widgets (reused storage)
    struct Placed {
        Widget* widget;
        const ScrollView* view; // the list holding it, if any
        ScreenRect block, own;  // where its list shows (else itself), and where it is
    };
    std::vector<Placed> placed_; // the widgets in reading order (reused storage)
};

} // namespace tessaro
