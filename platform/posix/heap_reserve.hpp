#pragma once
// The heap a game needs, taken from the system at launch in one go. A fresh process gets every page of
// its heap from the kernel at the first write to it, one fault at a time: the first scene build and
// game (some 2 MB of heap) took about 440 of them, each a trip into the kernel in the middle of a frame.
// Here the heap is grown by `bytes` and its pages made at once, and the allocator keeps them: it is told
// not to hand the reserve back, and to serve blocks up to the reserve's size from the heap (Bullet's
// pools, past the default 128 KB, had pages of their own, made afresh at each allocation; larger blocks,
// a screen's picture, keep theirs). Where the C library is not glibc nothing is done.
#include <cstddef>

namespace tessaro {

// Call first thing in main, before anything allocates much.
void reserveHeap(size_t bytes);

} // namespace tessaro
