#pragma once
// The user-interface widgets as data and events: canvases, text labels, images, buttons, toggles,
// sliders, scrollbars, text input fields and scroll views. Positions are in the canvas's reference
// resolution; the window scales them to its size.
#include <charconv>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/component.hpp"
#include "platform/util/math.hpp"

namespace tessaro {

// The toolkit's ink and accent: the window draws the focus ring, a toggle's mark and a field's text in
// the ink and a focused field's edge in the accent; the game's interface takes the same two
// (content/look.hpp).
inline constexpr Color kWidgetInk = Color::rgb8(35, 40, 55);
inline constexpr Color kWidgetAccent = Color::rgb8(255, 166, 43);

template <class... Args> class Event {
  public:
    void add(std::function<void(Args...)> handler) { handlers_.push_back(std::move(handler)); }
    void clear() { handlers_.clear(); }
    void invoke(Args... args) const {
        // A handler may add handlers; walk by index over the ones present at the start.
        size_t n = handlers_.size();
        for (size_t i = 0; i < n; ++i)
            handlers_[i](args...);
    }
    size_t size() const { return handlers_.size(); }

  private:
    std::vector<std::function<void(Args...)>> handlers_;
};

// How a widget sits in a portrait window (taller than wide) when that differs from the landscape
// layout: anchor, size, pivot, stretch and frame replace the landscape ones, and `shift` is added to the
// offset (which animations and scrolling move in either shape).
struct PortraitRect {
    bool on = false;
    Vec2 anchor{0.5f, 0.5f};
    Vec2 shift;
    Vec2 size{200, 60};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 stretch;
    Vec2 frame;
};

// Where a widget sits inside its parent's rectangle: anchors (0..1 of the parent), an offset of its pivot
// from the anchor point, and a size, all in reference pixels (y grows upwards). A stretch adds that
// share of the parent's size to the size ({1, 1} with no size: the whole parent, whatever the window's
// shape). A frame (reference pixels) is the box the children are laid out in: centred in the widget and
// shrunk uniformly, texts included, until it fits inside it (never grown), so a screen designed for
// 1920x1080 shows whole in any window while its background fills the window.
struct RectLayout {
    Vec2 anchor{0.5f, 0.5f};
    Vec2 offset;
    Vec2 size{200, 60};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 stretch;
    Vec2 frame;
    bool toEdges = false; // anchored to the parent's whole rectangle, not to its frame (a screen's corners)
    bool bleeds = false;  // a backdrop or a mask, meant to run past the window's edges
    PortraitRect portrait;
};

enum class TextAlign { Left, Center, Right };

// Which widget a Widget is, for the window's drawing and the pointer, without a cast per kind. A widget
// class says which it is with `static constexpr WidgetKind kWidgetKind`; WidgetOf reads it.
enum class WidgetKind : uint8_t {
    Plain,
    Text,
    Image,
    Button,
    Toggle,
    Slider,
    Scrollbar,
    InputField,
    ScrollView,
    ColorPicker
};

class Widget : public Component {
  public:
    static constexpr DrawKind kDrawKind = DrawKind::Widget;
    static constexpr WidgetKind kWidgetKind = WidgetKind::Plain;
    Widget() { drawKind_ = DrawKind::Widget; }
    // A copy starts without the keyboard focus.
    Widget(const Widget& o)
        : Component(o), rect(o.rect), color(o.color), alpha(o.alpha), raycastTarget(o.raycastTarget),
          widgetKind_(o.widgetKind_) {}
    RectLayout rect;
    Color color = Color::white();
    float alpha = 1;            // multiplied down the hierarchy (fades)
    bool raycastTarget = true;  // takes presses
    bool keyboardFocus = false; // the keyboard's or the gamepad's focus is here (drawn ringed)
    // Drawn bigger or smaller about its centre by this factor (a pulse); its layout, its children and the
    // presses keep its size. A copy starts at 1.
    float drawScale = 1;
    WidgetKind widgetKind() const { return widgetKind_; }

