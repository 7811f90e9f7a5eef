#include "shell/gestion_hud.hpp"

namespace tessaro {

Sequence GestionHUD::activateAfter(float seconds, GameObject* screen) {
    co_await WaitGameSeconds{seconds};
    setActive(screen, true);
}

Sequence GestionAnimation::showClassement() {
    co_await WaitGameSeconds{1.29f};
    setActive(HUD_Classement, true);
}

void GestionAnimation::references(References& r) {
    r(TESSARO_REF(animatorHUDPrincipale));
    r(TESSARO_REF(AnimatorMission), Need::Optional); // not driven here
    r(TESSARO_REF(HUD_Classement));
    r(TESSARO_REF(HUD_Mission), Need::Optional); // not driven here
    // A menu entry without an attention animation simply never calls for attention.
    r(TESSARO_REF(Skin), Need::Optional);
    r(TESSARO_REF(Mission), Need::Optional);
    r(TESSARO_REF(Upgrades), Need::Optional);
    r(TESSARO_REF(Decor), Need::Optional);
    r(TESSARO_REF(BuySkin), Need::Optional);
    r(TESSARO_REF(ScoreBoard), Need::Optional);
}

} // namespace tessaro
