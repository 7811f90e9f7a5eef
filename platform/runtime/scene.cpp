/*
 * Keeps the scene's tree of objects, with their poses, activity, component lifecycle, copying and
 * removal. The scene owns the objects and an object owns its components; the other lists hold raw
 * pointers, which flushDestroyed() has to purge before it frees memory. Components enter through
 * registerComponent() and are only listed until awakeAll() marks the scene loaded; from then on
 * componentActivated() decides when they wake, enable and disable. startPending() has to run
 * before a new component gets its first step. destroy() only marks objects, and the teardown
 * itself waits for flushDestroyed().
 */
#include "platform/runtime/scene.hpp"
#include "platform/headless/null_physics_world.hpp"

#include <algorithm>
#include <cstring>

#include "platform/physics.hpp"
#include "platform/render.hpp"
#include "platform/runtime/runtime.hpp"
#include "platform/ui/widgets.hpp"

namespace tessaro {

// ---------------------------------------------------------------- Transform

void Transform::touch() {
    // World poses depend on the ancestors, so the whole subtree is marked. The walk does not stop
    // at a child that is already dirty, because its version still has to rise for whoever compares
    // versions.
    ++version_;
    worldDirty_ = true;
    ++owner_.scene_.transformEpoch_;
    for (GameObject* child : owner_.children_)
        child->transform_.touch();
}

void Transform::refreshWorld() const {
    // World values are worked out on demand. touch() dirties the whole subtree and a refresh goes
    // through the parent first, so the climb can stop at the first clean ancestor.
    if (!worldDirty_)
        return;
    if (const GameObject* p = owner_.parent_) {
        const Transform& pt = p->transform_;
        pt.refreshWorld();
        // The local position is scaled, rotated, then moved: under an unrotated parent at (10,0,0)
        // with scale 2, a local (1,0,0) lands at (12,0,0).
        worldPosition_ = pt.worldPosition_ + pt.worldRotation_.rotate(scaled(pt.worldScale_, localPosition_));
        worldRotation_ = pt.worldRotation_ * localRotation_;
        // Scale is multiplied per axis, so the skew that a rotated child would get from an
        // unevenly scaled parent is not represented.
        worldScale_ = scaled(pt.worldScale_, localScale_);
    } else {
        worldPosition_ = localPosition_;
        worldRotation_ = localRotation_;
        worldScale_ = localScale_;
    }
    worldDirty_ = false;
}

namespace {
// Bitwise: writing back the very same value is no change; -0 over +0 or a NaN still is one.
template <class T> bool sameBits(const T& a, const T& b) {
    // T must have no padding bytes, or equal values could compare as different.
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}
} // namespace

// A pose written unchanged leaves the version alone: physics then has nothing to sync for it.
void Transform::setLocalPosition(Vec3 p) {
    if (sameBits(p, localPosition_))
        return;
    localPosition_ = p;
    touch();
}
void Transform::setLocalRotation(Quat q) {
    if (sameBits(q, localRotation_))
        return;
    localRotation_ = q;
    touch();
}
void Transform::setLocalScale(Vec3 s) {
    if (sameBits(s, localScale_))
        return;
    localScale_ = s;
    touch();
}

Vec3 Transform::position() const {
    refreshWorld();
    return worldPosition_;
}

Vec3 Transform::transformPoint(Vec3 local) const {
    refreshWorld();
    // Same order as for a child's position in refreshWorld(), so a child placed at this local
    // point would have the same world position.
    return worldPosition_ + worldRotation_.rotate(scaled(worldScale_, local));
}

Quat Transform::rotation() const {
    refreshWorld();
    return worldRotation_;
}

Vec3 Transform::lossyScale() const {
    refreshWorld();
    return worldScale_;
}

void Transform::setPosition(Vec3 world) {
    const GameObject* p = owner_.parent_;
    if (!p) {
        setLocalPosition(world);
        return;
    }
    const Transform& pt = p->transform_;
    Vec3 s = pt.lossyScale();
    // Undoes the parent's pose backwards: translation, rotation, then scale. Under an unrotated
    // parent at (10,0,0) with scale 2, a world position of (12,0,0) becomes a local (1,0,0).
    Vec3 local = pt.rotation().inverse().rotate(world - pt.position());
    // An axis the parent scales to zero cannot be undone; its local coordinate becomes 0 instead
    // of a division by zero.
    setLocalPosition(
        {s.x != 0 ? local.x / s.x : 0, s.y != 0 ? local.y / s.y : 0, s.z != 0 ? local.z / s.z : 0});
}

void Transform::setRotation(Quat world) {
    const GameObject* p = owner_.parent_;
    // The world rotation is the parent's times the local one, so the parent's inverse goes on the
    // left.
    setLocalRotation(p ? p->transform_.rotation().inverse() * world : world);
}

void Transform::lookAt(Vec3 target) {
    Vec3 dir = target - position();
    // A target at the object's own position gives no direction, and the rotation stays as it was.
    if (dir.length() > 0)
        setRotation(Quat::lookRotation(dir));
}

// ---------------------------------------------------------------- GameObject

GameObject::GameObject(Scene& scene, std::string name, ObjectId id)
    : scene_(scene), name_(std::move(name)), id_(id) {}
GameObject::~GameObject() = default;

void GameObject::attach(std::unique_ptr<Component> c) {
    // The owner is set and the component stored before registering, because in a loaded scene
    // registerComponent() may run awake() and onEnable() at once, and these can already ask for
    // the object.
    c->owner_ = this;
    Component* raw = c.get();
    components_.push_back(std::move(c));
    scene_.registerComponent(raw);
}

void GameObject::setActive(bool active) {
    if (activeSelf_ == active)
        return;
    activeSelf_ = active;
    // Under an inactive parent only the object's own switch changes; its effect shows once the
    // parent becomes active.
    refreshActive(parent_ ? parent_->activeInHierarchy_ : true);
}

void GameObject::refreshActive(bool parentActive) {
    bool now = parentActive && activeSelf_;
    // Children depend only on this result, so an unchanged one ends the walk. A child switched off
    // by itself stays off when its parent comes back, while one switched on follows the parent.
    if (now == activeInHierarchy_)
        return;
    // Written before the components are told, since componentActivated() reads it to tell an
    // inactive object from a disabled component.
    activeInHierarchy_ = now;
    for (auto& c : components_)
        scene_.componentActivated(*c, now && c->enabled_);
    for (GameObject* child : children_)
        child->refreshActive(now);
}

void GameObject::setParent(GameObject* parent, bool keepWorld) {
    if (parent == parent_ || parent == this)
        return;
    for (const GameObject* p = parent; p; p = p->parent_)
        if (p == this)
            return; // under its own descendant: a cycle, refused
    if (parent && parent->destroyPending_)
        scene_.destroy(*this); // goes with its new parent
    // Read before parent_ changes, because the world pose is computed through the old parent.
    Vec3 worldPos = transform_.position();
    Quat worldRot = transform_.rotation();
    if (parent_)
        std::erase(parent_->children_, this);
    parent_ = parent;
    if (parent_)
        parent_->children_.push_back(this);
    // Only position and rotation are kept. The local scale stays, so the world scale follows the
    // new parent.
    if (keepWorld) {
        transform_.setPosition(worldPos);
        transform_.setRotation(worldRot);
    }
    transform_.touch(); // a new parent is a new world pose, even where the local one stays
    refreshActive(parent_ ? parent_->activeInHierarchy_ : true);
}

GameObject* GameObject::findChild(std::string_view name) const {
    // Looks at direct children only, inactive ones included; among equal names the first in child
    // order wins.
    for (GameObject* child : children_)
        if (child->name_ == name)
            return child;
    return nullptr;
}

// ---------------------------------------------------------------- Component

Transform& Component::transform() const {
    // A component has no owner until it is attached, so these three accessors cannot be used from
    // its constructor.
    return owner_->transform();
}
Scene& Component::scene() const {
    return owner_->scene();
}
Runtime& Component::runtime() const {
    return owner_->scene().runtime();
}

void Component::setEnabled(bool enabled) {
    if (enabled_ == enabled)
        return;
    enabled_ = enabled;
    // Before the component is attached only the flag is stored; registerComponent() acts on it
    // later.
    if (owner_)
        owner_->scene().componentActivated(*this, enabled && owner_->activeInHierarchy());
}

bool Component::isActiveAndEnabled() const {
    return live_;
}

SequenceId Component::startSequence(Sequence seq) {
    // An inactive object cannot run sequences (the sequence is dropped unstarted).
    if (!owner_ || !owner_->activeInHierarchy() || removed_)
        return 0;
    return scene().sequences().start(this, std::move(seq));
}

void Component::stopSequence(SequenceId id) {
    scene().sequences().stop(id);
}
void Component::stopAllSequences() {
    scene().sequences().stopAll(this);
}

// ---------------------------------------------------------------- Scene

namespace {
// Moves the references that point into a copied tree to the copy; the others stay.
class CopyReferences : public References {
  public:
    // Keys are addresses in the template and values those of the copy. The map is held by
    // reference and has to outlive this visitor.
    explicit CopyReferences(const std::unordered_map<const void*, void*>& map) : map_(map) {}

