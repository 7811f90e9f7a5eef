#pragma once
// Mission manager. This first version only offers what the run calls; missions are built later.
#include "platform/component.hpp"

namespace tessaro {

class GestionMission : public ComponentOf<GestionMission> {
  public:
    void AffichageMissionPause() {} // fills the pause screen's mission panel
};

} // namespace tessaro
