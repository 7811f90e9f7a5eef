/*
 * Ties the scene's buttons to kMenuRoutes by position: awake gives each handler its row index, and
 * open and close use it for both the rule and the screen. A null hud, animations or cameraAnimator
 * skips only its own step.
 */
#include "shell/menu_screens.hpp"

namespace tessaro {

void MenuScreens::open(size_t route) {
    const MenuRoute& rule = kMenuRoutes[route];
    if (animations)
        animations->BackHUDPrincipale();
    if (rule.cameraView && cameraAnimator)
        cameraAnimator->setBool(rule.cameraView, true);
    switch (rule.arrival) {
    case Arrival::AtOnce:
        if (GameObject* screen = screens[route].screen)
            screen->setActive(true);
        break;
    // GestionHUD activates its own HUD_Skin, not screens[route].screen, so both must point to the
    // same object for close to hide what was opened.
    case Arrival::SkinShop:
        if (hud)
            hud->BasiqueToSkin();
        break;
    case Arrival::Roulette:
        if (hud)
            hud->BasiqueToRoullette();
        break;
    case Arrival::ByItsOwner:
        break;
    }
}

void MenuScreens::close(size_t route) {
    const MenuRoute& rule = kMenuRoutes[route];
    if (GameObject* screen = screens[route].screen)
        screen->setActive(false);
    if (animations)
        animations->ActiveHUDPrincipale();
    if (rule.cameraView && cameraAnimator)
        cameraAnimator->setBool(rule.cameraView, false);
    setActive(mainMenu, true);
}

void MenuScreens::awake() {
    for (size_t i = 0; i < kMenuRouteCount; ++i) {
        const Screen& s = screens[i];
        // The ranking entry gets no handler here, since its owner opens the screen; its back
        // button is still bound below.
        if (s.entry && kMenuRoutes[i].arrival != Arrival::ByItsOwner)
            s.entry->onClick.add([this, i] { open(i); });
        if (s.back)
            s.back->onClick.add([this, i] { close(i); });
    }
}

void MenuScreens::references(References& r) {
    for (size_t i = 0; i < kMenuRouteCount; ++i) {
        r.entry(screens[i].entry, "screens.entry", i);
        r.entry(screens[i].screen, "screens.screen", i);
        r.entry(screens[i].back, "screens.back", i);
    }
    r(TESSARO_REF(mainMenu));
    r(TESSARO_REF(hud));
    r(TESSARO_REF(animations));
    r(TESSARO_REF(cameraAnimator));
}

} // namespace tessaro
