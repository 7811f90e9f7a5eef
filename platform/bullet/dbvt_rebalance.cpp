#include "platform/bullet/dbvt_rebalance.hpp"

#include <algorithm>

namespace tessaro {

void DbvtRebalancer::reserve(size_t leaves) {
    leaves_.reserve(leaves);
    internals_.reserve(leaves);
}

int DbvtRebalancer::depth(const btDbvt& tree) {
    if (!tree.m_root)
        return -1;
    // Depth of the deepest leaf, by a walk that keeps no list: down the first children, then across.
    int deepest = 0, d = 0;
    const btDbvtNode* n = tree.m_root;
    for (;;) {
        while (n->isinternal()) {
            n = n->childs[0];
            ++d;
        }
        deepest = std::max(deepest, d);
        // Up until a node reached through its first child, then into its second.
        while (n->parent && n->parent->childs[1] == n) {
            n = n->parent;
            --d;
        }
        if (!n->parent)
            return deepest;
        n = n->parent->childs[1];
    }
}

void DbvtRebalancer::rebuild(btDbvt& tree) {
    if (!tree.m_root || tree.m_root->isleaf())
        return;
    leaves_.clear();
    internals_.clear();
    // Every node, walked without a stack as in depth().
    btDbvtNode* n = tree.m_root;
    for (;;) {
        while (n->isinternal()) {
            internals_.push_back(n);
            n = n->childs[0];
        }
        leaves_.push_back(n);
        while (n->parent && n->parent->childs[1] == n)
            n = n->parent;
        if (!n->parent)
            break;
        n = n->parent->childs[1];
    }
    nextInternal_ = 0;
    tree.m_root = build(0, leaves_.size(), nullptr);
}

btDbvtNode* DbvtRebalancer::build(size_t first, size_t last, btDbvtNode* parent) {
    if (last - first == 1) {
        leaves_[first]->parent = parent;
        return leaves_[first];
    }
    btVector3 lo = leaves_[first]->volume.Center(), hi = lo;
    for (size_t i = first + 1; i < last; ++i) {
        btVector3 c = leaves_[i]->volume.Center();
        lo.setMin(c);
        hi.setMax(c);
    }
    btVector3 spread = hi - lo;
    int axis =
        spread.x() >= spread.y() ? (spread.x() >= spread.z() ? 0 : 2) : (spread.y() >= spread.z() ? 1 : 2);
    size_t mid = first + (last - first) / 2;
    std::nth_element(leaves_.begin() + static_cast<std::ptrdiff_t>(first),
                     leaves_.begin() + static_cast<std::ptrdiff_t>(mid),
                     leaves_.begin() + static_cast<std::ptrdiff_t>(last),
                     [axis](btDbvtNode* a, btDbvtNode* b) {
                         // Twice the centre: the sums of the corners compare the same, and cost less.
                         return a->volume.Mins()[axis] + a->volume.Maxs()[axis] <
                                b->volume.Mins()[axis] + b->volume.Maxs()[axis];
                     });
    btDbvtNode* node = internals_[nextInternal_++];
    node->parent = parent;
    node->childs[0] = build(first, mid, node);
    node->childs[1] = build(mid, last, node);
    Merge(node->childs[0]->volume, node->childs[1]->volume, node->volume);
    return node;
}

} // namespace tessaro
