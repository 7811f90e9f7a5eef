#include "platform/posix/heap_reserve.hpp"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#if defined(__GLIBC__)
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace tessaro {

void reserveHeap(size_t bytes) {
#if defined(__GLIBC__)
    if (bytes == 0 || bytes > (64u << 20))
        return;
    const int size = static_cast<int>(bytes);
    mallopt(M_MMAP_THRESHOLD, size + (64 << 10)); // the reserve itself comes from the heap
    mallopt(M_TRIM_THRESHOLD, 2 * size);
    auto* block = static_cast<unsigned char*>(std::malloc(bytes));
    if (!block)
        return;
    // One call makes every page of the block; a kernel without it has each page written instead.
    const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    const uintptr_t from = (reinterpret_cast<uintptr_t>(block) + page - 1) & ~(page - 1);
    const uintptr_t to = (reinterpret_cast<uintptr_t>(block) + bytes) & ~(page - 1);
    bool made = false;
#if defined(MADV_POPULATE_WRITE)
    made = to > from && madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE) == 0;
#endif
    if (!made)
        for (uintptr_t at = from; at < to; at += page)
            *reinterpret_cast<volatile unsigned char*>(at) = 0;
    std::free(block); // back to the heap's top, which stays: the scene's blocks are carved from it
#else
    (void)bytes;
#endif
}

} // namespace tessaro
