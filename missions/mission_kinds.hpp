#pragma once
// The four mission kinds. Each measures one figure of the player's games, banks it into the saved
// progress 1.5 s after a game ends (when the controller's GameOvers is set and its score final),
// announces completion on the game-over screen, and reports its target, description, reward and shown
// progress to the mission manager every frame. Two kinds add up their figure over games ("C": score,
// "G": gems); two keep only the last game's ("CP": score, "GP": gems). Only the current kind is enabled.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/runtime/component.hpp"

namespace tessaro {

class GameObject;
class Deplacemennt;
class GestionMission;

// The figure a kind measures, and whether it adds up over games.
struct MissionMeasure {
    std::string_view code;
    std::string_view description; // "{0}" stands for the target
    bool gems;                    // the game's gems (coinsParty); otherwise its score
    bool overGames;               // adds up over games; otherwise the last game's figure
};

// What every kind holds and does; `Kind` is the kind's own class, which says what it measures and where
// it finds the player.
template <class Kind> class MissionKind : public ComponentOf<Kind> {
  public:
    int32_t Objectif = 20;                    // the target, set by the mission manager
    int32_t missionProgression = 0;           // the shown progress
    std::string expliquationDeMission;        // the description
    GestionMission* gestionMission = nullptr; // the mission manager
    bool GameOver = true;                     // this game's figure is not banked yet
    int32_t récompense = 50;                  // the reward in gems, set by the mission manager

    void Uptadeif();                 // the completion check after banking
    void isFinished();               // the completion notice (the banner; it pays nothing)
    void GiveInformationAffichage(); // reports to the mission manager

    void start() override;
    void update() override;

  protected:
    int32_t figure(const Deplacemennt& player) const;
};

// The player and the mission manager for the kinds on its object that take their links from it.
class PlayerGestion : public ComponentOf<PlayerGestion> {
  public:
    GameObject* Player = nullptr;             // the cube
    GestionMission* gestionMission = nullptr; // the mission manager
    void references(References& r) override;
};

// A kind that takes the player and the manager from the PlayerGestion on its object when it starts.
template <class Kind> class LinkedByPlayerGestion : public MissionKind<Kind> {
  public:
    GameObject* Player = nullptr; // the cube, taken from PlayerGestion at start
    Deplacemennt* player() const;
    void references(References& r) override;
};

class MissionC : public LinkedByPlayerGestion<MissionC> {
  public:
    static constexpr MissionMeasure kMeasure{"C", "Do a total score of {0}", false, true};
};

class MissionCP : public LinkedByPlayerGestion<MissionCP> {
  public:
    static constexpr MissionMeasure kMeasure{"CP", "Do {0} of score in one game", false, false};
};

class MissionGP : public LinkedByPlayerGestion<MissionGP> {
  public:
    static constexpr MissionMeasure kMeasure{"GP", "collect {0} gems in one game", true, false};
    MissionGP() { Objectif = 10; }
    MissionGP(const MissionGP&) = default;
};

class MissionG : public MissionKind<MissionG> {
  public:
    static constexpr MissionMeasure kMeasure{"G", "Collect {0} gems", true, true};
    MissionG() { Objectif = 10; }
    MissionG(const MissionG&) = default;
    Deplacemennt* PlayerScript = nullptr; // the player controller, set in the scene
    Deplacemennt* player() const { return PlayerScript; }
    void references(References& r) override;
};

extern template class MissionKind<MissionC>;
extern template class MissionKind<MissionCP>;
extern template class MissionKind<MissionG>;
extern template class MissionKind<MissionGP>;

} // namespace tessaro
