#pragma once
// The scene: objects with a name, a tag, an active flag, a parent, children, a transform and components.
// Scene content owns every object; removing one takes effect at the end of the frame.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/runtime/component.hpp"
#include "platform/runtime/sequence.hpp"
#include "platform/util/math.hpp"

namespace tessaro {

class Runtime;
class Scene;
class PhysicsWorld;
class Material;
class MeshRenderer;
class TextMesh;
class ParticleSystem;
class Camera;
class Canvas;
class Widget;

// The drawn components of a scene by kind, each list in scene order, enabled or not (see DrawKind).
struct Drawables {
    std::vector<MeshRenderer*> meshes;
    std::vector<TextMesh*> texts;
    std::vector<ParticleSystem*> particles;
    std::vector<Camera*> cameras;
    std::vector<Canvas*> canvases;
    std::vector<Widget*> widgets;
};
class Log;

using ObjectId = uint64_t;

class Transform {
  public:
    GameObject& gameObject() const { return owner_; }
    Vec3 localPosition() const { return localPosition_; }
    Quat localRotation() const { return localRotation_; }
    Vec3 localScale() const { return localScale_; }
    void setLocalPosition(Vec3 p);
    void setLocalRotation(Quat q);
    void setLocalEulerAngles(Vec3 degrees) { setLocalRotation(Quat::euler(degrees)); }
    void setLocalScale(Vec3 s);

    Vec3 position() const;
    Quat rotation() const;
    Vec3 lossyScale() const;
    void setPosition(Vec3 world);
    void setRotation(Quat world);
    void translate(Vec3 worldDelta) { setPosition(position() + worldDelta); }
    // Turns about the object's own axes by the given Euler angles in degrees.
    void rotateLocal(Vec3 degrees) { setLocalRotation(localRotation_ * Quat::euler(degrees)); }
    void lookAt(Vec3 worldTarget);
    Vec3 transformPoint(Vec3 local) const;
    Vec3 forward() const { return rotation().rotate({0, 0, 1}); }

    // Bumped on every change of this object or of an ancestor (a value written unchanged is none): lets
    // physics notice hand-made moves.
    uint64_t version() const { return version_; }

  private:
    friend class GameObject;
    friend class Scene;
    explicit Transform(GameObject& owner) : owner_(owner) {}
    void touch();
    void refreshWorld() const;
    GameObject& owner_;
    Vec3 localPosition_;
    Quat localRotation_;
    Vec3 localScale_{1, 1, 1};
    uint64_t version_ = 1;
    // World pose, computed on demand and kept until this object or an ancestor changes.
    mutable Vec3 worldPosition_;
    mutable Quat worldRotation_;
    mutable Vec3 worldScale_{1, 1, 1};
    mutable bool worldDirty_ = true;
};

class GameObject {
  public:
    GameObject(Scene& scene, std::string name, ObjectId id);
    ~GameObject();
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void setTag(std::string tag) { tag_ = std::move(tag); }
    ObjectId id() const { return id_; }
    Scene& scene() const { return scene_; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void setActive(bool active);
    bool destroyed() const { return destroyPending_; }

    GameObject* parent() const { return parent_; }
    const std::vector<GameObject*>& children() const { return children_; }
    // keepWorld: the object stays where it is in the world (its local transform is recomputed).
    void setParent(GameObject* parent, bool keepWorld = true);
    GameObject* findChild(std::string_view name) const;

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    template <class T, class... Args> T& addComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *c;
        attach(std::move(c));
        return ref;
    }
    template <class T> T* getComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()))
                return t;
        return nullptr;
    }
    template <class T> T* getComponentInChildren() const {
        if (auto* t = getComponent<T>())
            return t;
        for (GameObject* child : children_)
            if (auto* t = child->getComponentInChildren<T>())
                return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  private:
    friend class Scene;
    friend class Transform;
    void attach(std::unique_ptr<Component> c);
    void refreshActive(bool parentActive);

    Scene& scene_;
    std::string name_;
    std::string tag_ = "Untagged";
    ObjectId id_;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool destroyPending_ = false;
    bool gone_ = false; // torn down by the current end-of-frame removal
    GameObject* parent_ = nullptr;
    std::vector<GameObject*> children_;
    Transform transform_{*this};
    std::vector<std::unique_ptr<Component>> components_;
};

