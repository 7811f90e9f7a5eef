#pragma once
// Seedable random draws. Integer draws never yield their second bound, whichever bound is larger;
// real draws include both ends. The generator is our own so that a seed replays the same on any build.
#include <cstdint>

namespace tessaro {

class Random {
  public:
    explicit Random(uint64_t seed = 1) { reseed(seed); }
    void reseed(uint64_t seed);
    uint64_t seed() const { return seed_; }
    // The generator's position, as a run leaves it and a replay of what follows takes it up.
    uint64_t state(int i) const { return state_[i & 1]; }
    void restore(uint64_t seed, uint64_t s0, uint64_t s1) {
        seed_ = seed;
        state_[0] = s0;
        state_[1] = s1;
    }

    // A uniformly drawn integer from a (included) towards b (excluded); a == b yields a.
    int32_t range(int32_t a, int32_t b);
    // A uniformly drawn real between a and b, both included.
    float range(float a, float b);
    uint32_t next();

  private:
    uint64_t seed_ = 0;
    uint64_t state_[2] = {};
};

} // namespace tessaro
