// The broad phase's tree rebuilt balanced: the same leaves, the same answers to queries, a depth of a
// balanced tree, and no allocation once its room is reserved.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "platform/bullet/dbvt_rebalance.hpp"
#include "tests/support/allocation_counter.hpp"

using namespace tessaro;

namespace {

struct Collect : btDbvt::ICollide {
    std::set<const void*> found;
    void Process(const btDbvtNode* leaf) override { found.insert(leaf->data); }
};

// Every node in reach, checking the links and the volumes on the way: each child points back at its
// parent, and an internal node's volume is exactly its children's merged.
void walk(const btDbvtNode* n, const btDbvtNode* parent, std::vector<const btDbvtNode*>& leaves) {
    ASSERT_EQ(n->parent, parent);
    if (n->isleaf()) {
        leaves.push_back(n);
        return;
    }
    btDbvtVolume merged;
    Merge(n->childs[0]->volume, n->childs[1]->volume, merged);
    EXPECT_FALSE(NotEqual(merged, n->volume));
    walk(n->childs[0], n, leaves);
    walk(n->childs[1], n, leaves);
}

btDbvtVolume box(float x, float z, float half) {
    return btDbvtVolume::FromCE(btVector3(x, 1.6f, z), btVector3(half, half, half));
}

// A track's worth of standing objects as the game leaves them: placed one after the other ahead and
// taken away behind, with a few long boxes (the ground and its edges) that span the whole run.
struct TrackTree : ::testing::Test {
    btDbvt tree;
    std::vector<int> ids = std::vector<int>(400);
    std::vector<btDbvtNode*> nodes;

    TrackTree() {
        for (int k = 0; k < 3; ++k)
            tree.insert(btDbvtVolume::FromCE(btVector3(2e5f, -0.5f, k * 20.f - 20.f), btVector3(2e5f, 1, 10)),
                        &ids[static_cast<size_t>(k)]);
        for (size_t i = 3; i < ids.size(); ++i) {
            float x = static_cast<float>(i) * 25.f;
            nodes.push_back(tree.insert(box(x, std::fmod(x * 0.37f, 13.f) - 6.5f, 1), &ids[i]));
            if (nodes.size() > 120) { // the oldest piece goes, as a pool recycles its copies
                tree.remove(nodes.front());
                nodes.erase(nodes.begin());
            }
        }
    }

    std::set<const void*> query(const btDbvtVolume& v) {
        Collect c;
        tree.collideTV(tree.m_root, v, c);
        return c.found;
    }
};

TEST_F(TrackTree, KeepsEveryLeafAndEveryAnswerWithTheDepthOfABalancedTree) {
    const int leaves = tree.m_leaves;
    const int before = DbvtRebalancer::depth(tree);
    const int balanced = static_cast<int>(std::ceil(std::log2(leaves)));
    ASSERT_GT(before, balanced + 4) << "the tree as inserted is no spine: the case shows nothing";
    std::vector<btDbvtVolume> probes;
    for (float x = 0; x < 10500; x += 40)
        probes.push_back(box(x, 0, 3));
    std::vector<std::set<const void*>> answers;
    for (const auto& p : probes)
        answers.push_back(query(p));

    DbvtRebalancer r;
    r.reserve(static_cast<size_t>(leaves));
    r.rebuild(tree);

    EXPECT_EQ(tree.m_leaves, leaves);
    EXPECT_LE(DbvtRebalancer::depth(tree), balanced);
    std::vector<const btDbvtNode*> reached;
    walk(tree.m_root, nullptr, reached);
    ASSERT_EQ(static_cast<int>(reached.size()), leaves);
    // The very leaf nodes (a proxy keeps a pointer to its own): the three long boxes and the last pieces.
    std::set<const btDbvtNode*> kept(nodes.begin(), nodes.end());
    EXPECT_EQ(std::count_if(reached.begin(), reached.end(), [&](auto* n) { return kept.count(n) > 0; }),
              static_cast<long>(nodes.size()));
    for (size_t i = 0; i < probes.size(); ++i)
        EXPECT_EQ(query(probes[i]), answers[i]) << "probe " << i;

    // The tree goes on taking leaves and giving them back.
    btDbvtNode* added = tree.insert(box(5000, 0, 1), &ids[0]);
    EXPECT_TRUE(query(box(5000, 0, 0.5f)).count(&ids[0]));
    tree.remove(added);
    tree.remove(nodes.back());
    EXPECT_EQ(tree.m_leaves, leaves - 1);
}

TEST_F(TrackTree, RebuildsAgainWithoutAllocating) {
    DbvtRebalancer r;
    r.reserve(static_cast<size_t>(tree.m_leaves));
    r.rebuild(tree);
    test::allocations = 0;
    test::counting = true;
    for (int i = 0; i < 5; ++i) {
        // A few pieces moved ahead between two rebuilds, as during a run.
        for (size_t k = 0; k < 10; ++k) {
            btDbvtVolume ahead =
                box(20000.f + static_cast<float>(k) * 30.f + static_cast<float>(i) * 300.f, 0, 1);
            tree.update(nodes[k + static_cast<size_t>(i) * 10], ahead);
        }
        r.rebuild(tree);
    }
    test::counting = false;
    EXPECT_EQ(test::allocations.load(), 0);
    std::vector<const btDbvtNode*> reached;
    walk(tree.m_root, nullptr, reached);
    EXPECT_EQ(static_cast<int>(reached.size()), tree.m_leaves);
}

TEST(DbvtRebalancer, LeavesSmallTreesAsTheyAre) {
    DbvtRebalancer r;
    btDbvt empty;
    r.rebuild(empty);
    EXPECT_EQ(empty.m_root, nullptr);
    EXPECT_EQ(DbvtRebalancer::depth(empty), -1);
    int id = 0;
    btDbvt one;
    btDbvtNode* leaf = one.insert(box(0, 0, 1), &id);
    r.rebuild(one);
    EXPECT_EQ(one.m_root, leaf);
    EXPECT_EQ(DbvtRebalancer::depth(one), 0);
}

} // namespace
