#pragma once
// Components: the game's behaviour, attached to scene objects. The frame loop calls, in this order:
//   load (awake) when the object first becomes active; start before the component's first fixed or frame
//   step; fixed steps; contact and trigger callbacks after each physics step; the frame step; timed
//   sequences; animation; the user-interface pass (gui); end-of-frame sequences; removals.
// Within each phase components are visited in the order they joined the scene: attach order (a copy's
// components join together, in the copied tree's order).
#include <cstdint>
#include <memory>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/runtime/sequence.hpp"

namespace tessaro {

class GameObject;
class Transform;
class Scene;
class Runtime;
class Collider;
class Component;
class Material;
struct Collision;

// A component's references: the scene objects, transforms, components and shared materials it points at,
// declared once in its `references` member, a line a field:
//     void GestionAnimation::references(References& r) {
//         r(TESSARO_REF(animatorHUDPrincipale));
//         r(TESSARO_REF(Skin), Need::Optional); // no attention animation: the entry never calls for it
//     }
// The scene derives from that one declaration the copy of a template (references into the copied tree
// move to the copy), the check at load (a required reference content left null is reported) and the
// removal of an object (every reference into the object, its transform or its components, wherever it
// is held, reads null from the end of the frame that removes it: none is left pointing at freed memory).
enum class Need : uint8_t {
    Required, // the component cannot do its work without it: reported at load when null
    Optional, // null is a valid setting
};

// The field as written, and its name as a text, for a references declaration.
#define TESSARO_REF(field) field, #field

class References {
  public:
    // What a reference points at.
    enum class Kind : uint8_t { Object, Transform, Material, Component };
    struct Field {
        std::string_view name;
        Need need;
        int64_t index; // position in a list, -1 for a single field
        Kind kind;
        // For a component reference: the given component as the field's type (its Component part's
        // address), or null when it is of another type. Lets a tool look a target up on an object.
        void* (*asFieldType)(Component*);
    };

    template <class T> void operator()(T*& ref, std::string_view name, Need need = Need::Required) {
        visitOne(ref, name, need, -1);
    }
    template <class T>
    void operator()(std::vector<T*>& refs, std::string_view name, Need need = Need::Required) {
        for (size_t i = 0; i < refs.size(); ++i)
            visitOne(refs[i], name, need, static_cast<int64_t>(i));
    }
    // A reference held inside each element of a list (a pool's items, an animator's tracks).
    template <class T> void entry(T*& ref, std::string_view name, size_t index, Need need = Need::Required) {
        visitOne(ref, name, need, static_cast<int64_t>(index));
    }

  protected:
    ~References() = default;
    // Sees one reference (null when unset) as the address the scene knows it by: components by their
    // Component part. Returns what it must point at from now on (the same address keeps it).
    virtual void* visit(void* target, const Field& field) = 0;

  private:
    template <class T> void visitOne(T*& ref, std::string_view name, Need need, int64_t index) {
        void* before = address(ref);
        void* after = visit(before, {name, need, index, kindOf<T>(), &asType<T>});
        if (after != before)
            ref = fromAddress<T>(after);
    }
    template <class T> static constexpr Kind kindOf() {
        if constexpr (std::is_same_v<T, GameObject>)
            return Kind::Object;
        else if constexpr (std::is_same_v<T, Transform>)
            return Kind::Transform;
        else if constexpr (std::is_same_v<T, Material>)
            return Kind::Material;
        else
            return Kind::Component;
    }
    // Objects, transforms and shared materials go by their own address; anything else must be a component.
    template <class T> static void* address(T* p) {
        if constexpr (kindOf<T>() != Kind::Component)
            return p;
        else
            return static_cast<Component*>(p);
    }
    template <class T> static T* fromAddress(void* p) {
        if constexpr (kindOf<T>() != Kind::Component)
            return static_cast<T*>(p);
        else
            return static_cast<T*>(static_cast<Component*>(p));
    }
    template <class T> static void* asType(Component* c) {
        if constexpr (kindOf<T>() != Kind::Component)
            return nullptr;
        else
            return address(dynamic_cast<T*>(c));
    }
};

// What the window draws a component as. The scene keeps the drawn kinds in lists of their own, so a
// frame's drawing walks those instead of testing every component. A drawn class says which it is with
// `static constexpr DrawKind kDrawKind`; ComponentOf and WidgetOf read it.
enum class DrawKind : uint8_t { None, Mesh, Text3d, Particles, Camera, Canvas, Widget };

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
    DrawKind drawKind() const { return drawKind_; }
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

    // Copying (for Scene::instantiate). Use ComponentOf<T> to get clone() for free.
    virtual std::unique_ptr<Component> clone() const = 0;
    // Every object, transform, component or material the component points at (see References).
    virtual void references(References&) {}

  protected:
    // Which per-step calls this component has: the frame loop visits only those (see ComponentOf).
    enum Phase : uint8_t { kFixed = 1, kFrame = 2, kGui = 4, kAllPhases = 7 }; // as componentPhases()
    uint8_t phases_ = kAllPhases;
    DrawKind drawKind_ = DrawKind::None;
    // Whether the class declares references: a removal walks only the components that do.
    bool declaresReferences_ = true;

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

// Whether T (or a class between it and Component) has a references declaration of its own.
template <class T> constexpr bool componentDeclaresReferences() {
    return !std::is_same_v<decltype(&T::references), void (Component::*)(References&)>;
}

template <class T> constexpr DrawKind componentDrawKind() {
    if constexpr (requires { T::kDrawKind; })
        return T::kDrawKind;
    else
        return DrawKind::None;
}

// A member that a copy of its component does not take over (a handle to an outside service, a state of
// its own): the copy starts with it default-made, so the component's own copy stays the default one.
template <class T> class NotCopied : public T {
  public:
    using T::T;
    using T::operator=;
    NotCopied() = default;
    NotCopied(const NotCopied&) : T() {}
    NotCopied& operator=(const NotCopied&) { return *this; }
};

// Base is Component, or an abstract component that declares all a lower subsystem calls in T, so that
// it reaches T without including it (the run's SkinShopLink, which the skin shop implements).
template <class T, class Base = Component> class ComponentOf : public Base {
    static_assert(std::is_base_of_v<Component, Base>);

  public:
    ComponentOf() {
        this->phases_ = componentPhases<T>();
        this->drawKind_ = componentDrawKind<T>();
        this->declaresReferences_ = componentDeclaresReferences<T>();
    }
    ComponentOf(const ComponentOf& o) : Base(o) {
        this->phases_ = componentPhases<T>();
        this->drawKind_ = componentDrawKind<T>();
        this->declaresReferences_ = componentDeclaresReferences<T>();
    }
    std::unique_ptr<Component> clone() const override {
        return std::make_unique<T>(static_cast<const T&>(*this));
    }
};

} // namespace tessaro
