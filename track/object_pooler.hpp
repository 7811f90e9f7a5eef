#pragma once
// Pools of pre-made copies of track pieces. Copies are made when the scene loads and recycled afterwards,
// so a run never creates objects while the cube moves. A copy is free while it is inactive in the scene;
// whoever takes one marks it busy by activating it.
#include <cstdint>
#include <deque>
#include <vector>

#include "platform/runtime/component.hpp"

namespace tessaro {

class GameObject;

// One template and how many copies of it to keep.
struct ObjectPoolItem {
    GameObject* objectToPool = nullptr; // the template
    int32_t amountToPool = 0;           // copies made at load
    bool shouldExpand = true;           // a pool with no free copy grows by one

    ObjectPoolItem() = default;
    // At least two copies: the search always has a slot besides the one handed out last.
    ObjectPoolItem(GameObject* tmpl, int32_t amount, bool expand)
        : objectToPool(tmpl), amountToPool(amount < 2 ? 2 : amount), shouldExpand(expand) {}
};

class ObjectPooler : public ComponentOf<ObjectPooler> {
  public:
    using PooledList = std::vector<GameObject*>;

    inline static ObjectPooler* SharedInstance = nullptr; // the pooler that loaded last (null once gone)

    std::vector<ObjectPoolItem> itemsToPool; // the templates and their amounts (scene content)

    // Entry i: the copies of item i in creation order. A deque, so that a list never moves while
    // items are added: `pooledObjects` and anyone else may hold on to it.
    std::deque<PooledList> pooledObjectsList;
    // The list of the item built last (the same list object as pooledObjectsList.back()).
    PooledList* pooledObjects = nullptr;
    // Entry i: the slot of the copy last handed out for item i.
    std::vector<int32_t> positions;

    ObjectPooler() = default;
    // A copied pooler keeps its items and builds its own copies when it loads.
    ObjectPooler(const ObjectPooler& other) : ComponentOf(other), itemsToPool(other.itemsToPool) {}

    void awake() override;
    void onDestroy() override;
    void references(References& r) override;

    // A free copy of item `index` (still inactive: the caller activates and places it), or null.
    GameObject* GetPooledObject(int32_t index);
    PooledList* GetAllPooledObjects(int32_t index); // item `index`'s live list, null for an unknown index
    // Adds an item (amount clamped to at least 2), builds its copies now and returns its index.
    int32_t AddObject(GameObject* tmpl, int32_t amount, bool expand);

  private:
    void ObjectPoolItemToPooledObject(int32_t index); // builds item `index`'s copies
    GameObject* makeCopy(GameObject& tmpl);
    bool validIndex(int32_t index, const char* caller);
};

} // namespace tessaro