  private:
    void* visit(void* target, const Field&) override {
        if (!target)
            return target;
        // A component is found by the address of its Component base, as copyTree() enters it.
        // Targets outside the copied tree, materials among them, are not in the map and stay
        // shared with the template.
        auto it = map_.find(target);
        return it == map_.end() ? target : it->second;
    }
    const std::unordered_map<const void*, void*>& map_;
};
} // namespace

Scene::Scene(Runtime& runtime, std::string name, std::unique_ptr<PhysicsWorld> physics)
    : runtime_(runtime), name_(std::move(name)), physics_(std::move(physics)),
      sequences_(runtime.time(), &runtime.log()) {
    if (!physics_)
        physics_ = std::make_unique<NullPhysicsWorld>();
    // These sizes only spare reallocations while the scene fills; they are not limits.
    objects_.reserve(1024);
    componentList_.reserve(1024);
    fixedList_.reserve(256);
    frameList_.reserve(256);
    guiList_.reserve(64);
    drawables_.meshes.reserve(1024);
    drawables_.widgets.reserve(256);
    referrers_.reserve(512);
    pendingStart_.reserve(256);
    pendingDestroy_.reserve(64);
    destroyWalk_.reserve(64);
    doomed_.reserve(64);
}

Scene::~Scene() {
    // Components see the scene go: disable then destroy, in scene order, before any memory goes. Nothing
    // loads any more, and the list is walked by index: a teardown step may still create objects.
    loaded_ = false;
    for (size_t i = 0; i < componentList_.size(); ++i) {
        Component* c = componentList_[i];
        if (c->removed_)
            continue;
        // live_ is cleared before onDisable(), so the component already reads as inactive inside
        // it. onDestroy() below runs even for a component that never woke.
        if (c->live_) {
            c->live_ = false;
            c->onDisable();
        }
        c->onDestroy();
        c->removed_ = true;
    }
    // Done after the teardown steps, because a component can still start a sequence from its own
    // onDestroy().
    for (Component* c : componentList_)
        sequences_.stopAll(c);
    // The raw pointers are dropped before objects_ frees what they point to.
    componentList_.clear();
    referrers_.clear();
    fixedList_.clear();
    frameList_.clear();
    guiList_.clear();
    drawables_ = {};
    objects_.clear();
}

GameObject& Scene::create(std::string name, GameObject* parent) {
    ObjectId id = nextId_++;
    // Objects are held by pointer, so a reference returned here stays valid when the list grows.
    // Ids count up and are not given out again after a removal.
    objects_.push_back(std::make_unique<GameObject>(*this, std::move(name), id));
    GameObject& o = *objects_.back();
    byId_.emplace(id, &o);
    if (parent) {
        o.parent_ = parent;
        parent->children_.push_back(&o);
        o.activeInHierarchy_ = parent->activeInHierarchy_;
        if (parent->destroyPending_)
            destroy(o); // a child of an object on its way out goes with it
    }
    return o;
}

GameObject& Scene::copyTree(const GameObject& src, GameObject* parent,
                            std::unordered_map<const void*, void*>& map) {
    GameObject& o = create(src.name_, parent);
    // Objects, transforms and components are all entered here, since a reference may point to any
    // of the three.
    map[&src] = &o;
    map[&src.transform_] = &o.transform_;
    o.tag_ = src.tag_;
    o.activeSelf_ = src.activeSelf_;
    // Worked out afresh instead of copied: a template that is inactive only because of its parent
    // gives an active copy elsewhere.
    o.activeInHierarchy_ = src.activeSelf_ && (parent ? parent->activeInHierarchy_ : true);
    o.transform_.localPosition_ = src.transform_.localPosition_;
    o.transform_.localRotation_ = src.transform_.localRotation_;
    o.transform_.localScale_ = src.transform_.localScale_;
    // Stored without attach(), which would register the clone and could wake it while its
    // references still point into the template.
    for (auto& c : src.components_) {
        auto copy = c->clone();
        copy->owner_ = &o;
        map[c.get()] = copy.get();
        o.components_.push_back(std::move(copy));
    }
    for (GameObject* child : src.children_)
        copyTree(*child, &o, map);
    return o;
}

GameObject& Scene::instantiate(const GameObject& tmpl, GameObject* parent, bool active) {
    std::unordered_map<const void*, void*> map;
    GameObject& root = copyTree(tmpl, parent, map);
    // Only the root gets the suffix; names below it stay the same, so findChild() works alike on
    // template and copy.
    root.name_ = tmpl.name_ + std::string(kCopySuffix);
    if (!active) {
        // Nothing is registered yet: flags only, no lifecycle calls.
        root.activeSelf_ = false;
        std::vector<GameObject*> stack{&root};
        while (!stack.empty()) {
            GameObject* o = stack.back();
            stack.pop_back();
            o->activeInHierarchy_ = false;
            for (GameObject* child : o->children_)
                stack.push_back(child);
        }
    }
    // Without a parent the copy takes the template's world pose; with one it keeps the local pose.
    // A template at local (1,0,0) under a plain parent at (10,0,0) is copied to (11,0,0), or to
    // (1,0,0) relative to the new parent.
    if (!parent) {
        root.transform_.localPosition_ = tmpl.transform_.position();
        root.transform_.localRotation_ = tmpl.transform_.rotation();
        root.transform_.localScale_ = tmpl.transform_.lossyScale();
    }
    root.transform_.touch(); // the pose fields were written directly
    CopyReferences refs(map);
    // Register and run the lifecycle only once every reference points into the copy.
    std::vector<GameObject*> stack{&root};
    // Collected first and registered afterwards, because registering can run component code that
    // changes the tree being walked.
    std::vector<Component*> added;
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        for (auto& c : o->components_) {
            c->references(refs);
            added.push_back(c.get());
        }
        // Pushed in reverse so that the first child is popped first: a parent comes before its
        // children, and siblings keep their order.
        for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it)
            stack.push_back(*it);
    }
    for (Component* c : added)
        registerComponent(c);
    return root;
}

