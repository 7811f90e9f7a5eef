/*
 * Places widgets on screen and decides which button a touch presses. Layout is worked out in the
 * canvas's reference units and scaled to pixels at the end, while alpha multiplies up the parent
 * chain. UiPointer::process uses both for hit testing and keeps the pressed object and finger
 * between calls, so a click needs a press and a release on the same button.
 */
#include "platform/ui_layout.hpp"

#include "platform/input.hpp"
#include "platform/scene.hpp"
#include "platform/widgets.hpp"

namespace tessaro {

namespace {
const Canvas* canvasOf(const GameObject* o) {
    for (; o; o = o->parent())
        if (auto* c = o->getComponent<Canvas>()) return c;
    return nullptr;
}
} // namespace

ScreenRect widgetRect(const Widget& w, float screenW, float screenH) {
    const GameObject& o = w.gameObject();
    const Canvas* canvas = canvasOf(&o);
    float refH = canvas ? canvas->referenceResolution.y : 1080.f;
    // Height alone sets the scale and the reference width follows from it: 3840x2160 with a
    // reference height of 1080 gives scale 2 and a canvas 1920 units wide.
    float scale = screenH > 0 ? screenH / refH : 1.f;
    // Parent rectangle in reference units: the parent widget's, or the whole canvas.
    ScreenRect parent{0, 0, screenW / scale, refH};
    const GameObject* p = o.parent();
    while (p && !p->getComponent<Widget>() && !p->getComponent<Canvas>()) p = p->parent();
    if (p && p->getComponent<Widget>()) {
        // The recursive call returns pixels, so the result is divided by this widget's scale to
        // get back to reference units.
        ScreenRect pr = widgetRect(*p->getComponent<Widget>(), screenW, screenH);
        parent = {pr.x / scale, pr.y / scale, pr.w / scale, pr.h / scale};
    }
    const RectLayout& r = w.rect;
    // This is the centre, placed so that the pivot point lands on anchor plus offset. In a
    // 1920-wide parent at x 0, anchor 0.5, pivot 0 and size 100 give a centre of 1010 and a left
    // edge of 960.
    float cx = parent.x + r.anchor.x * parent.w + r.offset.x + (0.5f - r.pivot.x) * r.size.x;
    float cy = parent.y + r.anchor.y * parent.h + r.offset.y + (0.5f - r.pivot.y) * r.size.y;
    return {(cx - r.size.x / 2) * scale, (cy - r.size.y / 2) * scale, r.size.x * scale, r.size.y * scale};
}

float widgetAlpha(const Widget& w) {
    float a = 1;
    for (const GameObject* o = &w.gameObject(); o; o = o->parent())
        if (auto* x = o->getComponent<Widget>()) a *= x->alpha;
    return a;
}

bool widgetVisible(const Widget& w) {
    if (!w.isActiveAndEnabled()) return false;
    const Canvas* c = canvasOf(&w.gameObject());
    return c && c->isActiveAndEnabled();
}

void UiPointer::process(Scene& scene, const Input& input, float screenW, float screenH) {
    if (input.touchCount() == 0) {
        // With no touches left the press is forgotten, so it cannot turn into a click later.
        pressedObject_ = 0;
        return;
    }
    const Touch& t = input.getTouch(0);
    auto hit = [&]() -> Button* {
        const auto& list = scene.componentList();
        // Walks backwards so that, where buttons overlap, the one later in the component list
        // wins.
        for (size_t i = list.size(); i-- > 0;) {
            auto* b = dynamic_cast<Button*>(list[i]);
            if (!b || !b->interactable || !b->raycastTarget || !widgetVisible(*b)) continue;
            if (widgetAlpha(*b) <= 0.01f) continue;
            if (widgetRect(*b, screenW, screenH).contains(t.position)) return b;
        }
        return nullptr;
    };
    if (t.phase == TouchPhase::Began) {
        Button* b = hit();
        // The id is kept rather than a pointer, so nothing dangles if the button is destroyed
        // before the release; 0 means no press.
        pressedObject_ = b ? b->gameObject().id() : 0;
        pressedFinger_ = t.fingerId;
    } else if (t.phase == TouchPhase::Ended && pressedObject_ != 0 && t.fingerId == pressedFinger_) {
        // Testing again at release cancels the click if the finger slid off or the button was
        // hidden, disabled or covered by another button meanwhile.
        Button* b = hit();
        if (b && b->gameObject().id() == pressedObject_) b->click();
        pressedObject_ = 0;
    }
}

} // namespace tessaro
