#pragma once
// Counts every allocation of the process (the global operator new is replaced), so a benchmark can
// report allocations per frame. Include in exactly one file of a benchmark program.
// The replacements pair malloc with free on purpose.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#include <atomic>
#include <cstdlib>
#include <new>

namespace tessaro::bench {
inline std::atomic<long long> allocations{0};

// Runs step once per benchmark iteration; returns the allocations per iteration.
template <class State, class Step> double allocationsPerIteration(State& state, Step step) {
    long long before = allocations.load();
    long long runs = 0;
    for (auto _ : state) {
        step();
        ++runs;
    }
    return runs ? static_cast<double>(allocations.load() - before) / static_cast<double>(runs) : 0;
}
} // namespace tessaro::bench

void* operator new(std::size_t n) {
    tessaro::bench::allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
    return operator new(n);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    tessaro::bench::allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(n ? n : 1);
}
void* operator new[](std::size_t n, const std::nothrow_t& t) noexcept {
    return operator new(n, t);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