  protected:
    WidgetKind widgetKind_ = WidgetKind::Plain;
};

template <class T> class WidgetOf : public Widget {
  public:
    WidgetOf() {
        phases_ = componentPhases<T>();
        drawKind_ = componentDrawKind<T>();
        widgetKind_ = T::kWidgetKind;
    }
    WidgetOf(const WidgetOf& o) : Widget(o) {
        phases_ = componentPhases<T>();
        drawKind_ = componentDrawKind<T>();
        widgetKind_ = T::kWidgetKind;
    }
    std::unique_ptr<Component> clone() const override {
        return std::make_unique<T>(static_cast<const T&>(*this));
    }
};

// A layer of widgets; drawn only while enabled (and active). Its reference pixels scale with the
// window's shorter side: the reference resolution's shorter side fills it (1080 reference pixels are the
// height of a landscape window and the width of a portrait one), and the longer side follows the shape.
class Canvas : public ComponentOf<Canvas> {
  public:
    static constexpr DrawKind kDrawKind = DrawKind::Canvas;
    Vec2 referenceResolution{1920, 1080};
    int sortOrder = 0;
};

// An empty rectangle that only positions its children.
class Panel : public WidgetOf<Panel> {
  public:
    Panel() {
        color = {0, 0, 0, 0};
        raycastTarget = false;
    }
};

class Text : public WidgetOf<Text> {
  public:
    static constexpr WidgetKind kWidgetKind = WidgetKind::Text;
    Text() { raycastTarget = false; }
    std::string text;
    int fontSize = 40;
    TextAlign align = TextAlign::Center;
    bool bold = false;
    bool capitals = false; // drawn in capitals (ASCII letters), whatever case the text is written in
    // A ring of this colour round the letters, outlineWidth reference pixels thick (none while
    // transparent): the text reads over whatever is drawn behind it.
    Color outline{0, 0, 0, 0};
    float outlineWidth = 0;
};

class Material;

// Writes prefix, value in decimal and suffix into a label (none: nothing), in the text's own storage: a
// label that has held such a text once takes the next without allocating.
inline void setNumber(Text* label, int64_t value, std::string_view prefix = {},
                      std::string_view suffix = {}) {
    if (!label)
        return;
    char digits[24];
    auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    label->text.assign(prefix);
    label->text.append(digits, end);
    label->text.append(suffix);
}

class Image : public WidgetOf<Image> {
  public:
    static constexpr WidgetKind kWidgetKind = WidgetKind::Image;
    std::string picture; // name of a packaged or generated picture; empty: a plain rectangle
    float fillAmount = 1;
    // A shared material: its float kBlurSize (platform/material_properties.hpp) blurs what is drawn behind
    // the image by that strength.
    Material* material = nullptr;
    void references(References& r) override { r(TESSARO_REF(material), Need::Optional); }
};

// The sound a press plays on the effects channel (a clip name of static storage; empty: silent).
using PressSound = std::string_view;
void playPressSound(const Widget& w, PressSound sound);

// How the pointer finds a button, for its look only: the mouse over it, or a press on it still held there.
enum class PointerState : uint8_t { Idle, Hovered, Held };

class Button : public WidgetOf<Button> {
  public:
    static constexpr WidgetKind kWidgetKind = WidgetKind::Button;
    Button() = default;
    // A copy starts with no pointer on it.
    Button(const Button& o)
        : WidgetOf(o), onClick(o.onClick), interactable(o.interactable), clickSound(o.clickSound),
          shortcut(o.shortcut) {}
    Event<> onClick;
    bool interactable = true;
    PressSound clickSound;
    // A control (platform/key_bindings.hpp) that presses it while its screen answers the keys, even
    // where nothing takes the focus (the run's own screen); empty: none. Of static storage.
    std::string_view shortcut;
    PointerState pointer = PointerState::Idle; // set by the pointer pass (UiPointer), read by the drawing
    void click() const {
        if (!interactable || !isActiveAndEnabled())
            return;
        playPressSound(*this, clickSound);
        onClick.invoke();
    }
};

class Toggle : public WidgetOf<Toggle> {
  public:
    static constexpr WidgetKind kWidgetKind = WidgetKind::Toggle;
    Event<bool> onValueChanged;
    bool isOn() const { return isOn_; }
    void setIsOn(bool on) {
        if (on == isOn_)
            return;
        isOn_ = on;
        onValueChanged.invoke(on);
    }
    void setIsOnWithoutNotify(bool on) { isOn_ = on; }
    // A press: flips it, with its sound.
    void press() {
        playPressSound(*this, clickSound);
        setIsOn(!isOn_);
    }
    PressSound clickSound;

