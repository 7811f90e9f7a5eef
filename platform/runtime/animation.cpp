/*
 * Plays keyframed clips through a state machine. Enabling an animator lists it in its scene, and
 * animateScene evaluates the listed ones. Each evaluation takes at most one transition, advances
 * the state's time, then samples the clip into its targets. Parameters keep their values when a
 * transition fires.
 */
#include "platform/runtime/animation.hpp"

#include <algorithm>

#include "platform/runtime/scene.hpp"
#include "platform/ui/widgets.hpp"

namespace tessaro {

// The returned index is what transitions and defaultState refer to.
int Animator::addState(std::string name, AnimClip clip) {
    states.push_back({std::move(name), std::move(clip)});
    return static_cast<int>(states.size()) - 1;
}

// Declaring a parameter is setting it: setBool adds one it does not know yet.
void Animator::addParameter(std::string_view name, bool initial) {
    setBool(name, initial);
}

void Animator::setBool(std::string_view name, bool value) {
    for (auto& p : parameters_)
        if (p.name == name) {
            p.value = value;
            return;
        }
    parameters_.push_back({std::string(name), value});
}

// An unknown parameter reads false, so a condition that wants false holds for it.
bool Animator::getBool(std::string_view name) const {
    for (auto& p : parameters_)
        if (p.name == name)
            return p.value;
    return false;
}

const std::string& Animator::currentStateName() const {
    // Static because the name is returned by reference.
    static const std::string none;
    return current_ >= 0 && current_ < static_cast<int>(states.size())
               ? states[static_cast<size_t>(current_)].name
               : none;
}

void Animator::awake() {
    // A default state outside the list (content error) falls back to the first one.
    current_ = defaultState >= 0 && defaultState < static_cast<int>(states.size()) ? defaultState : 0;
}

void Animator::onEnable() {
    // A second entry in the list would advance this animator twice a frame.
    if (!registered_) {
        scene().animators.push_back(this);
        registered_ = true;
    }
}

// State and time are kept, so enabling again resumes the clip where it stood.
void Animator::onDisable() {
    if (registered_) {
        std::erase(scene().animators, this);
        registered_ = false;
    }
}

void Animator::onDestroy() {
    onDisable();
}

void Animator::references(References& r) {
    // The index runs on across states: after a first state with two tracks, the next state's first
    // track is 2.
    size_t i = 0;
    for (auto& s : states)
        for (auto& t : s.clip.tracks)
            r.entry(t.target, "tracks.target", i++);
}

// Parameters are not reset, so the next evaluate may leave the default state at once.
void Animator::restart() {
    current_ = defaultState >= 0 && defaultState < static_cast<int>(states.size()) ? defaultState : 0;
    stateTime_ = 0;
    if (!states.empty())
        sample();
}

void Animator::evaluate(float dt) {
    if (states.empty())
        return;
    if (current_ < 0 || current_ >= static_cast<int>(states.size()))
        current_ = 0;
    const AnimClip& clip = states[static_cast<size_t>(current_)].clip;
    // Judged before dt is added: with length 1 and steps of 0.4, time reaches 1.2 on the third
    // call and the clip counts as done on the fourth. A looping clip is never done.
    bool clipDone = !clip.loop && stateTime_ >= clip.length;
    for (const AnimTransition& t : transitions) {
        // Without the first test, a transition from any state would restart its own target every
        // frame while its conditions hold.
        if (t.to == current_ || (t.from != -1 && t.from != current_))
            continue;
        if (t.to < 0 || t.to >= static_cast<int>(states.size()))
            continue; // a transition to nowhere
        if (t.afterClipEnd && !clipDone)
            continue;
        // An empty condition list passes.
        bool ok = std::all_of(t.conditions.begin(), t.conditions.end(),
                              [&](const AnimCondition& c) { return getBool(c.parameter) == c.value; });
        if (!ok)
            continue;
        // The first match in list order wins. The new state still receives this frame's dt, so its
        // first sample is at dt, not 0.
        current_ = t.to;
        stateTime_ = 0;
        break;
    }
    stateTime_ += dt;
    sample();
}

namespace {
// Needs keys sorted by time, and holds the end values outside their range. With keys at 0 and 2
// and t 0.5, u is 0.25, eased to about 0.156.
Vec3 sampleKeys(const std::vector<Keyframe>& keys, float t) {
    if (keys.empty())
        return {};
    if (t <= keys.front().time)
        return keys.front().value;
    if (t >= keys.back().time)
        return keys.back().value;
    for (size_t i = 1; i < keys.size(); ++i) {
        if (t > keys[i].time)
            continue;
        const Keyframe& a = keys[i - 1];
        const Keyframe& b = keys[i];
        float span = b.time - a.time;
        float u = span > 0 ? (t - a.time) / span : 1;
        // Ease in and out, so screens and the camera do not start or stop abruptly.
        u = u * u * (3 - 2 * u);
        return lerp(a.value, b.value, u);
    }
    return keys.back().value;
}
} // namespace

// Callers make sure there is a state and that current_ is in range.
void Animator::sample() {
    const AnimClip& clip = states[static_cast<size_t>(current_)].clip;
    float t = stateTime_;
    // A zero length would make fmod return NaN.
    if (clip.loop && clip.length > 0)
        t = std::fmod(t, clip.length);
    for (const AnimTrack& track : clip.tracks) {
        if (!track.target || track.target->destroyed() || track.keys.empty())
            continue;
        Vec3 v = sampleKeys(track.keys, t);
        Transform& tr = track.target->transform();
        switch (track.property) {
        case AnimProperty::LocalPosition:
            tr.setLocalPosition(v);
            break;
        case AnimProperty::LocalEuler:
            tr.setLocalEulerAngles(v);
            break;
        case AnimProperty::LocalScale:
            tr.setLocalScale(v);
            break;
        case AnimProperty::WidgetOffset:
            if (auto* w = track.target->getComponent<Widget>())
                w->rect.offset = {v.x, v.y};
            break;
        case AnimProperty::WidgetAlpha:
            if (auto* w = track.target->getComponent<Widget>())
                w->alpha = v.x;
            break;
        }
    }
}

// Animators run in the order they were enabled, so when two drive the same property the later
// one's value stands.
void animateScene(Scene& scene, float dt) {
    for (size_t i = 0; i < scene.animators.size(); ++i)
        scene.animators[i]->evaluate(dt);
}

} // namespace tessaro
