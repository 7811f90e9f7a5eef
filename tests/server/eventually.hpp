#pragma once
// Waiting for something another thread or process does: the wait ends as soon as the condition holds,
// and its bound is only there so that a broken server fails the test instead of hanging it. The bound is
// generous because the CI machine is slow and runs the sanitizers; no test depends on it being short.
#include <chrono>
#include <thread>

namespace tessaro::server::testing {

inline constexpr std::chrono::seconds kPatience{60};

template <class Condition>
bool eventually(Condition&& condition, std::chrono::milliseconds bound = kPatience) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    for (;;) {
        if (condition())
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

} // namespace tessaro::server::testing