// Shows or hides an object a component may be left without (an optional reference): null does nothing.
inline void setActive(GameObject* object, bool active) {
    if (object)
        object->setActive(active);
}

class Scene {
  public:
    Scene(Runtime& runtime, std::string name, std::unique_ptr<PhysicsWorld> physics);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& name() const { return name_; }
    Runtime& runtime() const { return runtime_; }
    PhysicsWorld& physics() const { return *physics_; }
    SequenceRunner& sequences() { return sequences_; }

    GameObject& create(std::string name, GameObject* parent = nullptr);
    // A copy of the template with all its children and components; the references each component declares
    // that point inside the copied tree are moved to the copy. The copy is named after the template plus
    // kCopySuffix. active = false: the copy starts deactivated, before any of its components load (pools).
    GameObject& instantiate(const GameObject& tmpl, GameObject* parent = nullptr, bool active = true);
    static constexpr std::string_view kCopySuffix = "(Clone)";
    // Removal takes effect at the end of the frame: the object and its children go, and every declared
    // reference into them (objects, transforms, components) is set to null (see References).
    void destroy(GameObject& object);

    // First active object with that name / tag, in creation order.
    GameObject* find(std::string_view name) const;
    // First object with that name, active or not (hidden screens, templates), in creation order.
    GameObject* findAny(std::string_view name) const;
    GameObject* findWithTag(std::string_view tag) const;
    std::vector<GameObject*> findAllWithTag(std::string_view tag) const;
    // Stale-safe lookup: null once the object is gone.
    GameObject* get(ObjectId id) const;
    size_t objectCount() const { return objects_.size(); }
    const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }

    Material& material(std::string_view name);
    Material* findMaterial(std::string_view name) const;
    const std::vector<std::unique_ptr<Material>>& materials() const { return materials_; }

    // --- used by the runtime's frame loop ---
    // One warning for each required reference still null, naming the object, the component and the
    // field (see References); returns how many there were.
    int reportUnwiredReferences(Log& log);
    void awakeAll();
    void startPending();
    void fixedUpdateAll();
    void updateAll();
    void guiAll();
    void applicationPause(bool paused);
    void flushDestroyed();
    const std::vector<Component*>& componentList() const { return componentList_; }
    const Drawables& drawables() const { return drawables_; }
    // Bumped whenever any transform of the scene changes: lets a back end skip work when nothing moved.
    uint64_t transformEpoch() const { return transformEpoch_; }
    // Enabled animators, evaluated once per frame in this order.
    std::vector<class Animator*> animators;
    // Enabled screen declarations for the keyboard and the gamepad (platform/ui/ui_navigation.hpp).
    std::vector<class ScreenControls*> screens;

  private:
    friend class GameObject;
    friend class Component;
    friend class Transform;
    void registerComponent(Component* c);
    void componentActivated(Component& c, bool active);
    void destroyNow(GameObject& object);
    void clearReferencesIntoRemoved();
    // One per-step call on each started, live component of a step list.
    template <class Step> static void runStep(const std::vector<Component*>& list, Step step);
    GameObject& copyTree(const GameObject& src, GameObject* parent,
                         std::unordered_map<const void*, void*>& map);

    Runtime& runtime_;
    std::string name_;
    std::unique_ptr<PhysicsWorld> physics_;
    SequenceRunner sequences_;
    std::vector<std::unique_ptr<GameObject>> objects_;
    std::unordered_map<ObjectId, GameObject*> byId_;
    std::vector<Component*> componentList_;
    // The components with a fixed step, a frame step or a gui pass, in scene order.
    std::vector<Component*> fixedList_, frameList_, guiList_;
    Drawables drawables_;
    // The components whose class declares references, in scene order: what a removal walks.
    std::vector<Component*> referrers_;
    std::vector<Component*> pendingStart_;
    std::vector<GameObject*> pendingDestroy_;
    // Scratch lists of a removal, kept so that removing allocates nothing.
    std::vector<GameObject*> destroyWalk_, doomed_;
    std::vector<std::unique_ptr<Material>> materials_;
    ObjectId nextId_ = 1;
    uint64_t transformEpoch_ = 1;
    bool loaded_ = false;
    bool componentsRemoved_ = false;
};

} // namespace tessaro
