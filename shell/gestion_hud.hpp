#pragma once
// Menu screens and their timed transitions (`GestionHUD`), and the menu's attention animations
// (`GestionAnimation`). Transitions wait in game time, then activate the arriving screen; hiding the
// leaving screen is left to its own animation or to the widget that started the transition.
#include "platform/animation.hpp"
#include "platform/scene.hpp"

namespace tessaro {

class GestionHUD : public ComponentOf<GestionHUD> {
  public:
    GameObject* HUD_Basique = nullptr;
    GameObject* HUD_Skin = nullptr;
    GameObject* HUD_roullette = nullptr;

    void BasiqueToSkin() { startSequence(activateAfter(1.2f, HUD_Skin)); }
    void SkinToBasique() { startSequence(activateAfter(1.1f, HUD_Basique)); }
    void BasiqueToRoullette() { startSequence(activateAfter(1.0f, HUD_roullette)); }
    void RoulletteToBasic() { startSequence(activateAfter(1.2f, HUD_Basique)); }
    void remapReferences(const ReferenceMap& m) override {
        m.remap(HUD_Basique);
        m.remap(HUD_Skin);
        m.remap(HUD_roullette);
    }

  private:
    Sequence activateAfter(float seconds, GameObject* screen);
};

class GestionAnimation : public ComponentOf<GestionAnimation> {
  public:
    Animator* animatorHUDPrincipale = nullptr;
    Animator* AnimatorMission = nullptr;
    GameObject* HUD_Classement = nullptr;
    GameObject* HUD_Mission = nullptr;
    Animator* Skin = nullptr;
    Animator* Mission = nullptr;
    Animator* Upgrades = nullptr;
    Animator* Decor = nullptr;
    Animator* BuySkin = nullptr;
    Animator* ScoreBoard = nullptr;

    void SkinAnimation(bool istrue) { set(Skin, "actif", istrue); }
    void MissionAnimation(bool istrue) { set(Mission, "actif", istrue); }
    void UpgradesAnimation(bool istrue) { set(Upgrades, "actif", istrue); }
    void DecorAnimation(bool istrue) { set(Decor, "actif", istrue); }
    void BuySkinAnimation(bool istrue) { set(BuySkin, "actif", istrue); }
    void ScoreBoardAnimation(bool istrue) { set(ScoreBoard, "actif", istrue); }
    void BackHUDPrincipale() { set(animatorHUDPrincipale, "Active", false); }
    void ActiveHUDPrincipale() { set(animatorHUDPrincipale, "Active", true); }
    void HUDBasicToMissions() { set(animatorHUDPrincipale, "Active", false); }
    void AffichageHUDClassement() { startSequence(showClassement()); }
    void remapReferences(const ReferenceMap& m) override;

  private:
    static void set(Animator* a, const char* name, bool v) {
        if (a)
            a->setBool(name, v);
    }
    Sequence showClassement();
};

} // namespace tessaro
