// The widget pass: the canvases in their order, each widget tree from its root, and each widget by its
// kind, over the drawn world.
#include <algorithm>
#include <cmath>

#include "platform/material_properties.hpp"
#include "platform/render.hpp"
#include "platform/runtime/scene.hpp"
#include "platform/sdl/gl_renderer.hpp"
#include "platform/ui/button_look.hpp"
#include "platform/ui/ui_layout.hpp"
#include "platform/ui/widgets.hpp"

namespace tessaro::sdl {

// Depth testing is off so that draw order alone decides what covers what: a later canvas, a child
// after its parent. Each root starts with no lift and full opacity, which the recursion then
// adjusts on the way down. The scissor stack must be empty before the first tree, because its last
// entry is taken as the enclosing view.
void Renderer::drawUi(int width, int height, double realTime) {
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // By sort order, scene order among equals. An insertion sort: a handful of canvases, and unlike
    // std::stable_sort it takes no memory.
    for (size_t i = 1; i < canvases_.size(); ++i)
        for (size_t j = i; j > 0 && canvases_[j]->sortOrder < canvases_[j - 1]->sortOrder; --j)
            std::swap(canvases_[j], canvases_[j - 1]);
    scissors_.clear();
    for (Canvas* c : canvases_)
        drawWidgetTree(c->gameObject(), width, height, realTime, 0, 1);
    glDisable(GL_SCISSOR_TEST);
}

// Draws the object's own widgets, then its children over them. Lift and fade travel down as
// arguments, while clipping lives in scissors_, shared by the whole recursion. The early returns
// stand before the push, so pushes and pops stay paired; a return added between them would leave
// later widgets clipped to this view.
void Renderer::drawWidgetTree(GameObject& o, int width, int height, double realTime, float lift, float fade) {
    if (!o.activeInHierarchy())
        return;
    if (fades_.any())
        fade *= fades_.factor(o);
    if (fade <= 0.002f)
        return; // a screen not drawn yet, or already handed over
    const ScrollView* clip = nullptr;
    float childLift = lift;
    for (const auto& c : o.components()) {
        if (c->drawKind() != DrawKind::Widget || !c->enabled())
            continue;
        const auto& w = static_cast<const Widget&>(*c);
        // The object's own widgets are drawn at the incoming lift; what a button among them
        // returns is added for the children, so a caption below it rises or sinks with the
        // button's face.
        childLift += drawWidget(w, width, height, realTime, lift, fade);
        if (w.widgetKind() == WidgetKind::ScrollView)
            clip = static_cast<const ScrollView*>(&w);
    }
    // The view's box is pushed after its own widgets are drawn, so its background is clipped by
    // the outer view and its children by both.
    if (clip) {
        ScreenRect r = widgetRect(*clip, static_cast<float>(width), static_cast<float>(height));
        ScissorBox box{static_cast<int>(r.x), static_cast<int>(r.y), static_cast<int>(r.w),
                       static_cast<int>(r.h)};
        if (!scissors_.empty()) { // inside another view: the overlap of both
            const ScissorBox& p = scissors_.back();
            int x0 = std::max(box.x, p.x), y0 = std::max(box.y, p.y);
            int x1 = std::min(box.x + box.w, p.x + p.w), y1 = std::min(box.y + box.h, p.y + p.h);
            // With an outer box of {0, 0, 100, 100} and an inner one of {80, 50, 60, 60}, the
            // corners are (80, 50) and (100, 100), giving {80, 50, 20, 50}. Boxes that do not meet
            // would give a negative size, which glScissor rejects with an error, leaving the
            // former box in force; hence the clamp to 0.
            box = {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
        }
        scissors_.push_back(box);
        glEnable(GL_SCISSOR_TEST);
        glScissor(box.x, box.y, box.w, box.h);
    }
    for (GameObject* child : o.children()) {
        const auto& parts = child->components();
        if (std::any_of(parts.begin(), parts.end(),
                        [](const auto& c) { return c->drawKind() == DrawKind::Canvas; }))
            continue; // a nested canvas is drawn in its own order
        drawWidgetTree(*child, width, height, realTime, childLift, fade);
    }
    // The outer view's box has to be back before the caller goes on to this object's siblings.
    if (clip) {
        scissors_.pop_back();
        if (scissors_.empty())
            glDisable(GL_SCISSOR_TEST);
        else
            glScissor(scissors_.back().x, scissors_.back().y, scissors_.back().w, scissors_.back().h);
    }
}

// Settles opacity, then the rectangle, then a button's look, and draws by kind. A widget that is
// too faint or out of view returns 0, so it moves nothing below it; its children are still visited
// by drawWidgetTree.
float Renderer::drawWidget(const Widget& w, int width, int height, double realTime, float lift, float fade) {
    float alpha = widgetAlpha(w) * fade;
    if (alpha <= 0.002f)
        return 0;
    ScreenRect r;
    float drawn = 1;
    if (!placeWidget(w, width, height, lift, r, drawn))
        return 0;
    Color c = withAlpha(w.color, alpha);
    ButtonLook look;
    float raised = 0; // how far a lifted or pushed button moves, its caption and focus ring with it
    // Worked out before the switch because the focus ring needs the button's offset too.
    if (w.widgetKind() == WidgetKind::Button) {
        const auto* b = static_cast<const Button*>(&w);
        look = buttonLook(c, b->interactable, b->pointer);
        raised = look.lift * r.unit;
    }
    // Drawn before the widget, which then covers the ring's middle and leaves a border showing.
    if (w.keyboardFocus)
        drawFocusRing(r, raised, alpha);

    switch (w.widgetKind()) {
    case WidgetKind::Text:
        drawLabel(static_cast<const Text&>(w), r, c, drawn);
        break;
    case WidgetKind::Button:
        drawButton(r, look, raised);
        break;
    case WidgetKind::Image:
        drawImage(static_cast<const Image&>(w), r, c);
        break;
    case WidgetKind::Toggle:
        drawToggle(static_cast<const Toggle&>(w), r, c, alpha);
        break;
    case WidgetKind::Slider:
        drawSlider(static_cast<const Slider&>(w), r, c, alpha);
        break;
    case WidgetKind::Scrollbar:
        drawScrollbar(static_cast<const Scrollbar&>(w), r, c, alpha);
        break;
    case WidgetKind::InputField:
        drawInputField(static_cast<const InputField&>(w), r, c, alpha, realTime);
        break;
    case WidgetKind::ColorPicker:
        drawColorPicker(static_cast<const ColorPicker&>(w), r.x, r.y, r.w, r.h, alpha);
        break;
    case WidgetKind::Plain:
    case WidgetKind::ScrollView:
        // Panels, scroll views and any other widget: their background colour.
        rect(r.x, r.y, r.w, r.h, c);
        break;
    }
    return raised;
}

// The order matters: lift and pulse come first, so that both the visibility test and the recorded
// rectangle use the place where the widget is really drawn. The record is added last, so a
// rejected widget leaves no entry.
bool Renderer::placeWidget(const Widget& w, int width, int height, float lift, ScreenRect& r, float& drawn) {
    r = widgetRect(w, static_cast<float>(width), static_cast<float>(height));
    if (r.w <= 0 || r.h <= 0)
        return false;
    r.y += lift;
    drawn = w.drawScale > 0 ? w.drawScale : 1; // a pulse: the rectangle and its text, about the centre
    // The corner moves before the size changes, since the shift needs the old size. For x 100,
    // width 200 and drawn 1.1, x becomes 90 and the width 220, so the centre stays at 200. r.unit
    // is not scaled.
    if (drawn != 1) {
        r.x += r.w * (1 - drawn) / 2;
        r.y += r.h * (1 - drawn) / 2;
        r.w *= drawn;
        r.h *= drawn;
    }
    if (!scissors_.empty()) {
        // Inside a scroll view only what shows through it is drawn: a long list costs its visible rows.
        const ScissorBox& box = scissors_.back();
        // Touching edges count as outside: with a box from 0 to 100, a widget starting at 100 is
        // skipped and one starting at 99.5 is drawn.
        if (r.x >= static_cast<float>(box.x + box.w) || r.x + r.w <= static_cast<float>(box.x) ||
            r.y >= static_cast<float>(box.y + box.h) || r.y + r.h <= static_cast<float>(box.y))
            return false;
    }
    if (record_) {
        Box seen{r.x, r.y, r.w, r.h};
        if (!scissors_.empty()) {
            const ScissorBox& box = scissors_.back();
            float x0 = std::max(seen.x, static_cast<float>(box.x)),
                  y0 = std::max(seen.y, static_cast<float>(box.y));
            float x1 = std::min(seen.x + seen.w, static_cast<float>(box.x + box.w));
            float y1 = std::min(seen.y + seen.h, static_cast<float>(box.y + box.h));
            seen = {x0, y0, x1 - x0, y1 - y0};
        }
        record_->push_back({&w, seen.x, seen.y, seen.w, seen.h});
    }
    return true;
}

// The margins of 13 and 8 units leave a white band 5 units wide outside a dark one of 8. Each
// radius grows by its own margin, which keeps the corners concentric; the base radius is the same
// formula as in drawButton and should change with it.
void Renderer::drawFocusRing(const ScreenRect& r, float raised, float alpha) {
    // The keyboard's focus: a white ring round a dark one, seen on light and dark screens alike.
    const float unit = r.unit;
    float outer = 13 * unit, inner = 8 * unit, round = std::min(r.h * 0.28f, 26 * unit);
    float y = r.y + raised;
    rect(r.x - outer, y - outer, r.w + 2 * outer, r.h + 2 * outer, withAlpha({1, 1, 1, 1}, alpha),
         round + outer);
    rect(r.x - inner, y - inner, r.w + 2 * inner, r.h + 2 * inner, withAlpha(kWidgetInk, alpha),
         round + inner);
}

void Renderer::drawLabel(const Text& t, const ScreenRect& r, Color c, float drawn) {
    const float unit = r.unit;
    int px = static_cast<int>(std::lround(static_cast<float>(t.fontSize) * unit));
    std::string_view shown = t.text;
    // Only ASCII letters change, so the bytes of multi-byte UTF-8 characters pass through intact.
    // The view points into capitals_, so that string must stay untouched until the text is drawn.
    if (t.capitals) {
        capitals_.assign(t.text);
        for (char& ch : capitals_)
            if (ch >= 'a' && ch <= 'z')
                ch = static_cast<char>(ch - 'a' + 'A');
        shown = capitals_;
    }
    // The text of its own size, stretched: a pulse rasterises no text of every passing size.
    Box drawnText = text(shown, r.x, r.y, r.w, r.h, px, t.bold, static_cast<int>(t.align), c, true, drawn,
                         t.outline, t.outlineWidth * unit * drawn);
    // placeWidget has just added this label's entry, if lists are kept, so it is the last one; the
    // comparison guards against writing into another widget's entry.
    if (record_ && !record_->empty() && record_->back().widget == &t) {
        DrawnWidget& d = record_->back();
        d.textX = drawnText.x;
        d.textY = drawnText.y;
        d.textW = drawnText.w;
        d.textH = drawnText.h;
    }
}

// Three layers, back to front: shadow, face, gloss. The gloss spans from 55% to 97% of the face's
// height and is inset by 3 units at the sides.
void Renderer::drawButton(const ScreenRect& r, const ButtonLook& look, float raised) {
    const float unit = r.unit;
    float radius = std::min(r.h * 0.28f, 26 * unit);
    // The shadow stays on the ground while the body rises or sinks.
    rect(r.x, r.y - look.shadowDrop * unit, r.w, r.h, {0.05f, 0.06f, 0.1f, look.shadowAlpha}, radius);
    float y = r.y + raised;
    rect(r.x, y, r.w, r.h, look.face, radius);
    rect(r.x + 3 * unit, y + r.h * 0.55f, r.w - 6 * unit, r.h * 0.42f, {1, 1, 1, look.glossAlpha}, radius);
}

void Renderer::drawImage(const Image& img, const ScreenRect& r, Color c) {
    float fill = std::clamp(img.fillAmount, 0.f, 1.f);
    // The blur works on what is already in the framebuffer, so it must come before the picture is
    // drawn over it.
    if (img.material)
        blurBehind(r.x, r.y, r.w, r.h, img.material->getFloat(kBlurSize), r.unit);
    GLuint tex = imageTexture(img.scene(), img.picture);
    // A picture turned by half a turn (about z) shows upside down and mirrored.
    bool half = std::fabs(std::fabs(img.transform().localRotation().eulerDegrees().z) - 180.f) < 90.f;
    // Turned, the fill grows from the right edge. With fill 0.25 and width 200, the strip starts
    // at x + 150, is 50 wide and its u runs from 0.25 down to 0, so it shows the same quarter of
    // the picture as the upright case.
    if (half)
        rect(r.x + r.w * (1 - fill), r.y, r.w * fill, r.h, c, 0, tex, fill, 1, 0, 0);
    else
        rect(r.x, r.y, r.w * fill, r.h, c, 0, tex, 0, 0, fill, 1);
}

// The box is a square at the left edge, centred in height, built from nested squares whose insets
// are fractions of its side. A 200 x 40 rectangle gives a side of 40 and a mark of 20.8, inset by
// 9.6.
void Renderer::drawToggle(const Toggle& tg, const ScreenRect& r, Color c, float alpha) {
    float side = std::min(r.w, r.h);
    float bx = r.x, by = r.y + (r.h - side) / 2;
    rect(bx, by, side, side, c, side * 0.2f);
    rect(bx + side * 0.1f, by + side * 0.1f, side * 0.8f, side * 0.8f, withAlpha({1, 1, 1, 1}, alpha),
         side * 0.15f);
    if (tg.isOn())
        rect(bx + side * 0.24f, by + side * 0.24f, side * 0.52f, side * 0.52f, withAlpha(kWidgetInk, alpha),
             side * 0.1f);
}

void Renderer::drawSlider(const Slider& sl, const ScreenRect& r, Color c, float alpha) {
    float span = sl.maxValue - sl.minValue;
    // An empty or reversed range puts the knob at the start instead of dividing by zero. From 0 to
    // 10, a value of 2.5 gives k 0.25: on a width of 200, 50 pixels are filled and the knob is
    // centred there. At either end half the knob reaches past the rectangle.
    float k = span > 0 ? std::clamp((sl.value() - sl.minValue) / span, 0.f, 1.f) : 0.f;
    float th = r.h * 0.3f;
    rect(r.x, r.y + (r.h - th) / 2, r.w, th, withAlpha({0.2f, 0.22f, 0.3f, 0.35f}, alpha), th / 2);
    rect(r.x, r.y + (r.h - th) / 2, r.w * k, th, c, th / 2);
    float knob = r.h * 0.9f;
    rect(r.x + r.w * k - knob / 2, r.y + (r.h - knob) / 2, knob, knob, withAlpha({1, 1, 1, 1}, alpha),
         knob / 2);
}

void Renderer::drawScrollbar(const Scrollbar& sb, const ScreenRect& r, Color c, float alpha) {
    rect(r.x, r.y, r.w, r.h, withAlpha({0.2f, 0.22f, 0.3f, 0.25f}, alpha), std::min(r.w, r.h) / 2);
    float size = std::clamp(sb.size, 0.05f, 1.f), v = std::clamp(sb.value(), 0.f, 1.f);
    // The longer side sets the direction, a square counting as upright. The handle travels over
    // what its own length leaves free: height 300 and size 0.2 give a handle of 60 and a travel of
    // 240, so value 0.5 puts it 120 above the bottom. Value 0 is the bottom or the left.
    if (r.h >= r.w) {
        float hh = r.h * size;
        rect(r.x, r.y + (r.h - hh) * v, r.w, hh, c, r.w / 2);
    } else {
        float hw = r.w * size;
        rect(r.x + (r.w - hw) * v, r.y, hw, r.h, c, r.h / 2);
    }
}

void Renderer::drawInputField(const InputField& in, const ScreenRect& r, Color c, float alpha,
                              double realTime) {
    const float unit = r.unit;
    rect(r.x, r.y, r.w, r.h, c, std::min(r.h * 0.2f, 16 * unit));
    if (in.focused)
        rect(r.x, r.y, r.w, 3 * unit, withAlpha(kWidgetAccent, alpha));
    int px = static_cast<int>(std::lround(static_cast<float>(in.fontSize) * unit));
    float pad = 16 * unit;
    bool empty = in.text().empty();
    // The placeholder is drawn fainter than typed text, and the caret shares this ink.
    Color ink = withAlpha(kWidgetInk, alpha * (empty ? 0.45f : 1.f));
    text(empty ? std::string_view(in.placeholder) : std::string_view(in.text()), r.x + pad, r.y,
         r.w - 2 * pad, r.h, px, false, 0, ink);
    // The caret shows for the first 0.6 of each second. Its place comes from the rasterised width
    // of the text, asked for with the same size and weight as drawn above, and is capped at the
    // padded width, since longer text is shrunk to fit. An empty field puts it at the left
    // padding.
    if (in.focused && std::fmod(realTime, 1.0) < 0.6) {
        const TextTexture* tex = empty ? nullptr : texts_.get(in.text(), px, false);
        float tw = tex ? std::min(static_cast<float>(tex->w), r.w - 2 * pad) : 0;
        rect(r.x + pad + tw + 2, r.y + r.h * 0.2f, std::max(2.f, 2 * unit), r.h * 0.6f, ink);
    }
}

} // namespace tessaro::sdl
