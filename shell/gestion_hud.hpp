#pragma once
// Menu screens and their timed transitions (`GestionHUD`), and the menu's attention animations
// (`GestionAnimation`). Transitions wait in game time, then activate the arriving screen; hiding the
// leaving screen is left to its own animation or to the widget that started the transition.
#include "foundations/names.hpp"
#include "platform/runtime/animation.hpp"
#include "platform/runtime/scene.hpp"

namespace tessaro {

class GestionHUD : public ComponentOf<GestionHUD> {
  public:
    GameObject* HUD_Basique = nullptr;   // the main screen
    GameObject* HUD_Skin = nullptr;      // the skin shop screen
    GameObject* HUD_roullette = nullptr; // the roulette screen

    void BasiqueToSkin() { startSequence(activateAfter(1.2f, HUD_Skin)); }           // skin shop in 1.2 s
    void SkinToBasique() { startSequence(activateAfter(1.1f, HUD_Basique)); }        // main screen in 1.1 s
    void BasiqueToRoullette() { startSequence(activateAfter(1.0f, HUD_roullette)); } // roulette in 1.0 s
    void RoulletteToBasic() { startSequence(activateAfter(1.2f, HUD_Basique)); }     // main screen in 1.2 s
    void references(References& r) override {
        r(TESSARO_REF(HUD_Basique));
        r(TESSARO_REF(HUD_Skin));
        r(TESSARO_REF(HUD_roullette));
    }

  private:
    Sequence activateAfter(float seconds, GameObject* screen);
};

class GestionAnimation : public ComponentOf<GestionAnimation> {
  public:
    Animator* animatorHUDPrincipale = nullptr; // the main screen ("Active")
    Animator* AnimatorMission = nullptr;       // the mission screen (not driven here)
    GameObject* HUD_Classement = nullptr;      // the leaderboard screen
    GameObject* HUD_Mission = nullptr;         // the mission screen (not driven here)
    Animator* Skin = nullptr;                  // attention animation of the skin button ("actif")
    Animator* Mission = nullptr;               // ... of the mission button
    Animator* Upgrades = nullptr;              // ... of the upgrades button
    Animator* Decor = nullptr;                 // ... of the decor button
    Animator* BuySkin = nullptr;               // ... of the buy-a-skin button
    Animator* ScoreBoard = nullptr;            // ... of the leaderboard button

    // The attention animations, on or off.
    void SkinAnimation(bool istrue) { set(Skin, names::param::actif, istrue); }             // skin button
    void MissionAnimation(bool istrue) { set(Mission, names::param::actif, istrue); }       // missions
    void UpgradesAnimation(bool istrue) { set(Upgrades, names::param::actif, istrue); }     // upgrades
    void DecorAnimation(bool istrue) { set(Decor, names::param::actif, istrue); }           // decor
    void BuySkinAnimation(bool istrue) { set(BuySkin, names::param::actif, istrue); }       // buy a skin
    void ScoreBoardAnimation(bool istrue) { set(ScoreBoard, names::param::actif, istrue); } // leaderboard
    void BackHUDPrincipale() { set(animatorHUDPrincipale, names::param::Active, false); }  // main screen away
    void ActiveHUDPrincipale() { set(animatorHUDPrincipale, names::param::Active, true); } // main screen back
    void HUDBasicToMissions() { set(animatorHUDPrincipale, names::param::Active, false); } // main screen away
    void AffichageHUDClassement() { startSequence(showClassement()); } // leaderboard screen in 1.29 s
    void references(References& r) override;

  private:
    static void set(Animator* a, std::string_view name, bool v) {
        if (a)
            a->setBool(name, v);
    }
    Sequence showClassement(); // AffichageHUDClassement's wait, then the leaderboard screen
};

} // namespace tessaro
