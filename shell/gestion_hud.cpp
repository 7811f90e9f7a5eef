#include "shell/gestion_hud.hpp"

namespace tessaro {

Sequence GestionHUD::activateAfter(float seconds, GameObject* screen) {
    co_await WaitGameSeconds{seconds};
    if (screen)
        screen->setActive(true);
}

Sequence GestionAnimation::showClassement() {
    co_await WaitGameSeconds{1.29f};
    if (HUD_Classement)
        HUD_Classement->setActive(true);
}

void GestionAnimation::remapReferences(const ReferenceMap& m) {
    m.remap(animatorHUDPrincipale);
    m.remap(AnimatorMission);
    m.remap(HUD_Classement);
    m.remap(HUD_Mission);
    m.remap(Skin);
    m.remap(Mission);
    m.remap(Upgrades);
    m.remap(Decor);
    m.remap(BuySkin);
    m.remap(ScoreBoard);
}

} // namespace tessaro