void Scene::registerComponent(Component* c) {
    componentList_.push_back(c);
    if (c->declaresReferences_)
        referrers_.push_back(c);
    // The casts are unchecked, so drawKind() has to match the component's real class. Kind, phases
    // and the references flag are read once here; a later change does not move the component to
    // another list.
    switch (c->drawKind()) {
    case DrawKind::None:
        break;
    case DrawKind::Mesh:
        drawables_.meshes.push_back(static_cast<MeshRenderer*>(c));
        break;
    case DrawKind::Text3d:
        drawables_.texts.push_back(static_cast<TextMesh*>(c));
        break;
    case DrawKind::Particles:
        drawables_.particles.push_back(static_cast<ParticleSystem*>(c));
        break;
    case DrawKind::Camera:
        drawables_.cameras.push_back(static_cast<Camera*>(c));
        break;
    case DrawKind::Canvas:
        drawables_.canvases.push_back(static_cast<Canvas*>(c));
        break;
    case DrawKind::Widget:
        drawables_.widgets.push_back(static_cast<Widget*>(c));
        break;
    }
    if (c->phases_ & Component::kFixed)
        fixedList_.push_back(c);
    if (c->phases_ & Component::kFrame)
        frameList_.push_back(c);
    if (c->phases_ & Component::kGui)
        guiList_.push_back(c);
    // Before loading, a component is only listed and awakeAll() picks it up. On an inactive object
    // it waits until refreshActive() reports the object active.
    if (loaded_ && c->owner_->activeInHierarchy_)
        componentActivated(*c, c->enabled_);
}

