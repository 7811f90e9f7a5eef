/*
 * Drives a blur and a tint over the world from one number, the opacity of the fade's root. An
 * animator raises that opacity from 0 to 1 while the game-over panel's falls from 1 to 0, and the
 * veil component reads it back during GUI calls to set the blur's strength. The root has to be
 * made before the second build step, which expects its Widget to be there.
 */
#include "content/exit_fade.hpp"

#include "content/builders.hpp"
#include "content/values.hpp"
#include "foundations/names.hpp"
#include "platform/material_properties.hpp"
#include "platform/render.hpp"
#include "platform/runtime/animation.hpp"
#include "platform/ui/ui_layout.hpp"
#include "run/deplacemennt.hpp"

namespace tessaro::content {

void ExitVeil::references(References& r) {
    r(TESSARO_REF(fade));
    r(TESSARO_REF(blur));
    r(TESSARO_REF(tint));
    r(TESSARO_REF(camera), Need::Optional); // the veil keeps the colour it was made with
}

void ExitVeil::onGui() {
    if (!fade || !blur || !blur->material)
        return;
    // A disabled or inactive fade counts as 0, so the blur is cleared instead of staying at its
    // last strength.
    float a = fade->isActiveAndEnabled() ? widgetAlpha(*fade) : 0;
    // The stored value starts at -1, outside the 0 to 1 range of the fade, so the first call gets
    // through and writes the material.
    if (a == applied_)
        return; // at rest (almost always: no fade)
    applied_ = a;
    // Strength follows opacity in proportion: 0.5 gives 1.5, and 1 gives the full 3.
    blur->material->setFloat(kBlurSize, kBlur * a);
    if (tint && camera) {
        Color sky = camera->backgroundColor;
        tint->color = {sky.r, sky.g, sky.b, kTintAlpha};
    }
}

GameObject& makeExitFade(Scene& s, GameObject& overlay) {
    GameObject& fade = screenPanel(s, &overlay, names::object::ExitFade, {0, 0, 0, 0});
    fade.getComponent<Widget>()->alpha = 0;
    fade.getComponent<Widget>()->raycastTarget = false;
    return fade;
}

void buildExitFade(Scene& s, GameObject& fade, GameObject& gameOver, Deplacemennt& p) {
    auto fill = [](Widget& w) {
        // No size of its own, but stretched by the whole parent on both axes, so it covers the
        // parent at whatever shape.
        w.rect = layout({.size = {0, 0}});
        w.rect.stretch = {1, 1};
        w.rect.toEdges = true;
        w.raycastTarget = false;
    };
    auto& blur = s.create("Exit blur", &fade).addComponent<Image>();
    fill(blur);
    blur.color = {1, 1, 1, 0}; // the blur alone
    blur.material = &s.material("Exit blur");
    // Created after the blur, so it is drawn over the blurred world.
    auto& tint = s.create("Exit tint", &fade).addComponent<Panel>();
    fill(tint);
    Color sky = p.Camera ? p.Camera->backgroundColor : Color::white();
    tint.color = {sky.r, sky.g, sky.b, ExitVeil::kTintAlpha};
    auto& veil = fade.addComponent<ExitVeil>();
    veil.fade = fade.getComponent<Widget>();
    veil.blur = &blur;
    veil.tint = &tint;
    veil.camera = p.Camera;

    // The veil rises as the game-over screen goes; a revive that takes the exit back brings the screen
    // back as it was.
    auto& anim = fade.addComponent<Animator>();
    AnimClip idle = slideClip(&fade, {0, 0}, {0, 0}, 0, 0, 0);
    // A single key at time 0 holds the game-over panel at full opacity while idle.
    idle.tracks.push_back({&gameOver, AnimProperty::WidgetAlpha, {{0, {1, 0, 0}}}});
    AnimClip exit = slideClip(&fade, {0, 0}, {0, 0}, 0, 1, kExitFadeSeconds);
    exit.tracks.push_back(
        {&gameOver, AnimProperty::WidgetAlpha, {{0, {1, 0, 0}}, {kExitFadeSeconds, {0, 0, 0}}}});
    int idleState = anim.addState("Idle", std::move(idle));
    int exitState = anim.addState("Exit", std::move(exit));
    anim.addParameter(names::param::exit);
    anim.addTransition({idleState, exitState, {{names::param::exit, true}}});
    anim.addTransition({exitState, idleState, {{names::param::exit, false}}});
}

} // namespace tessaro::content
