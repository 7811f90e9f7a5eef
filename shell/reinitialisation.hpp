#pragma once
// Erases all progress. The scene is reloaded at once (after the store is written), so that nothing of the
// old game is written back into the erased store: the next scene is a first launch.
#include "platform/runtime/component.hpp"

namespace tessaro {

class reinitialisation : public ComponentOf<reinitialisation> {
  public:
    void Réinitialiser(); // deletes every saved key, flushes the store and reloads the scene
};

} // namespace tessaro
