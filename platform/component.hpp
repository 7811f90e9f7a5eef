#pragma once
// Components: the game's behaviour, attached to scene objects. The frame loop calls, in this order:
//   load (awake) when the object first becomes active; start before the component's first fixed or frame
//   step; fixed steps; contact and trigger callbacks after each physics step; the frame step; timed
//   sequences; animation; the user-interface pass (gui); end-of-frame sequences; removals.
// Within each phase components are visited in scene order: object creation order, then attach order.
#include <cstdint>
#include <memory>
#include <type_traits>
#include <unordered_map>

#include "platform/sequence.hpp"

namespace tessaro {

class GameObject;
class Transform;
class Scene;
class Runtime;
class Collider;
struct Collision;

// Maps template objects and components to their copies while a tree is copied.
class ReferenceMap {
  public:
    explicit ReferenceMap(const std::unordered_map<const void*, void*>& map) : map_(map) {}
    template <class T> void remap(T*& ref) const {
        if (!ref)
            return;
        auto it = map_.find(static_cast<const void*>(ref));
        if (it != map_.end())
            ref = static_cast<T*>(it->second);
    }

  private:
    const std::unordered_map<const void*, void*>& map_;
};

class Component {
  public:
    Component() = default;
    Component(const Component& other) : enabled_(other.enabled_) {}
    Component& operator=(const Component&) = delete;
    virtual ~Component() = default;

    GameObject& gameObject() const { return *owner_; }
    Transform& transform() const;
    Scene& scene() const;
    Runtime& runtime() const;

    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    bool isActiveAndEnabled() const;

    SequenceId startSequence(Sequence seq);
    void stopSequence(SequenceId id);
    void stopAllSequences();

    virtual void awake() {}
    virtual void onEnable() {}
    virtual void onDisable() {}
    virtual void start() {}
    virtual void fixedUpdate() {}
    virtual void update() {}
    virtual void onGui() {}
    virtual void onCollisionEnter(const Collision&) {}
    virtual void onTriggerEnter(Collider&) {}
    virtual void onTriggerStay(Collider&) {}
    virtual void onTriggerExit(Collider&) {}
    virtual void onApplicationPause(bool) {}
    virtual void onDestroy() {}

    // Copying (for Scene::instantiate). Use ComponentOf<T> to get clone() for free; override
    // remapReferences() when the component points at objects or components that may be inside the copy.
    virtual std::unique_ptr<Component> clone() const = 0;
    virtual void remapReferences(const ReferenceMap&) {}

  protected:
    // Which per-step calls this component has: the frame loop visits only those (see ComponentOf).
    enum Phase : uint8_t { kFixed = 1, kFrame = 2, kGui = 4, kAllPhases = 7 }; // as componentPhases()
    uint8_t phases_ = kAllPhases;

  private:
    friend class GameObject;
    friend class Scene;
    GameObject* owner_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool live_ = false; // currently enabled and active in hierarchy (onEnable has run)
    bool removed_ = false;
};

// The per-step calls T has. A member pointer names the class that declares the function: if that is
// still Component, T has no step of its own and the frame loop can skip it.
template <class T> constexpr uint8_t componentPhases() {
    uint8_t p = 0;
    if (!std::is_same_v<decltype(&T::fixedUpdate), void (Component::*)()>)
        p |= 1;
    if (!std::is_same_v<decltype(&T::update), void (Component::*)()>)
        p |= 2;
    if (!std::is_same_v<decltype(&T::onGui), void (Component::*)()>)
        p |= 4;
    return p;
}

template <class T> class ComponentOf : public Component {
  public:
    ComponentOf() { phases_ = componentPhases<T>(); }
    ComponentOf(const ComponentOf& o) : Component(o) { phases_ = componentPhases<T>(); }
    std::unique_ptr<Component> clone() const override {
        return std::make_unique<T>(static_cast<const T&>(*this));
    }
};

} // namespace tessaro