void Scene::componentActivated(Component& c, bool live) {
    if (!loaded_ || c.removed_)
        return;
    if (live && !c.live_) {
        if (!c.awoken_) {
            // Set before the call, so that switching the component from inside awake() cannot run
            // awake() again.
            c.awoken_ = true;
            c.awake();
        }
        c.live_ = true;
        c.onEnable();
        // A component switched off and on before it started is listed twice; started_ keeps the
        // second entry from starting it again.
        if (!c.started_)
            pendingStart_.push_back(&c);
    } else if (!live) {
        if (c.owner_->activeInHierarchy_ && !c.awoken_) {
            // Object active, component disabled: it still loads.
            c.awoken_ = true;
            c.awake();
        }
        if (c.live_) {
            // Cleared first, so disabling the component again from inside onDisable() does not
            // call it a second time.
            c.live_ = false;
            c.onDisable();
        }
        // Disabling only the component leaves its sequences running.
        if (!c.owner_->activeInHierarchy_)
            sequences_.stopAll(&c);
    }
}

void Scene::awakeAll() {
    // Set first, because componentActivated() does nothing before it. A component added during the
    // walk is activated on registering, and meeting it again below changes nothing.
    loaded_ = true;
    // Loading may create objects (pools): the list grows while it is walked.
    for (size_t i = 0; i < componentList_.size(); ++i) {
        Component* c = componentList_[i];
        if (c->owner_->activeInHierarchy_)
            componentActivated(*c, c->enabled_);
    }
    // Counted after the wake-ups, so colliders of objects created there are included.
    size_t colliders = 0;
    for (const Component* c : componentList_)
        colliders += dynamic_cast<const Collider*>(c) != nullptr;
    physics_->reserveColliders(colliders);
}

