#pragma once
// Runs the economy migration when the scene loads.
#include "foundations/saved_progress.hpp"
#include "platform/runtime/runtime.hpp"

namespace tessaro {

class EconomyMigration : public ComponentOf<EconomyMigration> {
  public:
    void awake() override { runEconomyMigration(runtime().prefs()); }
};

} // namespace tessaro
