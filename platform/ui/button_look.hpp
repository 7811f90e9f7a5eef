#pragma once
// How a button is drawn for where the pointer is: at rest, lifted and lit under the mouse, pushed down
// while a press holds it. Lengths are in reference pixels (the drawing scales them); the keyboard's focus
// ring is drawn apart and looks the same in every state.
#include "platform/ui/widgets.hpp"
#include "platform/util/math.hpp"

namespace tessaro {

struct ButtonLook {
    Color face;            // the button's body
    float lift = 0;        // how far the button and its caption rise (negative: pushed down)
    float shadowDrop = 5;  // how far below the body its shadow shows
    float shadowAlpha = 0; // the shadow's opacity
    float glossAlpha = 0;  // the light band over the top half
};

inline Color mixColor(Color a, Color b, float k) {
    return {a.r + (b.r - a.r) * k, a.g + (b.g - a.g) * k, a.b + (b.b - a.b) * k, a.a};
}

// face: the button's colour with its opacity already applied.
inline ButtonLook buttonLook(Color face, bool interactable, PointerState pointer) {
    ButtonLook look;
    if (!interactable) {
        look.face = {face.r * 0.8f, face.g * 0.8f, face.b * 0.8f, face.a * 0.6f};
        look.shadowAlpha = 0.22f * look.face.a;
        look.glossAlpha = 0.10f * look.face.a;
        return look;
    }
    look.face = face;
    look.shadowAlpha = 0.22f * face.a;
    look.glossAlpha = 0.10f * face.a;
    float luma = 0.3f * face.r + 0.59f * face.g + 0.11f * face.b;
    switch (pointer) {
    case PointerState::Idle:
        break;
    case PointerState::Hovered:
        // A pale face cannot get lighter: it takes a cool tint instead; a coloured one brightens.
        look.face = luma > 0.8f ? mixColor(face, Color::rgb8(196, 218, 255), 0.55f)
                                : mixColor(face, Color::white(), 0.22f);
        look.lift = 4;
        look.shadowDrop = 9;
        look.shadowAlpha = 0.32f * face.a;
        look.glossAlpha = 0.16f * face.a;
        break;
    case PointerState::Held:
        look.face = {face.r * 0.82f, face.g * 0.82f, face.b * 0.82f, face.a};
        look.lift = -3;
        look.shadowDrop = 2;
        look.shadowAlpha = 0.14f * face.a;
        look.glossAlpha = 0.04f * face.a;
        break;
    }
    return look;
}

} // namespace tessaro
