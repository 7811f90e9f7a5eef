#pragma once
// The mission manager. The player always has one current mission, one of four kinds named by a code; its
// progress is saved, so a mission spans games and launches. Once the saved progress has passed the
// target, the mission screen offers the claim, which pays the reward and moves on to the next kind of a
// fixed cycle, with a target and a reward that grow with the missions of that kind completed.
#include <cstdint>
#include <string>
#include <string_view>

#include "foundations/keys.hpp"
#include "platform/runtime/component.hpp"
#include "platform/util/math.hpp"
#include "run/run_links.hpp"

namespace tessaro {

class GameObject;
class Text;
class Deplacemennt;
class Preferences;
class MissionC;
class MissionCP;
class MissionG;
class MissionGP;

// One row of the cycle: with k the missions of that kind completed, the target is targetPerK x k +
// targetBase and the reward rewardPerK x k + rewardBase.
struct MissionRule {
    std::string_view code; // also the saved count of completed missions of the kind
    int32_t targetPerK, targetBase, rewardPerK, rewardBase;
    std::string_view next; // the code of the kind that follows it in the cycle
    int32_t target(int32_t k) const;
    int32_t reward(int32_t k) const;
};
inline constexpr MissionRule kMissionRules[] = {
    {keys::MissionC, 10, 5, 20, 10, keys::MissionG},
    {keys::MissionG, 10, 5, 20, 10, keys::MissionCP},
    {keys::MissionCP, 2, 5, 25, 10, keys::MissionGP},
    {keys::MissionGP, 3, 5, 20, 10, keys::MissionC},
};
// The rule of a code, or null.
const MissionRule* missionRule(std::string_view code);
// Missions of that kind completed; an edited count below 0 reads as 0 (targets and rewards stay positive).
int32_t missionsCompleted(const Preferences& prefs, const MissionRule& rule);

class GestionMission final : public ComponentOf<GestionMission, MissionPanelLink> {
  public:
    int32_t actualObjectif = 0;                    // the current mission's target, reported by its kind
    int32_t actuallProgression = 0;                // its shown progress
    std::string actuallDescription;                // its description
    int32_t actuallMissionRécompense = 0;          // its reward in gems
    Deplacemennt* PlayerScript = nullptr;          // the player controller, which pays rewards
    Text* O_MissionDescription = nullptr;          // mission screen: description
    Text* O_MissionRécompense = nullptr;           // mission screen: reward
    Text* O_MissionProgression_Objectif = nullptr; // mission screen: "progress / target"
    Text* P_MissionDescription = nullptr;          // pause screen: description
    Text* P_MissionRécompense = nullptr;           // pause screen: reward
    Text* P_MissionProgression_Objectif = nullptr; // pause screen: "progress / target"
    MissionC* missionC = nullptr;                  // kind "C", total score over games
    MissionCP* missionCP = nullptr;                // kind "CP", score in one game
    MissionG* missionG = nullptr;                  // kind "G", total gems over games
    MissionGP* missionGP = nullptr;                // kind "GP", gems in one game
    GameObject* newMission = nullptr;              // marks a newly set-up mission
    GameObject* HUD_Basique = nullptr;             // the main menu screen, where the claim's burst flies
    GameObject* Getbutton = nullptr;               // the claim button
    GameObject* emeraude = nullptr;                // template of the flat gem of the bursts
    int32_t nbrSpawn = 50;                         // gems per burst

    void firstActive();                    // sets up the first mission of a new player
    void ChangeMission();                  // sets up the kind named by the saved current code
    void Get();                            // the claim: pays and moves on, once the target is passed
    void AffichageMissionHUD();            // refreshes the mission screen
    void AffichageMissionPause() override; // fills the pause screen's mission labels
    void MissionCompleted();               // a kind reached its target at the end of a game
    void animationEmeraude();              // a gem burst from the reward label
    void AnimationEmeraudeRecompense();    // a gem burst over the main menu

    // Claims paid in this scene (the bot and the run's report read them).
    int claims() const { return claims_; }
    // Whether the saved progress passes the current target (what the claim needs).
    bool claimable() const;

    void start() override;
    void update() override;
    void references(References& r) override;

  private:
    // Shows nombreEmeraude flat gems (copies of `emeraude`) under parent at location and scale: a burst.
    void spawnEmeraudeAtLocation(int nombreEmeraude, GameObject* parent, Vec3 location, Vec3 scale);
    // Formats "{0} / {1}" into progressText_ (no allocation).
    std::string_view progressText(int32_t progress, int32_t target);
    char progressText_[32] = {};
    bool shownClaimable_ = false;
    int claims_ = 0;
};

} // namespace tessaro
