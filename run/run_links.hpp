#pragma once
// What the run calls in the two subsystems above it, each an abstract component that the subsystem's own
// component implements and the scene wires: the run includes neither collection/ nor missions/, which
// include the run (they pay through the player controller and read its figures of the game).
#include "platform/runtime/component.hpp"

namespace tessaro {

// The skin shop (collection/skin.hpp's Skin) as the run sees it.
class SkinShopLink : public Component {
  public:
    virtual void checkif() = 0;          // refreshes the price and the nudges: every menu frame
    virtual void changeSkin(int id) = 0; // wears catalogue entry id: the trailer's show
};

// The mission manager (missions/gestion_mission.hpp's GestionMission) as the run sees it.
class MissionPanelLink : public Component {
  public:
    virtual void AffichageMissionPause() = 0; // fills the pause screen's mission labels
};

} // namespace tessaro
