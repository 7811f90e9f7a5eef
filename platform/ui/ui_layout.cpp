#include "platform/ui/ui_layout.hpp"

#include "platform/ui/ui_navigation.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/input.hpp"
#include "platform/runtime/scene.hpp"
#include "platform/ui/widgets.hpp"

namespace tessaro {

namespace {
// The first component of that drawn kind on the object (the window asks this for every widget it draws
// and their parents, each frame: by kind, not by a cast per component).
template <class T> const T* firstOfKind(const GameObject& o) {
    for (const auto& c : o.components())
        if (c->drawKind() == T::kDrawKind)
            return static_cast<const T*>(c.get());
    return nullptr;
}
} // namespace

const Canvas* canvasOf(const GameObject* o) {
    for (; o; o = o->parent())
        if (auto* c = firstOfKind<Canvas>(*o))
            return c;
    return nullptr;
}

float canvasUnit(const Canvas* canvas, float screenW, float screenH) {
    Vec2 ref = canvas ? canvas->referenceResolution : Vec2{1920, 1080};
    float refShort = std::min(ref.x, ref.y), screenShort = std::min(screenW, screenH);
    return refShort > 0 && screenShort > 0 ? screenShort / refShort : 1.f;
}

namespace {
// The rectangle children are laid out in, and their screen pixels per reference pixel.
struct Area {
    ScreenRect rect;
    float unit = 1;
};

// The layout that applies on this screen: the landscape one, or the portrait one where it is given.
struct Shape {
    Vec2 anchor, offset, size, pivot, stretch, frame;
};
Shape shapeOf(const RectLayout& r, bool portrait) {
    if (portrait && r.portrait.on) {
        const PortraitRect& p = r.portrait;
        return {p.anchor, r.offset + p.shift, p.size, p.pivot, p.stretch, p.frame};
    }
    return {r.anchor, r.offset, r.size, r.pivot, r.stretch, r.frame};
}

ScreenRect placeIn(const Widget& w, const Area& parent, bool portrait, Vec2* frameOut) {
    Shape r = shapeOf(w.rect, portrait);
    // The object's own scale grows or shrinks the rectangle about its pivot (bars, enlarged labels);
    // children are laid out in the scaled rectangle.
    Vec3 k = w.gameObject().transform().localScale();
    const ScreenRect& a = parent.rect;
    float u = parent.unit;
    float sw = (r.size.x * u + r.stretch.x * a.w) * k.x, sh = (r.size.y * u + r.stretch.y * a.h) * k.y;
    float cx = a.x + r.anchor.x * a.w + r.offset.x * u + (0.5f - r.pivot.x) * sw;
    float cy = a.y + r.anchor.y * a.h + r.offset.y * u + (0.5f - r.pivot.y) * sh;
    if (frameOut)
        *frameOut = r.frame;
    return {cx - sw / 2, cy - sh / 2, sw, sh, u * k.y};
}

// Where the widget's children go: its rectangle, or its frame fitted inside it.
Area childArea(const ScreenRect& r, float unit, Vec2 frame) {
    if (frame.x <= 0 || frame.y <= 0)
        return {r, unit};
    float fw = frame.x * unit, fh = frame.y * unit;
    float k = std::min({1.f, r.w / fw, r.h / fh});
    fw *= k;
    fh *= k;
    return {{r.x + (r.w - fw) / 2, r.y + (r.h - fh) / 2, fw, fh}, unit * k};
}

Area areaFor(const GameObject& o, bool toEdges, float screenW, float screenH, bool portrait) {
    const GameObject* p = o.parent();
    while (p && !firstOfKind<Widget>(*p) && !firstOfKind<Canvas>(*p))
        p = p->parent();
    if (const Widget* pw = p ? firstOfKind<Widget>(*p) : nullptr) {
        Area outer = areaFor(pw->gameObject(), pw->rect.toEdges, screenW, screenH, portrait);
        Vec2 frame;
        ScreenRect pr = placeIn(*pw, outer, portrait, &frame);
        // Children are not scaled by their parent's own scale, only placed in its rectangle.
        return childArea(pr, outer.unit, toEdges ? Vec2{} : frame);
    }
    return {{0, 0, screenW, screenH}, canvasUnit(canvasOf(&o), screenW, screenH)};
}
} // namespace

ScreenRect widgetRect(const Widget& w, float screenW, float screenH) {
    bool portrait = portraitScreen(screenW, screenH);
    return placeIn(w, areaFor(w.gameObject(), w.rect.toEdges, screenW, screenH, portrait), portrait, nullptr);
}

float widgetAlpha(const Widget& w) {
    float a = 1;
    for (const GameObject* o = &w.gameObject(); o; o = o->parent())
        if (auto* x = firstOfKind<Widget>(*o))
            a *= x->alpha;
    return a;
}

bool widgetVisible(const Widget& w) {
    if (!w.isActiveAndEnabled())
        return false;
    const Canvas* c = canvasOf(&w.gameObject());
    return c && c->isActiveAndEnabled();
}

bool interfaceCovers(Scene& scene, Vec2 point, float screenW, float screenH) {
    for (Widget* w : scene.drawables().widgets)
        if (w->raycastTarget && widgetVisible(*w) && widgetAlpha(*w) > 0.01f &&
            widgetRect(*w, screenW, screenH).contains(point))
            return true;
    return false;
}

namespace {
enum Kind { kNone, kButton, kToggle, kSlider, kScrollbar, kField, kScrollView, kPicker };

Kind kindOf(const Widget* w) {
    switch (w->widgetKind()) {
    case WidgetKind::Button:
        return kButton;
    case WidgetKind::Toggle:
        return kToggle;
    case WidgetKind::Slider:
        return kSlider;
    case WidgetKind::Scrollbar:
        return kScrollbar;
    case WidgetKind::InputField:
        return kField;
    case WidgetKind::ScrollView:
        return kScrollView;
    case WidgetKind::ColorPicker:
        return kPicker;
    default:
        return kNone;
    }
}

template <class T> T* widgetOf(Scene& scene, uint64_t id) {
    GameObject* o = id ? scene.get(id) : nullptr;
    T* w = o ? o->getComponent<T>() : nullptr;
    return w && widgetVisible(*w) ? w : nullptr;
}

// The button of that object, shown or not (a hidden one still loses its look).
Button* findButton(Scene& scene, uint64_t id) {
    GameObject* o = scene.get(id);
    return o ? o->getComponent<Button>() : nullptr;
}

// The widget a press at that point takes (of that kind only, unless kNone): the last drawn one there.
Widget* pressableAt(Scene& scene, Kind only, Vec2 at, float screenW, float screenH) {
    const auto& list = scene.drawables().widgets;
    for (size_t i = list.size(); i-- > 0;) {
        Widget* w = list[i];
        if (!w->raycastTarget)
            continue;
        Kind k = kindOf(w);
        if (k == kNone || (only != kNone && k != only))
            continue;
        if (k == kButton && !static_cast<Button*>(w)->interactable)
            continue;
        if (!widgetVisible(*w) || widgetAlpha(*w) <= 0.01f)
            continue;
        if (widgetRect(*w, screenW, screenH).contains(at) && !coveredByScreenAbove(*w, at, screenW, screenH))
            return w;
    }
    return nullptr;
}

float along(const ScreenRect& r, Vec2 p, float handle) {
    bool vertical = r.h > r.w;
    float pos = vertical ? p.y - r.y : p.x - r.x, len = vertical ? r.h : r.w;
    float span = len - handle;
    if (span <= 0)
        return 0;
    float k = (pos - handle / 2) / span;
    return k < 0 ? 0 : (k > 1 ? 1 : k);
}

float handleLength(const Widget& w, const ScreenRect& r) {
    auto* bar = dynamic_cast<const Scrollbar*>(&w);
    if (!bar)
        return 0;
    float size = bar->size < 0.05f ? 0.05f : (bar->size > 1 ? 1 : bar->size);
    return (r.h > r.w ? r.h : r.w) * size;
}

void dragSlider(Slider& s, Vec2 p, float screenW, float screenH) {
    float k = along(widgetRect(s, screenW, screenH), p, 0);
    s.setValue(s.minValue + k * (s.maxValue - s.minValue));
}

// A press stays on the part of the picker (square or strip) where it began.
void dragPicker(ColorPicker& picker, Vec2 p, bool strip, float screenW, float screenH) {
    ScreenRect r = widgetRect(picker, screenW, screenH);
    if (r.w > 0 && r.h > 0)
        picker.pressAt((p.x - r.x) / r.w, (p.y - r.y) / r.h, strip);
}

void dragScrollbar(Scrollbar& s, Vec2 p, float screenW, float screenH) {
    ScreenRect r = widgetRect(s, screenW, screenH);
    s.setValue(along(r, p, handleLength(s, r)));
}

// Screen pixels per reference pixel inside a scroll view (where its content moves).
float pixelsPerUnit(const ScrollView& v, float screenW, float screenH) {
    ScreenRect r = widgetRect(v, screenW, screenH);
    float k = v.gameObject().transform().localScale().y;
    return k != 0 ? r.unit / k : r.unit;
}

// Moves the content up by dy reference pixels (down when negative). A clamped view keeps it so that it
// never leaves a gap at the view's top or bottom. Returns how far it moved.
float scrollContent(ScrollView& v, float dy, float screenW, float screenH) {
    Widget* content = v.content ? v.content->getComponent<Widget>() : nullptr;
    if (!content)
        return 0;
    if (!v.clamped) {
        content->rect.offset.y += dy;
        return dy;
    }
    ScreenRect vr = widgetRect(v, screenW, screenH), cr = widgetRect(*content, screenW, screenH);
    float unit = pixelsPerUnit(v, screenW, screenH);
    float travel = cr.h > vr.h ? cr.h - vr.h : 0;
    float top = cr.y + cr.h + dy * unit, viewTop = vr.y + vr.h;
    if (top < viewTop)
        top = viewTop;
    if (top > viewTop + travel)
        top = viewTop + travel;
    float moved = (top - (cr.y + cr.h)) / unit;
    content->rect.offset.y += moved;
    v.verticalPosition = travel > 0 ? 1 - (top - viewTop) / travel : 1;
    return moved;
}

// The scroll view whose content holds the object, or null.
ScrollView* enclosingView(const GameObject& o) {
    for (const GameObject* p = o.parent(); p; p = p->parent())
        if (auto* v = p->getComponent<ScrollView>())
            return v;
    return nullptr;
}

// A press moved further than this (reference pixels) is a drag, not a tap.
constexpr float kDragStart = 14;

// Drops the last UTF-8 character.
void popCharacter(std::string& s) {
    while (!s.empty() && (static_cast<unsigned char>(s.back()) & 0xC0) == 0x80)
        s.pop_back();
    if (!s.empty())
        s.pop_back();
}
} // namespace

Vec2 pressPointFor(const Widget& w, float value, float screenW, float screenH) {
    ScreenRect r = widgetRect(w, screenW, screenH);
    float handle = handleLength(w, r);
    float k = value < 0 ? 0 : (value > 1 ? 1 : value);
    if (r.h > r.w)
        return {r.x + r.w / 2, r.y + handle / 2 + k * (r.h - handle)};
    return {r.x + handle / 2 + k * (r.w - handle), r.y + r.h / 2};
}

void scrollIntoView(const Widget& w, float screenW, float screenH) {
    ScrollView* v = enclosingView(w.gameObject());
    if (!v || !widgetVisible(*v))
        return;
    ScreenRect view = widgetRect(*v, screenW, screenH), r = widgetRect(w, screenW, screenH);
    float up = 0; // screen pixels the content goes up
    if (r.y + r.h > view.y + view.h || r.h > view.h)
        up = view.y + view.h - (r.y + r.h);
    else if (r.y < view.y)
        up = view.y - r.y;
    if (up == 0)
        return;
    v->StopMovement();
    scrollContent(*v, up / pixelsPerUnit(*v, screenW, screenH), screenW, screenH);
}

void UiPointer::endEdit(Scene& scene) {
    GameObject* o = focusedField_ ? scene.get(focusedField_) : nullptr;
    focusedField_ = 0;
    if (InputField* f = o ? o->getComponent<InputField>() : nullptr) {
        f->focused = false;
        f->onEndEdit.invoke(f->text());
    }
}

void UiPointer::type(Scene& scene, const Input& input, float realSeconds) {
    if (!focusedField_)
        return;
    InputField* f = widgetOf<InputField>(scene, focusedField_);
    if (!f || !f->focused) { // gone, hidden, or let go by the game
        if (f)
            f->focused = false;
        focusedField_ = 0;
        return;
    }
    std::string_view typed = input.typedText();
    bool back = input.getKeyDown("backspace");
    // Held on, it goes on erasing, as in any text box: a pseudo is cleared without a press a letter.
    if (back || !input.physicalKey("backspace")) {
        backspaceHeldFor_ = 0;
    } else if ((backspaceHeldFor_ += realSeconds) >= kKeyRepeatDelay) {
        backspaceHeldFor_ -= kKeyRepeatEvery;
        back = true;
    }
    if (!typed.empty() || back) {
        std::string t = f->text();
        if (back)
            popCharacter(t);
        for (char c : typed) {
            if (static_cast<unsigned char>(c) < 0x20 || t.size() >= kMaxFieldLength)
                continue;
            t += c;
        }
        while (t.size() > kMaxFieldLength)
            popCharacter(t);
        f->setText(t);
    }
    if (input.getKeyDown("return"))
        endEdit(scene);
}

void UiPointer::editField(Scene& scene, InputField& field) {
    if (focusedField_ && focusedField_ != field.gameObject().id())
        endEdit(scene);
    field.focused = true;
    focusedField_ = field.gameObject().id();
}

void UiPointer::process(Scene& scene, const Input& input, float screenW, float screenH, float realSeconds) {
    type(scene, input, realSeconds);
    press(scene, input, screenW, screenH);
    showPointer(scene, input, screenW, screenH);
}

void UiPointer::showPointer(Scene& scene, const Input& input, float screenW, float screenH) {
    uint64_t on = 0;
    PointerState state = PointerState::Idle;
    bool touching = input.touchCount() > 0 && input.getTouch(0).fingerId < kKeyFinger;
    if (touching && pressedKind_ == kButton && pressedObject_) {
        // Held while the press stays over its button, as a release there would click it.
        Widget* w = pressableAt(scene, kButton, input.getTouch(0).position, screenW, screenH);
        if (w && w->gameObject().id() == pressedObject_) {
            on = pressedObject_;
            state = PointerState::Held;
        }
    } else if (!touching && input.pointerOver()) {
        Widget* w = pressableAt(scene, kNone, input.mousePosition(), screenW, screenH);
        if (w && kindOf(w) == kButton) {
            on = w->gameObject().id();
            state = PointerState::Hovered;
        }
    }
    if (on != pointerOn_)
        if (Button* was = pointerOn_ ? findButton(scene, pointerOn_) : nullptr)
            was->pointer = PointerState::Idle;
    pointerOn_ = on;
    if (Button* b = on ? findButton(scene, on) : nullptr)
        b->pointer = state;
}

void UiPointer::press(Scene& scene, const Input& input, float screenW, float screenH) {
    dragging_ = false;
    auto hitAt = [&](Kind only, Vec2 at) { return pressableAt(scene, only, at, screenW, screenH); };
    if (input.wheel() != 0) {
        // Turned towards the player, the wheel brings the rows below into view: the content goes up.
        if (auto* v = static_cast<ScrollView*>(hitAt(kScrollView, input.mousePosition()))) {
            v->StopMovement();
            scrollContent(*v, -input.wheel() * v->wheelStep, screenW, screenH);
        }
    }
    if (input.touchCount() == 0 || input.getTouch(0).fingerId >= kKeyFinger) {
        pressedObject_ = 0;
        return;
    }
    const Touch& t = input.getTouch(0);
    auto hit = [&](Kind only) { return hitAt(only, t.position); };
    if (t.phase == TouchPhase::Began) {
        Widget* w = hit(kNone);
        pressedObject_ = w ? w->gameObject().id() : 0;
        pressedKind_ = w ? kindOf(w) : kNone;
        pressedFinger_ = t.fingerId;
        lastPosition_ = t.position;
        pressStart_ = t.position;
        // A new press stops any glide, and a press on a button or toggle of a list may become its drag.
        if (ScrollView* gliding = widgetOf<ScrollView>(scene, glideView_))
            gliding->StopMovement();
        glideView_ = 0;
        ScrollView* holder = w && (pressedKind_ == kButton || pressedKind_ == kToggle)
                                 ? enclosingView(w->gameObject())
                                 : nullptr;
        viewUnderPress_ = holder && widgetVisible(*holder) ? holder->gameObject().id() : 0;
        if (pressedKind_ == kScrollView) {
            dragView_ = pressedObject_;
            dragging_ = true;
        }
        if (focusedField_ && (!w || w->gameObject().id() != focusedField_))
            endEdit(scene);
        if (pressedKind_ == kField) {
            static_cast<InputField*>(w)->focused = true;
            focusedField_ = pressedObject_;
        } else if (pressedKind_ == kSlider) {
            dragSlider(*static_cast<Slider*>(w), t.position, screenW, screenH);
        } else if (pressedKind_ == kScrollbar) {
            dragScrollbar(*static_cast<Scrollbar*>(w), t.position, screenW, screenH);
        } else if (pressedKind_ == kPicker) {
            ScreenRect r = widgetRect(*w, screenW, screenH);
            pickerStrip_ = r.w > 0 && ColorPicker::onStrip((t.position.x - r.x) / r.w);
            dragPicker(*static_cast<ColorPicker*>(w), t.position, pickerStrip_, screenW, screenH);
        }
        return;
    }
    if (pressedObject_ == 0 || t.fingerId != pressedFinger_)
        return;
    if (viewUnderPress_ && (pressedKind_ == kButton || pressedKind_ == kToggle) &&
        (t.phase == TouchPhase::Moved || t.phase == TouchPhase::Ended)) {
        ScrollView* v = widgetOf<ScrollView>(scene, viewUnderPress_);
        float unit = v ? pixelsPerUnit(*v, screenW, screenH) : 1;
        Vec2 d = t.position - pressStart_;
        if (v && std::sqrt(d.x * d.x + d.y * d.y) > kDragStart * unit) {
            // The list takes the press over from where it began: the content follows the finger.
            pressedObject_ = viewUnderPress_;
            pressedKind_ = kScrollView;
            lastPosition_ = pressStart_;
            dragView_ = pressedObject_;
        }
    }
    if (pressedKind_ == kScrollView)
        dragging_ = t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled;
    if (t.phase == TouchPhase::Moved || t.phase == TouchPhase::Ended) {
        if (pressedKind_ == kSlider) {
            if (auto* s = widgetOf<Slider>(scene, pressedObject_))
                dragSlider(*s, t.position, screenW, screenH);
        } else if (pressedKind_ == kScrollbar) {
            if (auto* s = widgetOf<Scrollbar>(scene, pressedObject_))
                dragScrollbar(*s, t.position, screenW, screenH);
        } else if (pressedKind_ == kPicker) {
            if (auto* picker = widgetOf<ColorPicker>(scene, pressedObject_))
                dragPicker(*picker, t.position, pickerStrip_, screenW, screenH);
        } else if (pressedKind_ == kScrollView) {
            if (auto* v = widgetOf<ScrollView>(scene, pressedObject_))
                dragMoved_ +=
                    scrollContent(*v, (t.position.y - lastPosition_.y) / pixelsPerUnit(*v, screenW, screenH),
                                  screenW, screenH);
        }
        lastPosition_ = t.position;
    }
    if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) {
        if (t.phase == TouchPhase::Ended && pressedKind_ == kButton) {
            Widget* w = hit(kButton);
            if (w && w->gameObject().id() == pressedObject_)
                static_cast<Button*>(w)->click();
        } else if (t.phase == TouchPhase::Ended && pressedKind_ == kToggle) {
            Widget* w = hit(kToggle);
            if (w && w->gameObject().id() == pressedObject_) {
                auto* tg = static_cast<Toggle*>(w);
                tg->press();
            }
        }
        pressedObject_ = 0;
        viewUnderPress_ = 0;
    }
}

