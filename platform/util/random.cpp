#include "platform/util/random.hpp"

namespace tessaro {

namespace {
uint64_t splitmix(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
uint64_t rotl(uint64_t x, int k) {
    return (x << k) | (x >> (64 - k));
}
} // namespace

void Random::reseed(uint64_t seed) {
    seed_ = seed;
    uint64_t x = seed;
    state_[0] = splitmix(x);
    state_[1] = splitmix(x);
}

uint32_t Random::next() {
    // xoroshiro128+
    uint64_t s0 = state_[0], s1 = state_[1];
    uint64_t result = s0 + s1;
    s1 ^= s0;
    state_[0] = rotl(s0, 24) ^ s1 ^ (s1 << 16);
    state_[1] = rotl(s1, 37);
    return static_cast<uint32_t>(result >> 32);
}

int32_t Random::range(int32_t a, int32_t b) {
    if (a == b)
        return a;
    int64_t span = static_cast<int64_t>(b) - a; // may be negative
    uint64_t width = static_cast<uint64_t>(span < 0 ? -span : span);
    // Multiply-shift maps 32 random bits onto [0, width) with negligible bias for game ranges.
    uint64_t k = (static_cast<uint64_t>(next()) * width) >> 32;
    return static_cast<int32_t>(span < 0 ? a - static_cast<int64_t>(k) : a + static_cast<int64_t>(k));
}

float Random::range(float a, float b) {
    // 24 random bits over 2^24 - 1 steps give both 0 and 1 exactly.
    float u = static_cast<float>(next() >> 8) / 16777215.f;
    float v = a + (b - a) * u;
    // Rounding may step just outside the ends; clamp into them.
    float lo = a < b ? a : b, hi = a < b ? b : a;
    return v < lo ? lo : (v > hi ? hi : v);
}

} // namespace tessaro
