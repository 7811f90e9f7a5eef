#pragma once
// Rebuilds a Bullet dynamic AABB tree (btDbvt) balanced, in place, without allocating.
//
// Bullet inserts a leaf where it lies nearest, so a track built ahead of the cube and taken down behind it
// grows the tree of standing objects into a long spine along the run: after half an hour every query near
// the cube walks twice as deep as at the start, and Bullet's own rebalancing (a few leaves re-inserted a
// step) never catches up. This keeps every leaf and every internal node of the tree (a proxy's leaf
// pointer stays valid) and only relinks them: the leaves split in halves at the median of their centres
// along the longest side of their spread, down to single leaves.
#include <BulletCollision/BroadphaseCollision/btDbvt.h>

#include <vector>

namespace tessaro {

class DbvtRebalancer {
  public:
    // Room for a tree of that many leaves: a larger tree makes room (and allocates) once, when rebuilt.
    void reserve(size_t leaves);
    void rebuild(btDbvt& tree);
    // The deepest leaf's depth (the root's is 0); -1 for an empty tree.
    static int depth(const btDbvt& tree);

  private:
    btDbvtNode* build(size_t first, size_t last, btDbvtNode* parent);

    std::vector<btDbvtNode*> leaves_, internals_;
    size_t nextInternal_ = 0;
};

} // namespace tessaro