void UiPointer::animate(Scene& scene, float dt, float screenW, float screenH) {
    if (dragView_) {
        // The speed of the content under the finger, smoothed over about a tenth of a second.
        ScrollView* v = widgetOf<ScrollView>(scene, dragView_);
        if (v && dt > 0) {
            float now = dragMoved_ / dt;
            v->velocity += (now - v->velocity) * std::min(1.f, dt * 10);
        }
        dragMoved_ = 0;
        if (!dragging_) { // let go this frame: the content glides on
            if (v && v->inertia)
                glideView_ = dragView_;
            else if (v)
                v->StopMovement();
            dragView_ = 0;
        }
        return;
    }
    if (!glideView_)
        return;
    ScrollView* v = widgetOf<ScrollView>(scene, glideView_);
    if (!v || !v->inertia || std::fabs(v->velocity) < 1.f || dt <= 0) {
        if (v)
            v->StopMovement();
        glideView_ = 0;
        return;
    }
    float step = v->velocity * dt;
    float moved = scrollContent(*v, step, screenW, screenH);
    if (std::fabs(moved) < std::fabs(step) * 0.5f)
        v->StopMovement(); // against the end of a clamped content
    else
        v->velocity *= std::pow(std::clamp(v->decelerationRate, 0.f, 1.f), dt);
}

} // namespace tessaro
