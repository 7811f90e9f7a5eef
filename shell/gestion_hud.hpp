#pragma once
// Menu screens and their timed transitions (`GestionHUD`), and the menu's attention animations
// (`GestionAnimation`). Transitions wait in game time, then activate the arriving screen; hiding the
// leaving screen is left to its own animation or to the widget that started the transition.
#include "foundations/names.hpp"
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

    void SkinAnimation(bool istrue) { set(Skin, names::param::actif, istrue); }
    void MissionAnimation(bool istrue) { set(Mission, names::param::actif, istrue); }
    void UpgradesAnimation(bool istrue) { set(Upgrades, names::param::actif, istrue); }
    void DecorAnimation(bool istrue) { set(Decor, names::param::actif, istrue); }
    void BuySkinAnimation(bool istrue) { set(BuySkin, names::param::actif, istrue); }
    void ScoreBoardAnimation(bool istrue) { set(ScoreBoard, names::param::actif, istrue); }
    void BackHUDPrincipale() { set(animatorHUDPrincipale, names::param::Active, false); }
    void ActiveHUDPrincipale() { set(animatorHUDPrincipale, names::param::Active, true); }
    void HUDBasicToMissions() { set(animatorHUDPrincipale, names::param::Active, false); }
    void AffichageHUDClassement() { startSequence(showClassement()); }
    void references(References& r) override;

  private:
    static void set(Animator* a, std::string_view name, bool v) {
        if (a)
            a->setBool(name, v);
    }
    Sequence showClassement();
};

} // namespace tessaro
