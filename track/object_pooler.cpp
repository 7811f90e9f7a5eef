/*
 * Builds one list of inactive copies per template and hands out free ones in ring order. awake()
 * and AddObject() both go through ObjectPoolItemToPooledObject(), which adds a list and a position
 * together, so that one index serves itemsToPool, pooledObjectsList and positions.
 * GetPooledObject() searches those lists and, when no copy is free, grows the list if the item
 * allows it.
 */
#include "track/object_pooler.hpp"

#include "platform/runtime/runtime.hpp"
#include "platform/util/log.hpp"

namespace tessaro {

void ObjectPooler::awake() {
    SharedInstance = this;
    // The lists are rebuilt from itemsToPool, so they must start empty: leftover entries would
    // shift every index.
    pooledObjectsList.clear();
    pooledObjects = nullptr;
    positions.clear();
    for (size_t i = 0; i < itemsToPool.size(); ++i)
        ObjectPoolItemToPooledObject(static_cast<int32_t>(i));
}

void ObjectPooler::onDestroy() {
    // A pooler loaded later may have taken over SharedInstance; the test keeps this one's removal
    // from clearing it.
    if (SharedInstance == this)
        SharedInstance = nullptr;
}

void ObjectPooler::references(References& r) {
    for (size_t i = 0; i < itemsToPool.size(); ++i)
        r.entry(itemsToPool[i].objectToPool, "itemsToPool.objectToPool", i);
}

GameObject* ObjectPooler::makeCopy(GameObject& tmpl) {
    // Created deactivated: the copy's components load only when the spawner first activates it.
    GameObject& copy = scene().instantiate(tmpl, nullptr, false);
    copy.setParent(&gameObject(), true);
    return &copy;
}

void ObjectPooler::ObjectPoolItemToPooledObject(int32_t index) {
    const ObjectPoolItem& item = itemsToPool[static_cast<size_t>(index)];
    // The list and its position are added before the template check, so an item without a template
    // still takes up its index, with an empty list, and later items stay aligned.
    PooledList& list = pooledObjectsList.emplace_back();
    pooledObjects = &list;
    positions.push_back(0);
    if (!item.objectToPool) {
        LogLine line;
        line << "ObjectPooler on " << gameObject().name() << ": item " << index
             << " has no template, no copies made";
        runtime().log().warning(line);
        return;
    }
    // A negative amount cast to size_t would ask for an enormous reservation; here it simply makes
    // no copies.
    if (item.amountToPool > 0)
        list.reserve(static_cast<size_t>(item.amountToPool));
    for (int32_t i = 0; i < item.amountToPool; ++i)
        list.push_back(makeCopy(*item.objectToPool));
}

bool ObjectPooler::validIndex(int32_t index, const char* caller) {
    // The sign is tested before the casts, since -1 as size_t would be a huge number. The sizes
    // are compared one by one because the three containers are public and can be changed
    // separately.
    if (index >= 0 && static_cast<size_t>(index) < pooledObjectsList.size() &&
        static_cast<size_t>(index) < itemsToPool.size() && static_cast<size_t>(index) < positions.size())
        return true;
    LogLine line;
    line << "ObjectPooler on " << gameObject().name() << ": " << caller << " asked for item " << index
         << " of " << static_cast<int64_t>(pooledObjectsList.size());
    runtime().log().warning(line);
    return false;
}

GameObject* ObjectPooler::GetPooledObject(int32_t index) {
    if (!validIndex(index, "GetPooledObject"))
        return nullptr;
    PooledList& list = pooledObjectsList[static_cast<size_t>(index)];
    int32_t& last = positions[static_cast<size_t>(index)];
    const int64_t n = static_cast<int64_t>(list.size());
    if (n > 0) {
        // Brings whatever is stored into 0 to n - 1: with n = 4, -1 becomes 3 and 6 becomes 2. A
        // fresh pool stores 0, so its first search begins at slot 1 and reaches slot 0 last.
        const int64_t base = ((last % n) + n) % n;
        // Every slot in ring order, starting after the one handed out last and ending on it: a pool with
        // a single free copy still finds it.
        for (int64_t k = 1; k <= n; ++k) {
            const int64_t slot = (base + k) % n;
            GameObject* copy = list[static_cast<size_t>(slot)];
            if (copy && !copy->destroyed() && !copy->activeInHierarchy()) {
                last = static_cast<int32_t>(slot);
                return copy;
            }
        }
    }
    const ObjectPoolItem& item = itemsToPool[static_cast<size_t>(index)];
    if (!item.shouldExpand)
        return nullptr;
    if (!item.objectToPool) {
        LogLine line;
        line << "ObjectPooler on " << gameObject().name() << ": item " << index
             << " has no template to grow from";
        runtime().log().warning(line);
        return nullptr;
    }
    GameObject* copy = makeCopy(*item.objectToPool);
    // Growing can move the vector's storage: a pointer to the list stays good, but iterators into
    // it do not, so don't loop over a list while taking copies from it. The position is left
    // alone, and the new copy is reached in its turn.
    list.push_back(copy);
    return copy;
}

ObjectPooler::PooledList* ObjectPooler::GetAllPooledObjects(int32_t index) {
    if (!validIndex(index, "GetAllPooledObjects"))
        return nullptr;
    return &pooledObjectsList[static_cast<size_t>(index)];
}

int32_t ObjectPooler::AddObject(GameObject* tmpl, int32_t amount, bool expand) {
    // The new item's index is the old item count. It matches the new list only once all earlier
    // items have been built, so call this after awake(). It also makes pooledObjects point to the
    // new list.
    const auto index = static_cast<int32_t>(itemsToPool.size());
    itemsToPool.emplace_back(tmpl, amount, expand);
    ObjectPoolItemToPooledObject(index);
    return index;
}

} // namespace tessaro
