#pragma once
// Counts the allocations a test asks about: the global operator new is replaced, and counts while
// `counting` is set. Include in exactly one file of a test program.
#include <atomic>
#include <cstdlib>
#include <new>

namespace tessaro::test {
inline std::atomic<bool> counting{false};
inline std::atomic<long> allocations{0};
} // namespace tessaro::test

// Out of line, so that the compiler does not pair these with the malloc and free inside them.
__attribute__((noinline)) void* operator new(std::size_t n) {
    if (tessaro::test::counting.load(std::memory_order_relaxed))
        tessaro::test::allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1))
        return p;
    throw std::bad_alloc();
}
__attribute__((noinline)) void operator delete(void* p) noexcept {
    std::free(p);
}
__attribute__((noinline)) void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