  private:
    bool isOn_ = false;
};

class Slider : public WidgetOf<Slider> {
  public:
    static constexpr WidgetKind kWidgetKind = WidgetKind::Slider;
    float minValue = 0, maxValue = 1;
    Event<float> onValueChanged;
    float value() const { return value_; }
    void setValue(float v) {
        v = v < minValue ? minValue : (v > maxValue ? maxValue : v);
        if (v == value_)
            return;
        value_ = v;
        onValueChanged.invoke(v);
    }
    void setValueWithoutNotify(float v) { value_ = v; }

  private:
    float value_ = 0;
};

class Scrollbar : public WidgetOf<Scrollbar> {
  public:
    static constexpr WidgetKind kWidgetKind = WidgetKind::Scrollbar;
    float size = 0.2f;     // visible part, 0..1
    int numberOfSteps = 0; // above 1: the value snaps to that many evenly spaced positions
    Event<float> onValueChanged;
    float value() const { return value_; }
    void setValue(float v) {
        v = v > 0 ? (v < 1 ? v : 1) : 0; // NaN counts as 0
        if (numberOfSteps > 1) {
            float last = static_cast<float>(numberOfSteps - 1);
            v = static_cast<float>(static_cast<int>(v * last + 0.5f)) / last;
        }
        if (v == value_)
            return;
        value_ = v;
        onValueChanged.invoke(v);
    }
    void setValueWithoutNotify(float v) { value_ = v > 0 ? (v < 1 ? v : 1) : 0; }

  private:
    float value_ = 0;
};

class InputField : public WidgetOf<InputField> {
  public:
    static constexpr WidgetKind kWidgetKind = WidgetKind::InputField;
    Event<std::string_view> onValueChanged;
    Event<std::string_view> onEndEdit;
    std::string placeholder;
    int fontSize = 40;
    bool focused = false;
    const std::string& text() const { return text_; }
    // Sets the text and tells the listeners (they may change it again, as a filter does).
    void setText(std::string_view t) {
        if (t == text_)
            return;
        text_ = std::string(t);
        onValueChanged.invoke(text_);
    }
    void setTextWithoutNotify(std::string_view t) { text_ = std::string(t); }

  private:
    std::string text_;
};

// A colour from its hue, saturation and value, each 0 to 1 (opaque).
Color colorFromHsv(float h, float s, float v);

// A colour picker: the saturation (across) and value (up) of its hue in a square, the hues on a strip at
// its right (the right kStripShare of its width). It holds a current colour, which presses and drags
// change (telling onValueChanged) and the game can set (telling nobody).
class ColorPicker : public WidgetOf<ColorPicker> {
  public:
    static constexpr WidgetKind kWidgetKind = WidgetKind::ColorPicker;
    static constexpr float kStripShare = 0.14f;
    Event<Color> onValueChanged;

    Color color() const;
    void setColor(Color c);
    float hue() const { return h_; }
    float saturation() const { return s_; }
    float value() const { return v_; }
    // A press at (u, v) of its rectangle, each 0 to 1 from the bottom-left: a hue on the strip, else a
    // saturation and value in the square.
    void pressAt(float u, float v, bool onStrip);
    // A step of the keys: the hue round its strip (wrapping), the saturation and the value within 0 to 1
    // (telling onValueChanged when the colour changed).
    void nudge(float hue, float saturation, float value);
    static bool onStrip(float u) { return u > 1 - kStripShare; }

  private:
    float h_ = 0, s_ = 0, v_ = 1, a_ = 1;
};

// A viewport over a content object that scrolls vertically: dragged (from anywhere on it, a button of its
// content included once the press moves), turned by the mouse wheel, and gliding on after a drag.
class ScrollView : public WidgetOf<ScrollView> {
  public:
    static constexpr WidgetKind kWidgetKind = WidgetKind::ScrollView;
    GameObject* content = nullptr;
    float verticalPosition = 1; // 1: top, 0: bottom
    // Clamped: the content never leaves a gap at the view's top or bottom. Otherwise it moves freely and
    // its owner keeps it within bounds of its own.
    bool clamped = true;
    bool inertia = true;
    float decelerationRate = 0.135f; // the share of the glide's speed left after one second
    float wheelStep = 60;            // reference pixels per notch of the wheel
    float velocity = 0;              // of the glide, reference pixels a second (up: positive)
    void StopMovement() { velocity = 0; }
    void references(References& r) override { r(TESSARO_REF(content)); }
};

} // namespace tessaro
