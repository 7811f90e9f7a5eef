/*
 * Turns hue, saturation and value into RGB and back for a colour picker, and plays the widgets'
 * press sounds. The picker keeps its state as hue, saturation, value and alpha, and builds the RGB
 * colour on demand. Presses and key steps change that state, then invoke the listeners if the
 * resulting colour differs.
 */
#include "platform/ui/widgets.hpp"

#include <algorithm>
#include <cmath>

#include "platform/runtime/runtime.hpp"

namespace tessaro {

void playPressSound(const Widget& w, PressSound sound) {
    if (!sound.empty())
        w.runtime().audio().play(sound, 1, false, AudioChannel::Effects);
}

} // namespace tessaro

namespace tessaro {

namespace {
float clamp01(float x) {
    return x > 0 ? (x < 1 ? x : 1) : 0; // NaN counts as 0
}
} // namespace

// The hue picks one of six sectors: at 0.25 with s = v = 1, h is 1.5, so sector 1 gives r = 0.5, g
// = 1. Hue 1 wraps to sector 0, red.
Color colorFromHsv(float hue, float s, float v) {
    float h = clamp01(hue) * 6, c = v * s;
    float x = c * (1 - std::fabs(std::fmod(h, 2.f) - 1)), m = v - c;
    float r = 0, g = 0, b = 0;
    switch (static_cast<int>(h) % 6) {
    case 0:
        r = c, g = x;
        break;
    case 1:
        r = x, g = c;
        break;
    case 2:
        g = c, b = x;
        break;
    case 3:
        g = x, b = c;
        break;
    case 4:
        r = x, b = c;
        break;
    default:
        r = c, b = x;
        break;
    }
    return {r + m, g + m, b + m, 1};
}

Color ColorPicker::color() const {
    Color c = colorFromHsv(h_, s_, v_);
    c.a = a_;
    return c;
}

void ColorPicker::setColor(Color c) {
    float r = clamp01(c.r), g = clamp01(c.g), b = clamp01(c.b);
    float hi = std::max({r, g, b}), lo = std::min({r, g, b}), d = hi - lo;
    v_ = hi;
    s_ = hi > 0 ? d / hi : 0;
    if (d > 0) { // a grey keeps the hue it had
        // Negative when red leads and b > g: (1, 0, 0.5) gives -0.5, which the added turn below
        // makes about 0.917.
        float h = hi == r ? (g - b) / d : (hi == g ? 2 + (b - r) / d : 4 + (r - g) / d);
        h_ = std::fmod(h / 6 + 1, 1.f);
    }
    a_ = clamp01(c.a);
}

void ColorPicker::pressAt(float u, float v, bool strip) {
    Color before = color();
    if (strip) {
        h_ = clamp01(v) < 1 ? clamp01(v) : 0.9999f; // the strip's top is red again: keep it below 1
    } else {
        // The square ends at u = 0.86, so u = 0.43 gives saturation 0.5.
        s_ = clamp01(u / (1 - kStripShare));
        v_ = clamp01(v);
    }
    // On a grey or black the hue can move without any event, since the colour stays equal.
    if (!(color() == before))
        onValueChanged.invoke(color());
}

void ColorPicker::nudge(float hue, float saturation, float value) {
    Color before = color();
    // The added 1 lifts a negative remainder: 0.1 - 0.3 becomes 0.8.
    h_ = std::fmod(std::fmod(h_ + hue, 1.f) + 1, 1.f);
    if (h_ >= 1)
        h_ = 0; // a step just below 0 rounds to 1, which is red again
    s_ = clamp01(s_ + saturation);
    v_ = clamp01(v_ + value);
    if (!(color() == before))
        onValueChanged.invoke(color());
}

} // namespace tessaro
