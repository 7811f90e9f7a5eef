#pragma once
// Counts allocations: the global operator new is replaced. A test counts the ones it asks about, while
// `counting` is set (`allocations`, and where the first came from); a benchmark reads the count of every
// allocation of the process (`allAllocations`, `allocationsPerIteration`). Include in exactly one file of
// a test or benchmark program.
#include <execinfo.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace tessaro::test {
inline std::atomic<bool> counting{false};
inline std::atomic<long> allocations{0};
// Every allocation since the program started, counting or not.
inline std::atomic<long long> allAllocations{0};

// Runs step once per benchmark iteration; returns the allocations per iteration.
template <class State, class Step> double allocationsPerIteration(State& state, Step step) {
    long long before = allAllocations.load();
    long long runs = 0;
    for (auto _ : state) {
        step();
        ++runs;
    }
    return runs ? static_cast<double>(allAllocations.load() - before) / static_cast<double>(runs) : 0;
}
// Where the first allocation counted since allocations was last zeroed came from.
inline void* firstAllocationFrames[48];
inline std::atomic<int> firstAllocationDepth{0};
// Writes that backtrace on standard error (addresses for addr2line where no symbol shows).
inline void printFirstAllocation() {
    backtrace_symbols_fd(firstAllocationFrames, firstAllocationDepth.load(), 2);
}
} // namespace tessaro::test

// Every form of the global operator new and delete is replaced, so each allocation and its release go through
// malloc and free alike (a sanitizer build would otherwise pair its own new[] or nothrow new with our free).
// Out of line, so that the compiler does not pair these with the malloc and free inside them.
namespace tessaro::test {
inline void* countedAllocation(std::size_t n) noexcept {
    allAllocations.fetch_add(1, std::memory_order_relaxed);
    // backtrace allocates with malloc, not through here.
    if (counting.load(std::memory_order_relaxed) && allocations.fetch_add(1, std::memory_order_relaxed) == 0)
        firstAllocationDepth = backtrace(firstAllocationFrames, 48);
    return std::malloc(n ? n : 1);
}
} // namespace tessaro::test

__attribute__((noinline)) void* operator new(std::size_t n) {
    if (void* p = tessaro::test::countedAllocation(n))
        return p;
    throw std::bad_alloc();
}
__attribute__((noinline)) void* operator new[](std::size_t n) {
    if (void* p = tessaro::test::countedAllocation(n))
        return p;
    throw std::bad_alloc();
}
__attribute__((noinline)) void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    return tessaro::test::countedAllocation(n);
}
__attribute__((noinline)) void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
    return tessaro::test::countedAllocation(n);
}
__attribute__((noinline)) void operator delete(void* p) noexcept {
    std::free(p);
}
__attribute__((noinline)) void operator delete[](void* p) noexcept {
    std::free(p);
}
__attribute__((noinline)) void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
__attribute__((noinline)) void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
__attribute__((noinline)) void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
__attribute__((noinline)) void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