void Scene::startPending() {
    // Walked by index because start() may create components; these are appended and start in this
    // same call.
    for (size_t i = 0; i < pendingStart_.size(); ++i) {
        Component* c = pendingStart_[i];
        // One that was switched off before starting is dropped here; componentActivated() lists it
        // again when it comes back.
        if (c->removed_ || !c->live_ || c->started_)
            continue;
        c->started_ = true;
        c->start();
    }
    pendingStart_.clear();
}

// By index over the components present when the step begins: one made during the step lands past `n`
// (its first step is the next frame's) and may move the list's storage.
template <class Step> void Scene::runStep(const std::vector<Component*>& list, Step step) {
    size_t n = list.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = list[i];
        // Tested at its turn, so a component disabled by an earlier one in the same step is
        // skipped. An object marked by destroy() still gets its steps until the flush.
        if (c->live_ && c->started_ && !c->removed_)
            step(*c);
    }
}

void Scene::fixedUpdateAll() {
    runStep(fixedList_, [](Component& c) { c.fixedUpdate(); });
}

void Scene::updateAll() {
    runStep(frameList_, [](Component& c) { c.update(); });
}

void Scene::guiAll() {
    runStep(guiList_, [](Component& c) { c.onGui(); });
}

void Scene::applicationPause(bool paused) {
    size_t n = componentList_.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = componentList_[i];
        // Components that are live but not started yet are told too, unlike in runStep().
        if (c->live_ && !c->removed_)
            c->onApplicationPause(paused);
    }
}

void Scene::destroy(GameObject& object) {
    if (object.destroyPending_)
        return;
    destroyWalk_.clear();
    destroyWalk_.push_back(&object);
    while (!destroyWalk_.empty()) {
        GameObject* o = destroyWalk_.back();
        destroyWalk_.pop_back();
        // The whole subtree is marked at once, so the find functions and get() skip it from now
        // on, although its components are torn down only at the flush.
        o->destroyPending_ = true;
        for (GameObject* child : o->children_)
            destroyWalk_.push_back(child);
    }
    pendingDestroy_.push_back(&object);
}

