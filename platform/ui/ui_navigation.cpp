#include "platform/ui/ui_navigation.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/input.hpp"
#include "platform/key_bindings.hpp"
#include "platform/runtime/runtime.hpp"
#include "platform/runtime/scene.hpp"
#include "platform/ui/ui_layout.hpp"
#include "platform/ui/widgets.hpp"

namespace tessaro {

void ScreenControls::onEnable() {
    if (!registered_) {
        scene().screens.push_back(this);
        registered_ = true;
    }
}

void ScreenControls::references(References& r) { // a screen may do without any of them
    r(TESSARO_REF(defaultButton), Need::Optional);
    r(TESSARO_REF(backButton), Need::Optional);
    r(TESSARO_REF(pauseButton), Need::Optional);
    r(TESSARO_REF(backOpens), Need::Optional);
}

void ScreenControls::onDisable() {
    if (registered_) {
        std::erase(scene().screens, this);
        registered_ = false;
    }
}

void ShownWithKeys::update() {
    const bool keys = runtime().navigation().keysInUse();
    for (GameObject* child : gameObject().children())
        if (child->activeSelf() != keys)
            child->setActive(keys);
}

void DeviceText::references(References& r) {
    r(TESSARO_REF(label));
}

void DeviceText::update() {
    if (!label)
        return;
    if (label->text != written_)
        own_ = label->text; // written by the scene or the game since: the text for a finger
    const std::string* want = &own_;
    InputDevice device = runtime().input().lastDevice();
    if (device == InputDevice::Keyboard && !keys.empty())
        want = &keys;
    else if (device == InputDevice::Gamepad && !pad.empty())
        want = &pad;
    // Only a change writes: a label standing still copies nothing.
    if (label->text != *want)
        label->text = *want;
    if (written_ != *want)
        written_ = *want;
}

namespace {

bool shows(const Widget& w) {
    return widgetVisible(w) && widgetAlpha(w) > 0.01f;
}

// By the widget's kind, not a cast per kind: asked for every widget of the screen on top, each frame.
bool focusable(const Widget& w) {
    switch (w.widgetKind()) {
    case WidgetKind::Button:
        if (!static_cast<const Button&>(w).interactable)
            return false;
        break;
    case WidgetKind::Toggle:
    case WidgetKind::Slider:
    case WidgetKind::Scrollbar:
    case WidgetKind::InputField:
    case WidgetKind::ColorPicker:
        break;
    default:
        return false;
    }
    return w.raycastTarget && shows(w);
}

bool pressable(const Button* b) {
    return b && b->interactable && shows(*b);
}

// Keys that type: one character (letters, digits, marks; a layout's own letters too) or the space.
bool typesText(std::string_view key) {
    return key.size() == 1 || key == "space" || static_cast<unsigned char>(key[0]) >= 0x80;
}

// Pressed this frame (down), or held (not down); while a field is edited, only by a key that does not
// type.
bool controlKey(const Input& input, std::string_view name, bool editing, bool down) {
    if (!editing)
        return down ? input.getKeyDown(name) : input.getKey(name);
    const KeyBindings::Control* c = input.bindings().find(name);
    if (!c)
        return false;
    for (size_t i = 0; i < c->count; ++i)
        if ((down ? input.physicalKeyDown(c->key(i)) : input.physicalKey(c->key(i))) && !typesText(c->key(i)))
            return true;
    return false;
}

bool pressed(const Input& input, std::string_view name, bool editing) {
    return controlKey(input, name, editing, true);
}

bool held(const Input& input, std::string_view name, bool editing) {
    return controlKey(input, name, editing, false);
}

// A focused widget that takes Left and Right (and the picker's shifted arrows) as changes of its value
// rather than as moves of the focus. Returns whether it took the direction.
bool adjust(Widget& w, Vec2 dir, bool shift) {
    switch (w.widgetKind()) {
    case WidgetKind::Slider: {
        if (dir.x == 0)
            return false;
        auto& s = static_cast<Slider&>(w);
        s.setValue(s.value() + dir.x * (s.maxValue - s.minValue) / 10);
        return true;
    }
    case WidgetKind::Scrollbar: {
        if (dir.x == 0)
            return false;
        // One notch of a stepped bar (its value snaps to them), else a tenth.
        auto& b = static_cast<Scrollbar&>(w);
        float step = b.numberOfSteps > 1 ? 1.f / static_cast<float>(b.numberOfSteps - 1) : 0.1f;
        b.setValue(b.value() + dir.x * step);
        return true;
    }
    case WidgetKind::ColorPicker: {
        // The hue round its strip; with shift, the saturation (across) and the value (up).
        auto& p = static_cast<ColorPicker&>(w);
        if (shift) {
            p.nudge(0, dir.x * 0.1f, dir.y * 0.1f);
            return true;
        }
        if (dir.x == 0)
            return false;
        p.nudge(dir.x / 24, 0, 0);
        return true;
    }
    default:
        return false;
    }
}

// The object is the root of a screen whose controls are on (they list themselves in the scene while
// enabled): a lookup in that short list, not a cast over the object's components.
bool holdsAScreen(const GameObject& o) {
    const auto& screens = o.scene().screens;
    return std::any_of(screens.begin(), screens.end(),
                       [&](const ScreenControls* s) { return &s->gameObject() == &o; });
}

void gatherUnder(const GameObject& o, std::vector<Widget*>& out, bool top) {
    if (!o.activeInHierarchy())
        return;
    if (!top && holdsAScreen(o))
        return; // a screen inside this one answers for itself
    for (const auto& c : o.components())
        if (c->drawKind() == DrawKind::Widget && focusable(static_cast<const Widget&>(*c)))
            out.push_back(static_cast<Widget*>(c.get()));
    for (const GameObject* child : o.children())
        gatherUnder(*child, out, false);
}

// Drawn on top first: the higher canvas, then the one built later.
struct ScreenRank {
    int order;
    ObjectId id;
    bool above(const ScreenRank& o) const { return order != o.order ? order > o.order : id > o.id; }
};

// The screen shows: its controls on, on a canvas that is on, its root widget (if any) visible.
bool shownScreen(const ScreenControls& s, ScreenRank& rank) {
    if (!s.isActiveAndEnabled())
        return false;
    const Canvas* canvas = canvasOf(&s.gameObject());
    if (!canvas || !canvas->isActiveAndEnabled())
        return false;
    if (auto* w = s.gameObject().getComponent<Widget>(); w && !shows(*w))
        return false;
    rank = {canvas->sortOrder, s.gameObject().id()};
    return true;
}

// Something under the screen's root can take the focus (nested screens answer for themselves).
bool offersFocus(const GameObject& o, bool top) {
    if (!o.activeInHierarchy() || (!top && holdsAScreen(o)))
        return false;
    for (const auto& c : o.components())
        if (c->drawKind() == DrawKind::Widget && focusable(static_cast<const Widget&>(*c)))
            return true;
    for (const GameObject* child : o.children())
        if (offersFocus(*child, false))
            return true;
    return false;
}

bool offersSomething(const ScreenControls& s) {
    return pressable(s.backButton) || pressable(s.pauseButton) || offersFocus(s.gameObject(), true);
}

// The scroll view whose content holds the object, or null.
const ScrollView* enclosingList(const GameObject& o) {
    for (const GameObject* p = o.parent(); p; p = p->parent())
        if (const auto* v = p->getComponent<ScrollView>())
            return v;
    return nullptr;
}

bool holds(const GameObject& outer, const GameObject& o) {
    for (const GameObject* p = &o; p; p = p->parent())
        if (p == &outer)
            return true;
    return false;
}

const ScreenControls* screenHolding(const GameObject& o) {
    const auto& screens = o.scene().screens;
    for (const GameObject* p = &o; p; p = p->parent())
        for (const ScreenControls* s : screens)
            if (&s->gameObject() == p)
                return s;
    return nullptr;
}

} // namespace

bool coveredByScreenAbove(const Widget& w, Vec2 at, float screenW, float screenH) {
    const ScreenControls* own = screenHolding(w.gameObject());
    ScreenRank ownRank{};
    if (!own || !shownScreen(*own, ownRank))
        return false;
    for (const ScreenControls* s : w.scene().screens) {
        ScreenRank rank{};
        // A screen holding the widget's own screen is no cover: the inner one answers for itself.
        if (s == own || !shownScreen(*s, rank) || !rank.above(ownRank) ||
            holds(s->gameObject(), own->gameObject()))
            continue;
        const Widget* root = s->gameObject().getComponent<Widget>();
        if (root && widgetRect(*root, screenW, screenH).contains(at) && offersSomething(*s))
            return true;
    }
    return false;
}

void UiNavigation::gather(const ScreenControls& screen) {
    widgets_.clear();
    gatherUnder(screen.gameObject(), widgets_, true);
}

ScreenControls* UiNavigation::current(Scene& scene) {
    // The visible screens, the one drawn on top first: higher canvas, then built later.
    struct Candidate {
        ScreenControls* screen;
        int order;
        ObjectId id;
    };
    std::array<Candidate, 32> found{};
    size_t n = 0;
    for (ScreenControls* s : scene.screens) {
        ScreenRank rank{};
        if (n == found.size() || !shownScreen(*s, rank))
            continue;
        found[n++] = {s, rank.order, rank.id};
    }
    std::sort(
        found.begin(), found.begin() + static_cast<std::ptrdiff_t>(n),
        [](const auto& a, const auto& b) { return a.order != b.order ? a.order > b.order : a.id > b.id; });
    for (size_t i = 0; i < n; ++i) {
        ScreenControls& s = *found[i].screen;
        gather(s);
        if (!widgets_.empty() || pressable(s.backButton) || pressable(s.pauseButton))
            return &s;
    }
    widgets_.clear();
    return nullptr;
}

void UiNavigation::setFocus(Scene& scene, uint64_t id) {
    if (id == focus_)
        return;
    if (GameObject* o = focus_ ? scene.get(focus_) : nullptr)
        for (const auto& c : o->components())
            if (auto* w = dynamic_cast<Widget*>(c.get()))
                w->keyboardFocus = false;
    focus_ = id;
    if (GameObject* o = focus_ && shown_ ? scene.get(focus_) : nullptr)
        if (auto* w = o->getComponent<Widget>())
            w->keyboardFocus = true;
}

Widget* UiNavigation::firstFocus(ScreenControls& screen) {
    if (screen.defaultButton &&
        std::find(widgets_.begin(), widgets_.end(), screen.defaultButton) != widgets_.end())
        return screen.defaultButton;
    return widgets_.empty() ? nullptr : widgets_.front();
}

Widget* UiNavigation::nearest(Widget& from, Vec2 dir, float screenW, float screenH) {
    Vec2 c = widgetRect(from, screenW, screenH).center();
    Widget* best = nullptr;
    float bestScore = 0;
    for (Widget* w : widgets_) {
        if (w == &from)
            continue;
        Vec2 d = widgetRect(*w, screenW, screenH).center() - c;
        float along = d.x * dir.x + d.y * dir.y;
        if (along <= 1)
            continue;
        float across = std::fabs(d.x * dir.y - d.y * dir.x);
        float score = along + 2 * across;
        if (!best || score < bestScore) {
            best = w;
            bestScore = score;
        }
    }
    return best;
}

Widget* UiNavigation::following(Widget& from, int step, float screenW, float screenH) {
    // Reading order: rows from the top, each from the left. A list's rows read where the list shows,
    // in the list's order, wherever it has scrolled them (rows scrolled away above the view would
    // otherwise come before the titles over it).
    placed_.clear();
    for (Widget* w : widgets_) {
        ScreenRect own = widgetRect(*w, screenW, screenH);
        const ScrollView* view = enclosingList(w->gameObject());
        placed_.push_back({w, view, view ? widgetRect(*view, screenW, screenH) : own, own});
    }
    auto reads = [](const ScreenRect& ra, const ScreenRect& rb) {
        float ya = ra.center().y, yb = rb.center().y;
        float row = std::min(ra.h, rb.h) / 2;
        if (std::fabs(ya - yb) > row)
            return ya > yb;
        return ra.center().x < rb.center().x;
    };
    std::stable_sort(placed_.begin(), placed_.end(), [&](const Placed& a, const Placed& b) {
        if (a.view && a.view == b.view)
            return reads(a.own, b.own);
        return reads(a.block, b.block);
    });
    auto it =
        std::find_if(placed_.begin(), placed_.end(), [&](const Placed& p) { return p.widget == &from; });
    if (it == placed_.end())
        return placed_.empty() ? nullptr : placed_.front().widget;
    auto size = static_cast<std::ptrdiff_t>(placed_.size());
    std::ptrdiff_t at = ((it - placed_.begin()) + step + size) % size;
    return placed_[static_cast<size_t>(at)].widget;
}

void UiNavigation::beforePointer(Scene& scene, const Input& input, UiPointer& pointer) {
    editing_ = pointer.editedField() != 0;
    if (editing_ || input.typedText().empty() || !current(scene))
        return;
    // Typing with no field in hand: the screen's only field takes it, as if it had been clicked.
    InputField* only = nullptr;
    int fields = 0;
    for (Widget* w : widgets_)
        if (auto* f = dynamic_cast<InputField*>(w)) {
            only = f;
            ++fields;
        }
    if (fields == 1) {
        pointer.editField(scene, *only);
        editing_ = true;
    }
}

Vec2 UiNavigation::directionPressed(const Input& input, bool editing, float realSeconds) {
    struct Way {
        std::string_view control;
        Vec2 dir;
    };
    static constexpr Way kWays[] = {{control::FocusUp, {0, 1}},
                                    {control::FocusDown, {0, -1}},
                                    {control::FocusLeft, {-1, 0}},
                                    {control::FocusRight, {1, 0}}};
    for (const Way& w : kWays)
        if (pressed(input, w.control, editing)) {
            repeating_ = w.dir;
            heldFor_ = 0;
            return w.dir;
        }
    // Held on, the same way repeats, as a held key does in a text box: a long list or a bar of many
    // notches goes by without a press for each.
    bool still = false;
    for (const Way& w : kWays)
        if (w.dir.x == repeating_.x && w.dir.y == repeating_.y && held(input, w.control, editing))
            still = true;
    if (!still || (repeating_.x == 0 && repeating_.y == 0)) {
        repeating_ = {};
        return {};
    }
    heldFor_ += realSeconds;
    if (heldFor_ < kKeyRepeatDelay)
        return {};
    heldFor_ -= kKeyRepeatEvery;
    return repeating_;
}

void UiNavigation::process(Scene& scene, const Input& input, UiPointer& pointer, float screenW, float screenH,
                           float realSeconds) {
    ScreenControls* screen = current(scene);
    playing_ = screen && screen->play;
    if (input.touchCount() > 0 && input.getTouch(0).phase == TouchPhase::Began &&
        input.getTouch(0).fingerId < kKeyFinger) {
        shown_ = false; // a mouse or touch player: the focus hides until a key moves it
        setFocus(scene, 0);
    }
    if (!screen) {
        screen_ = 0;
        setFocus(scene, 0);
        return;
    }
    if (screen->gameObject().id() != screen_) {
        screen_ = screen->gameObject().id();
        setFocus(scene, 0);
        // A prompt with one text field takes the typing at once: its caret shows without a click.
        int fields = 0;
        InputField* only = nullptr;
        for (Widget* w : widgets_)
            if (auto* f = dynamic_cast<InputField*>(w)) {
                only = f;
                ++fields;
            }
        if (fields == 1 && !pointer.editedField())
            pointer.editField(scene, *only);
    }
    bool editing = editing_;
    auto did = [&](std::string_view control) { return pressed(input, control, editing); };

    if (!screen->play) {
        bool next = did(control::FocusNext), previous = did(control::FocusPrevious);
        const bool shift = input.physicalKey("left_shift") || input.physicalKey("right_shift");
        if (next && shift) {
            next = false;
            previous = true;
        }
        Vec2 dir = directionPressed(input, editing, realSeconds);
        GameObject* focusedObject = focus_ ? scene.get(focus_) : nullptr;
        Widget* focused = nullptr;
        for (Widget* w : widgets_)
            if (&w->gameObject() == focusedObject)
                focused = w;
        bool move = next || previous || dir.x != 0 || dir.y != 0;
        if (move && (!shown_ || !focused)) {
            shown_ = true; // the first key shows where the focus starts
            Widget* first = firstFocus(*screen);
            setFocus(scene, first ? first->gameObject().id() : 0);
        } else if (move) {
            Widget* to = nullptr;
            if (next || previous)
                to = following(*focused, next ? 1 : -1, screenW, screenH);
            else if (!adjust(*focused, dir, shift))
                to = nearest(*focused, dir, screenW, screenH);
            if (to)
                setFocus(scene, to->gameObject().id());
        } else if (shown_ && !focused) {
            Widget* first = firstFocus(*screen); // the focused widget went: start again
            setFocus(scene, first ? first->gameObject().id() : 0);
        }
        // A focus moved by a key onto a row of a list out of sight brings it into view.
        if (GameObject* o = move && shown_ && focus_ ? scene.get(focus_) : nullptr)
            if (auto* w = o->getComponent<Widget>())
                scrollIntoView(*w, screenW, screenH);
    } else {
        setFocus(scene, 0);
    }

    if (did(control::Confirm)) {
        GameObject* o = shown_ && focus_ ? scene.get(focus_) : nullptr;
        Widget* target = o ? o->getComponent<Widget>() : nullptr;
        // Confirm that ends an edit (Return in the field) goes on to the default button, as a form does.
        if ((!target || (editing && dynamic_cast<InputField*>(target))) && pressable(screen->defaultButton))
            target = screen->defaultButton;
        else if (editing && dynamic_cast<InputField*>(target))
            target = nullptr;
        if (auto* b = dynamic_cast<Button*>(target))
            b->click();
        else if (auto* t = dynamic_cast<Toggle*>(target))
            t->press();
        else if (auto* f = dynamic_cast<InputField*>(target))
            pointer.editField(scene, *f);
    } else if (did(control::Back)) {
        const Widget* root = screen->gameObject().getComponent<Widget>();
        if (pressable(screen->backButton))
            screen->backButton->click();
        else if (screen->backOpens && (!root || widgetAlpha(*root) > 0.99f))
            screen->backOpens->setActive(true);
    } else if (did(control::Pause)) {
        if (pressable(screen->pauseButton))
            screen->pauseButton->click();
    } else {
        // Buttons with a key of their own, pressed wherever the focus is; one press a frame, as the
        // press may change the screen.
        for (Widget* w : widgets_)
            if (w->widgetKind() == WidgetKind::Button) {
                auto* b = static_cast<Button*>(w);
                if (!b->shortcut.empty() && did(b->shortcut)) {
                    b->click();
                    break;
                }
            }
    }
}

} // namespace tessaro
