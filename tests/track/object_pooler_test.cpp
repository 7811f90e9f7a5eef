#include <gtest/gtest.h>

#include "platform/runtime/runtime.hpp"
#include "tests/support/capture_log.hpp"
#include "track/object_pooler.hpp"

using namespace tessaro;

namespace {

struct PoolFixture : ::testing::Test {
    Runtime rt{{}};
    test::CaptureLog log{rt.log()};
    ObjectPooler* pool = nullptr;
    GameObject* tmpl = nullptr;

    // One pooler at (10, 0, 0) with the given scene-content items of a template standing at (1, 2, 3).
    void load(std::vector<std::pair<int32_t, bool>> items) {
        rt.registerScene("T", [this, items](Scene& s) {
            tmpl = &s.create("Piece");
            tmpl->transform().setPosition({1, 2, 3});
            GameObject& holder = s.create("Pool");
            holder.transform().setPosition({10, 0, 0});
            pool = &holder.addComponent<ObjectPooler>();
            for (auto [amount, expand] : items) {
                ObjectPoolItem item; // scene content: not clamped by the constructor
                item.objectToPool = tmpl;
                item.amountToPool = amount;
                item.shouldExpand = expand;
                pool->itemsToPool.push_back(item);
            }
        });
        ASSERT_TRUE(rt.loadScene("T"));
    }
    std::vector<GameObject*>& list(int i = 0) { return pool->pooledObjectsList[static_cast<size_t>(i)]; }
    int slotOf(GameObject* copy, int i = 0) {
        auto& l = list(i);
        auto it = std::find(l.begin(), l.end(), copy);
        return it == l.end() ? -1 : static_cast<int>(it - l.begin());
    }
};

TEST_F(PoolFixture, AddObjectKeepsAtLeastTwoDeactivatedChildCopiesInPlace) {
    load({});
    struct Case {
        int32_t amount;
        size_t copies;
    };
    for (Case c : {Case{0, 2}, Case{1, 2}, Case{-7, 2}, Case{2, 2}, Case{5, 5}}) {
        int32_t index = pool->AddObject(tmpl, c.amount, true);
        ASSERT_EQ(pool->pooledObjects, &list(index));
        EXPECT_EQ(pool->itemsToPool.back().amountToPool, static_cast<int32_t>(c.copies)) << c.amount;
        ASSERT_EQ(list(index).size(), c.copies) << c.amount;
        for (GameObject* copy : list(index)) {
            EXPECT_FALSE(copy->activeSelf());
            EXPECT_EQ(copy->parent(), &pool->gameObject());
            EXPECT_EQ(copy->name(), "Piece(Clone)");
            EXPECT_EQ(copy->transform().position(), (Vec3{1, 2, 3}));
        }
    }
    EXPECT_EQ(pool->positions, (std::vector<int32_t>(5, 0)));
}

TEST_F(PoolFixture, SingleCopyIsFoundWhileFreeThenGrowsOrGivesNone) {
    load({{1, false}, {1, true}});
    for (int item : {0, 1}) {
        GameObject* only = list(item)[0];
        // The search reaches the slot handed out last, so the one free copy is found every time.
        EXPECT_EQ(pool->GetPooledObject(item), only);
        EXPECT_EQ(pool->GetPooledObject(item), only);
        only->setActive(true);
    }
    EXPECT_EQ(pool->GetPooledObject(0), nullptr);
    EXPECT_EQ(list(0).size(), 1u);
    GameObject* grown = pool->GetPooledObject(1);
    ASSERT_NE(grown, nullptr);
    EXPECT_EQ(list(1).size(), 2u);
    EXPECT_EQ(list(1)[1], grown);
    EXPECT_FALSE(grown->activeSelf());
    EXPECT_EQ(grown->parent(), &pool->gameObject());
}

TEST_F(PoolFixture, TwoCopiesSearchInRingOrderWithTheLastHandedOutComingLast) {
    load({{2, false}});
    EXPECT_EQ(slotOf(pool->GetPooledObject(0)), 1);
    EXPECT_EQ(pool->positions[0], 1);
    EXPECT_EQ(slotOf(pool->GetPooledObject(0)), 0); // slot 0 first, after the last one handed out
    // Slot 0 taken, slot 1 handed out last but still free: it is found rather than skipped.
    list()[0]->setActive(true);
    EXPECT_EQ(slotOf(pool->GetPooledObject(0)), 1);
    EXPECT_EQ(slotOf(pool->GetPooledObject(0)), 1);
}

TEST_F(PoolFixture, ExhaustedPoolGivesNoneOrGrowsAndWrapsOverTheLargerCount) {
    load({{2, false}, {2, true}});
    for (int item : {0, 1})
        for (GameObject* copy : list(item))
            copy->setActive(true);

    EXPECT_EQ(pool->GetPooledObject(0), nullptr);
    EXPECT_EQ(list(0).size(), 2u);
    EXPECT_EQ(pool->positions[0], 0);

    GameObject* grown = pool->GetPooledObject(1);
    ASSERT_EQ(list(1).size(), 3u);
    EXPECT_EQ(list(1)[2], grown);
    EXPECT_FALSE(grown->activeSelf());
    EXPECT_EQ(pool->positions[1], 0); // growth does not move the record
    // The next search runs over three slots: 1 (busy), then 2.
    EXPECT_EQ(slotOf(pool->GetPooledObject(1), 1), 2);
    EXPECT_EQ(pool->positions[1], 2);
    // A copy deactivated again is free again.
    list(1)[0]->setActive(false);
    EXPECT_EQ(slotOf(pool->GetPooledObject(1), 1), 0);
}

TEST_F(PoolFixture, PooledObjectsIsTheLastItemsLiveListAndStaysValidAsItemsAreAdded) {
    load({{3, false}, {2, false}, {4, true}});
    EXPECT_EQ(ObjectPooler::SharedInstance, pool);
    ASSERT_EQ(pool->pooledObjectsList.size(), 3u);
    std::vector<GameObject*>* third = pool->pooledObjects;
    EXPECT_EQ(third, &list(2));
    EXPECT_EQ(third->size(), 4u);
    std::vector<GameObject*>* first = pool->GetAllPooledObjects(0);
    EXPECT_EQ(first, &list(0));

    EXPECT_EQ(pool->AddObject(tmpl, 6, false), 3);
    EXPECT_EQ(pool->pooledObjects, &list(3));
    EXPECT_EQ(pool->positions.size(), 4u);
    // Earlier lists did not move.
    EXPECT_EQ(pool->GetAllPooledObjects(2), third);
    EXPECT_EQ(pool->GetAllPooledObjects(0), first);
    EXPECT_EQ(first->size(), 3u);
    // Growth of an item appends to the very list others hold.
    for (GameObject* copy : *third)
        copy->setActive(true);
    GameObject* grown = pool->GetPooledObject(2);
    EXPECT_EQ(third->back(), grown);

    // Unknown items: a log line and nothing handed out.
    EXPECT_EQ(pool->GetPooledObject(4), nullptr);
    EXPECT_EQ(pool->GetAllPooledObjects(-1), nullptr);
    EXPECT_TRUE(log.contains("GetPooledObject asked for item 4 of 4"));
}

TEST(PoolScene, SharedInstanceIsClearedWithItsScene) {
    {
        Runtime rt{{}};
        rt.registerScene("T", [](Scene& s) { s.create("Pool").addComponent<ObjectPooler>(); });
        rt.loadScene("T");
        EXPECT_NE(ObjectPooler::SharedInstance, nullptr);
    }
    EXPECT_EQ(ObjectPooler::SharedInstance, nullptr);
}

} // namespace
