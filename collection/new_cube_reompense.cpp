/*
 * Runs the won block's presentation from opening to clean-up. newCubeRecompense swaps the screens
 * and builds an enlarged copy with its own spin and a body without gravity; update then turns that
 * body with finger drags. Get and Set both go through close, which starts a timed sequence, and
 * Set also has the shop wear the block. The copy is held by object id and outlasts the two
 * component pointers, which are cleared on closing.
 */
#include "collection/new_cube_reompense.hpp"

#include "collection/skin.hpp"
#include "collection/skin_catalogue.hpp"
#include "platform/runtime/runtime.hpp"
#include "run/cam.hpp"
#include "shell/gestion_hud.hpp"

namespace tessaro {

void NewCubeReompense::references(References& r) {
    r(TESSARO_REF(particulesSystem));
    r(TESSARO_REF(tirage_));
    r(TESSARO_REF(Fond));
    r(TESSARO_REF(HUD_Roullette));
    r(TESSARO_REF(HUD_Récompense));
    r(TESSARO_REF(HUD_Basique));
    r(TESSARO_REF(spawnPosition));
    r(TESSARO_REF(skin));
    r(TESSARO_REF(came));
    r(TESSARO_REF(Rareté));
    r(TESSARO_REF(menu), Need::Optional);                 // without it the menu comes back without its slide
    r(TESSARO_REF(cubeRecompense), Need::Optional);       // the presented copy's body
    r(TESSARO_REF(lastCubePresentation), Need::Optional); // its spin
    r(TESSARO_REF(source), Need::Optional);               // a silent reward
}

GameObject* NewCubeReompense::presented() const {
    return Présentation ? scene().get(Présentation) : nullptr;
}

void NewCubeReompense::newCubeRecompense(GameObject* won, std::string_view rarity) {
    if (particulesSystem)
        particulesSystem->gameObject().setActive(true);
    if (source)
        source->play();
    // Set looks the block up again by this id; 0 makes it pass null, and ChangeSkin then changes
    // nothing.
    _skin = won ? won->id() : 0;
    setActive(tirage_, false);
    setActive(Fond, true);
    setActive(HUD_Roullette, false);
    setActive(HUD_Récompense, true);
    if (won && spawnPosition) {
        GameObject& copy = scene().instantiate(*won, spawnPosition);
        copy.transform().setLocalScale({2.5f, 2.5f, 2.5f});
        auto& spin = copy.addComponent<Cube_Presentation>();
        spin.defaultrotationSpeed = 20;
        lastCubePresentation = &spin;
        copy.transform().setLocalPosition({0, 0, 0});
        auto& body = copy.addComponent<Rigidbody>();
        body.setUseGravity(false);
        cubeRecompense = &body;
        Présentation = copy.id();
    }
    if (Rareté) {
        Rareté->text = rarity;
        // A rarity that rarityOf does not recognise is still written, in the colour the label
        // already had.
        if (std::optional<Rarity> r = rarityOf(rarity))
            Rareté->color = rarityColour(*r);
    }
}

void NewCubeReompense::update() {
    if (!cubeRecompense)
        return;
    std::optional<Vec2> drag = firstTouchDrag(runtime().input(), lastTouchedPosition);
    if (!drag)
        return;
    // Cube_Presentation::update returns early on this flag, so from the first drag on only the
    // torque turns the copy.
    if (lastCubePresentation)
        lastCubePresentation->isChangement = true;
    sensitivity = 2.5f;
    // A drag of (10, 4) pixels gives a torque of -25 about y and -10 about x.
    cubeRecompense->addTorque({0, -drag->x * sensitivity, 0});
    cubeRecompense->addTorque({-drag->y * sensitivity, 0, 0});
}

void NewCubeReompense::close() {
    setActive(HUD_Récompense, false);
    if (came)
        came->desactiveAmélioration();
    startSequence(addCoinMission());
}

void NewCubeReompense::Get() {
    close();
    if (particulesSystem)
        particulesSystem->gameObject().setActive(false);
    // Cleared ahead of the copy's removal, 1.7 s later: update leaves the copy alone while it
    // waits.
    cubeRecompense = nullptr;
    lastCubePresentation = nullptr;
}

void NewCubeReompense::Set() {
    close();
    if (skin)
        skin->ChangeSkin(_skin ? scene().get(_skin) : nullptr);
    if (particulesSystem)
        particulesSystem->gameObject().setActive(false);
    cubeRecompense = nullptr;
    lastCubePresentation = nullptr;
}

Sequence NewCubeReompense::addCoinMission() {
    co_await WaitGameSeconds{1.7f};
    setActive(HUD_Basique, true);
    if (menu)
        menu->ActiveHUDPrincipale();
    setActive(Fond, false);
    if (GameObject* copy = presented())
        scene().destroy(*copy);
    Présentation = 0;
}

} // namespace tessaro
