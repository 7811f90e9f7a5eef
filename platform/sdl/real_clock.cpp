#include "platform/sdl/real_clock.hpp"

#include <SDL.h>

namespace tessaro::sdl {

RealClock::RealClock() : frequency_(SDL_GetPerformanceFrequency()), start_(SDL_GetPerformanceCounter()) {}

double RealClock::now() const {
    return static_cast<double>(SDL_GetPerformanceCounter() - start_) / static_cast<double>(frequency_);
}

double RealClock::beginFrame(int targetFrameRate) {
    if (displayHz_ > 0)
        targetFrameRate = displayHz_ * 3 / 2;
    uint64_t t = SDL_GetPerformanceCounter();
    if (frameStart_ == 0) {
        frameStart_ = lastBegin_ = t;
        return targetFrameRate > 0 ? 1.0 / targetFrameRate : 1.0 / 60;
    }
    if (targetFrameRate > 0) {
        uint64_t period = frequency_ / static_cast<uint64_t>(targetFrameRate);
        uint64_t due = frameStart_ + period;
        uint64_t spin = frequency_ / 1000 + frequency_ / 2000; // 1.5 ms
        while (t + spin < due) {
            uint64_t ms = (due - t - spin) * 1000 / frequency_;
            SDL_Delay(static_cast<Uint32>(ms > 0 ? ms : 1));
            t = SDL_GetPerformanceCounter();
        }
        while (t < due)
            t = SDL_GetPerformanceCounter();
        // A frame slightly late keeps the grid, so the average rate stays on target; a long stall
        // does not make the next frames rush to catch up.
        frameStart_ = t - due > period ? t : due;
    } else {
        frameStart_ = t;
    }
    double real = static_cast<double>(t - lastBegin_) / static_cast<double>(frequency_);
    lastBegin_ = t;
    return real;
}

} // namespace tessaro::sdl
