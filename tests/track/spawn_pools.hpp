#pragma once
// The spawner's eight pools, set from one list in the order of its fields: tests that build their own
// pools hand them over in one call.
#include <array>

#include "track/object_pooler.hpp"
#include "track/spawn.hpp"

namespace tessaro::test {

inline void setPools(Spawn& spawn, const std::array<ObjectPooler*, 8>& pools) {
    spawn.OP = pools[0];
    spawn.OP1 = pools[1];
    spawn.OP2 = pools[2];
    spawn.OP3 = pools[3];
    spawn.OP4 = pools[4];
    spawn.OP5 = pools[5];
    spawn.OP6 = pools[6];
    spawn.OP7 = pools[7];
}

} // namespace tessaro::test