void Scene::destroyNow(GameObject& o) {
    for (auto& c : o.components_) {
        if (c->removed_)
            continue;
        if (c->live_) {
            c->live_ = false;
            c->onDisable();
        }
        c->onDestroy();
        // After onDestroy(), which may still have started one. The memory stays for now, as other
        // teardown steps may refer to this object.
        sequences_.stopAll(c.get());
        c->removed_ = true;
    }
    byId_.erase(o.id_);
}

void Scene::flushDestroyed() {
    if (pendingDestroy_.empty())
        return;
    // Emptied before any teardown step runs, so requests made by those steps remain for the next
    // flush. The list only tells that there is work; the marks on the objects decide what goes.
    pendingDestroy_.clear();
    // Every object marked for removal goes, wherever it sits now (it may have been moved to another
    // parent, or created under a doomed one, after the removal was asked for). The set is fixed first:
    // removals asked for by a teardown step go at the end of the next frame.
    doomed_.clear();
    for (auto& o : objects_)
        if (o->destroyPending_) {
            // gone_ means removed by this flush. An object marked during the teardown has
            // destroyPending_ but not gone_, and survives until the next one.
            o->gone_ = true;
            doomed_.push_back(o.get());
        }
    for (GameObject* o : doomed_) {
        // Only a surviving parent needs its child list corrected; one that goes too takes its list
        // with it.
        if (o->parent_ && !o->parent_->gone_)
            std::erase(o->parent_->children_, o);
        destroyNow(*o);
    }
    doomed_.clear();
    for (auto& o : objects_)
        if (!o->gone_ && o->parent_ && o->parent_->gone_)
            o->parent_ = nullptr; // made during teardown
    clearReferencesIntoRemoved();
    // From here to the last widget list, pointers are dropped while removed_ can still be read
    // from the components. objects_ comes last because erasing there frees them.
    std::erase_if(pendingStart_, [](Component* c) { return c->removed_; });
    auto removed = [](Component* c) { return c->removed_; };
    std::erase_if(componentList_, removed);
    std::erase_if(referrers_, removed);
    std::erase_if(fixedList_, removed);
    std::erase_if(frameList_, removed);
    std::erase_if(guiList_, removed);
    std::erase_if(drawables_.meshes, removed);
    std::erase_if(drawables_.texts, removed);
    std::erase_if(drawables_.particles, removed);
    std::erase_if(drawables_.cameras, removed);
    std::erase_if(drawables_.canvases, removed);
    std::erase_if(drawables_.widgets, removed);
    std::erase_if(objects_, [](const std::unique_ptr<GameObject>& o) { return o->gone_; });
}

GameObject* Scene::find(std::string_view name) const {
    // A linear search in creation order, so the oldest active object of that name wins.
    for (auto& o : objects_)
        if (o->activeInHierarchy_ && !o->destroyPending_ && o->name_ == name)
            return o.get();
    return nullptr;
}

GameObject* Scene::findAny(std::string_view name) const {
    // Unlike find(), this also returns inactive objects.
    for (auto& o : objects_)
        if (!o->destroyPending_ && o->name_ == name)
            return o.get();
    return nullptr;
}

GameObject* Scene::findWithTag(std::string_view tag) const {
    for (auto& o : objects_)
        if (o->activeInHierarchy_ && !o->destroyPending_ && o->tag_ == tag)
            return o.get();
    return nullptr;
}

std::vector<GameObject*> Scene::findAllWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    for (auto& o : objects_)
        if (o->activeInHierarchy_ && !o->destroyPending_ && o->tag_ == tag)
            out.push_back(o.get());
    return out;
}

GameObject* Scene::get(ObjectId id) const {
    auto it = byId_.find(id);
    // Null for an id that is unknown, removed or marked for removal; an inactive object is still
    // returned. Code that keeps an id across frames can thus learn that its object is gone.
    return it == byId_.end() || it->second->destroyPending_ ? nullptr : it->second;
}

Material& Scene::material(std::string_view name) {
    if (Material* m = findMaterial(name))
        return *m;
    // Made on first request, so equal names share one material. Held by pointer, its address stays
    // the same as the list grows.
    materials_.push_back(std::make_unique<Material>(std::string(name)));
    return *materials_.back();
}

Material* Scene::findMaterial(std::string_view name) const {
    for (auto& m : materials_)
        if (m->name() == name)
            return m.get();
    return nullptr;
}

} // namespace tessaro
