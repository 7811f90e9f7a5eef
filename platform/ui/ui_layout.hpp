#pragma once
// Where widgets land on the screen, and presses on buttons. Canvases scale their reference resolution
// with the screen's shorter side (the longer side follows the screen's shape); widgets anchor to their
// parent's edges, stretch with it or lay their children out in a frame fitted inside them
// (RectLayout); screen coordinates start at the bottom-left corner with y growing upwards, as touch
// positions do.
#include <cstdint>

#include "platform/util/math.hpp"

namespace tessaro {

class Scene;
class GameObject;
class Canvas;
class Widget;
class Input;
class Button;
class InputField;

struct ScreenRect {
    float x = 0, y = 0, w = 0, h = 0; // bottom-left corner and size, in screen pixels
    float unit = 1;                   // screen pixels per reference pixel of the widget (font sizes)
    bool contains(Vec2 p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
    Vec2 center() const { return {x + w / 2, y + h / 2}; }
};

// The canvas the object is drawn on (its own or its nearest parent's), or null.
const Canvas* canvasOf(const GameObject* o);
// Screen pixels per reference pixel of a canvas (null: the default 1920x1080 one) on such a screen.
float canvasUnit(const Canvas* canvas, float screenW, float screenH);
// Whether widgets take their portrait layout on such a screen (taller than wide).
inline bool portraitScreen(float screenW, float screenH) {
    return screenH > screenW;
}
// The widget's rectangle on a screen of the given size (its canvas, parents and their frames included),
// scaled about its pivot by its object's local scale.
ScreenRect widgetRect(const Widget& w, float screenW, float screenH);
// Effective opacity: the widget's alpha times its parents'.
float widgetAlpha(const Widget& w);
// Whether the widget is drawn: active, enabled, and under an enabled canvas.
bool widgetVisible(const Widget& w);
// Whether the interface covers a point of the screen: a drawn widget that takes presses (raycastTarget)
// lies there, so the point is the interface's and not the world's behind it.
bool interfaceCovers(Scene& scene, Vec2 point, float screenW, float screenH);
// Where a press on a slider or a scrollbar sets it to `value` (0 to 1 of its range), on such a screen.
// (A colour picker's square and strip: ColorPicker::pressAt's u and v, from its rectangle.)
Vec2 pressPointFor(const Widget& w, float value, float screenW, float screenH);
// Moves the content of the scroll view holding the widget (if any) the least that shows the widget whole
// in the view (its top, if it is taller than the view).
void scrollIntoView(const Widget& w, float screenW, float screenH);

// Turns touches into widget presses. A press that begins and ends over the same visible, interactable
// button clicks it, and one over a toggle flips it. A press on a slider or a scrollbar sets its value and
// drags it; a drag on a scroll view moves its content, and so does a press on a button or toggle inside
// it once it has moved further than a tap would (the button then does not click). The content glides on
// after the drag and slows down (ScrollView::inertia). The mouse wheel turns the scroll view under the
// pointer. A press on a text input field focuses it: typed text is appended, "backspace" removes the
// last character (held on, one after another), "return" (or a press elsewhere) ends the edit. Widgets drawn
// later (higher in the scene order) take the press first, and none under a screen drawn above its own takes
// it (coveredByScreenAbove: a panel's veil holds every press it covers). Fingers played by keys (kKeyFinger
// and up) press nothing. The button under the mouse pointer (Input::pointerOver) shows hovered, and the
// one a press holds, while the press stays over it, held (Button::pointer).
// A key held on repeats after this long, then once every kKeyRepeatEvery (real seconds): a focus
// direction, Backspace in a field.
inline constexpr float kKeyRepeatDelay = 0.45f;
inline constexpr float kKeyRepeatEvery = 0.08f;

class UiPointer {
  public:
    // realSeconds: the frame's real length, for a Backspace held on (0: no repeat).
    void process(Scene& scene, const Input& input, float screenW, float screenH, float realSeconds = 0);
    // After process, once a frame: the drag's speed, and the glide of a released scroll view over dt
    // real seconds.
    void animate(Scene& scene, float dt, float screenW, float screenH);
    // The text field being edited (0: none), and editing one without a press (the keyboard's way).
    uint64_t editedField() const { return focusedField_; }
    void editField(Scene& scene, InputField& field);

    static constexpr size_t kMaxFieldLength = 64;

  private:
    void press(Scene& scene, const Input& input, float screenW, float screenH);
    // The button under the mouse pointer is hovered, the one a press holds is held (their looks).
    void showPointer(Scene& scene, const Input& input, float screenW, float screenH);
    void type(Scene& scene, const Input& input, float realSeconds);
    void endEdit(Scene& scene);
    uint64_t pressedObject_ = 0;
    uint64_t pointerOn_ = 0; // the button whose look the pointer sets (hovered or held)
    int pressedFinger_ = -1;
    int pressedKind_ = 0;
    Vec2 lastPosition_;
    Vec2 pressStart_;
    uint64_t viewUnderPress_ = 0; // the scroll view holding the pressed button, which a drag hands to
    uint64_t dragView_ = 0;       // the scroll view dragged this frame
    bool dragging_ = false;
    float dragMoved_ = 0; // reference pixels the drag moved its content this frame
    uint64_t glideView_ = 0;
    uint64_t focusedField_ = 0;
    float backspaceHeldFor_ = 0; // how long Backspace has been held (past the delay: until the next repeat)
    bool pickerStrip_ = false;   // the pressed colour picker's press began on its hue strip
};

} // namespace tessaro
