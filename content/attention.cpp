/*
 * Gives a button an Animator with a still state and a looping swell, switched by one boolean
 * parameter that other code sets.
 */
#include "content/economy.hpp"
#include "foundations/names.hpp"
#include "platform/runtime/animation.hpp"
#include "platform/ui/widgets.hpp"

namespace tessaro::content {

Animator& attentionAnimation(Scene&, Button& button) {
    GameObject& o = button.gameObject();
    auto& a = o.addComponent<Animator>();
    AnimClip calm;
    // A single key at full size, so the calm state holds the button at scale 1.
    calm.tracks.push_back({&o, AnimProperty::LocalScale, {{0, {1, 1, 1}}}});
    AnimClip pulse;
    // The first and last keys are equal, so the loop closes without a jump.
    pulse.length = 0.9f;
    pulse.loop = true;
    // Swells by 6%: two neighbours in the menu's rows may call at once without touching.
    pulse.tracks.push_back(
        {&o, AnimProperty::LocalScale, {{0, {1, 1, 1}}, {0.45f, {1.06f, 1.06f, 1}}, {0.9f, {1, 1, 1}}}});
    int quiet = a.addState("Calm", calm);
    int calling = a.addState("Call", pulse);
    a.addParameter(names::param::actif);
    a.addTransition({quiet, calling, {{names::param::actif, true}}});
    a.addTransition({calling, quiet, {{names::param::actif, false}}});
    return a;
}

} // namespace tessaro::content
