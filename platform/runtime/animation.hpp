#pragma once
// Animation state machines: states play clips of keyframed values; transitions fire on named boolean
// parameters. A disabled animator stands still and leaves its targets where they are.
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/component.hpp"
#include "platform/util/math.hpp"

namespace tessaro {

class Scene;

enum class AnimProperty { LocalPosition, LocalEuler, LocalScale, WidgetOffset, WidgetAlpha };

struct Keyframe {
    float time;
    Vec3 value;
};

struct AnimTrack {
    GameObject* target = nullptr;
    AnimProperty property = AnimProperty::LocalPosition;
    std::vector<Keyframe> keys; // sorted by time
};

struct AnimClip {
    float length = 0;
    bool loop = false;
    std::vector<AnimTrack> tracks;
};

struct AnimCondition {
    std::string parameter;
    bool value = true;
};

struct AnimTransition {
    int from = -1; // -1: from any state
    int to = 0;
    std::vector<AnimCondition> conditions; // all must hold
    bool afterClipEnd = false;             // only once the current clip has played through
};

struct AnimState {
    std::string name;
    AnimClip clip;
};

class Animator : public ComponentOf<Animator> {
  public:
    std::vector<AnimState> states;
    std::vector<AnimTransition> transitions;
    int defaultState = 0;

    int addState(std::string name, AnimClip clip);
    void addTransition(AnimTransition t) { transitions.push_back(std::move(t)); }
    void addParameter(std::string_view name, bool initial = false);

    void setBool(std::string_view name, bool value);
    bool getBool(std::string_view name) const;
    int currentState() const { return current_; }
    const std::string& currentStateName() const;
    float stateTime() const { return stateTime_; }

    // Advances the machine by dt and writes the sampled values to the targets.
    void evaluate(float dt);
    // Back to the default state's start, sampled there (a recycled object plays its clip again).
    void restart();

    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;
    void references(References& r) override;

  private:
    struct Parameter {
        std::string name;
        bool value;
    };
    void sample();
    std::vector<Parameter> parameters_;
    int current_ = 0;
    float stateTime_ = 0;
    bool registered_ = false;
};

// Evaluates every enabled animator of the scene (the frame loop calls it after the frame step).
void animateScene(Scene& scene, float dt);

} // namespace tessaro
