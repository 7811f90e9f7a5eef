/*
 * Shared finishing touches for screens already built: restyling a title, toggling the menu blur
 * from a button, making gem and wallet widgets, giving widgets a portrait placement and framing a
 * page with side panels. Screens and their parts are tied together by name, a title being found as
 * the screen's name plus " title", so these helpers run after the objects they look up exist.
 * Portrait offsets are shifts added to the landscape offset, which is why several helpers subtract
 * one from the other.
 */
#include "content/look.hpp"

#include <string>
#include <vector>

#include "content/builders.hpp"
#include "foundations/names.hpp"

namespace tessaro::content {

// Replaces the title's whole rect, its portrait part included, so titleInPortrait has to come
// after this call. A screen without a Panel or a title skips that step.
void restyleScreen(Scene& s, GameObject& screen) {
    if (auto* background = screen.getComponent<Panel>())
        background->color = {0, 0, 0, 0};
    if (GameObject* title = s.findAny(screen.name() + " title"))
        if (auto* t = title->getComponent<Text>()) {
            t->rect = layout({.at = {0.5f, 0.955f}, .size = {700, 80}});
            t->fontSize = 64;
            t->color = kSoft;
        }
}

// The offset in r goes through as a shift on the title's landscape offset, whereas placeInPortrait
// takes the final position.
void titleInPortrait(Scene& s, GameObject& screen, RectDef r) {
    if (GameObject* title = s.findAny(screen.name() + " title"))
        title->getComponent<Widget>()->rect.portrait = portraitAt(r);
}

// Both objects are looked up now, not at the press: if either is not made yet, no listener is
// added. Each call adds one more listener.
void blurOnPress(Scene& s, const char* button, bool blurred) {
    GameObject* blur = s.findAny(names::object::MenuBlur);
    auto* b = named<Button>(s, button);
    if (blur && b)
        b->onClick.add([blur, blurred] { blur->setActive(blurred); });
}

Image& gemIcon(Scene& s, const GemDef& d) {
    return image(s, {.parent = d.parent,
                     .name = d.name,
                     .picture = picture::Gem,
                     .at = d.at,
                     .offset = d.offset,
                     .size = d.size,
                     .portrait = d.portrait,
                     .color = d.tint,
                     .raycastTarget = d.raycastTarget});
}

Wallet wallet(Scene& s, const WalletDef& d) {
    GameObject& plate = panel(s, {.parent = d.parent,
                                  .name = d.name,
                                  .size = {260, 90},
                                  .pinned = Pin{{1, 1}, {62, 41}},
                                  .color = d.plate});
    Image& gem = gemIcon(s, {.parent = &plate, .name = d.gemName, .raycastTarget = d.gemTakesPresses});
    Text& amount = label(s, {.parent = &plate,
                             .name = d.amountName,
                             .text = "0",
                             .at = {0.62f, 0.5f},
                             .size = {170, 80},
                             .fontSize = 52,
                             .color = kInk});
    return {plate, gem, amount};
}

// Returns the amount label itself: Wallet holds it by reference, so it outlives the temporary
// Wallet.
Text& walletCard(Scene& s, GameObject* parent, std::string_view name) {
    const std::string n(name);
    return wallet(s, {.parent = parent,
                      .name = n,
                      .gemName = n + " gem",
                      .amountName = n + " amount",
                      .plate = kCardPlate})
        .amount;
}

// For a screen named "Shop" the plate is "Shop wallet", its gem "Shop wallet gem" and its amount
// "Shop coins".
void walletPlate(Scene& s, GameObject& screen, Text*& out) {
    const std::string plate = screen.name() + " wallet"; // over the menu's wallet
    out = &wallet(s, {.parent = &screen,
                      .name = plate,
                      .gemName = plate + " gem",
                      .amountName = screen.name() + " coins",
                      .gemTakesPresses = true})
               .amount;
}

// Takes the offset wanted in portrait and stores the difference: a widget at x -120 wanted at 0
// gets a shift of 120. Set the landscape rect first, as a later change to it moves the portrait
// place too.
void placeInPortrait(Widget& w, RectDef r) {
    r.offset = r.offset - w.rect.offset;
    w.rect.portrait = portraitAt(r);
}

// The object must carry a Widget. A button passed this way keeps its caption's portrait size
// unchanged; pass the Button to resize both.
void placeInPortrait(GameObject& o, RectDef r) {
    placeInPortrait(*o.getComponent<Widget>(), r);
}

void placeInPortrait(Button& b, RectDef r) {
    // The cast selects the Widget overload; without it this function would call itself forever.
    placeInPortrait(static_cast<Widget&>(b), r);
    for (GameObject* child : b.gameObject().children())
        if (auto* caption = child->getComponent<Text>())
            caption->rect.portrait = portraitAt({.size = r.size});
}

void framePage(Scene& s, GameObject& screen, float halfWidth, std::optional<PortraitPage> portrait) {
    // Wider than any screen's half and taller than any screen, whatever the frame's shrink: they run past
    // the window's edges.
    const float side = 2400, tall = 4000;
    // A copy, because the panels made below join the screen's children and must not move to the
    // front with the older ones.
    std::vector<GameObject*> before(screen.children());
    // The panels take the pointer too: what lies behind them is not to be picked.
    for (float way : {-1.f, 1.f}) {
        // The centre lies half a panel beyond the page, so the inner edge falls on halfWidth: for
        // 700, centre 1900 and edge 700. A portrait halfWidth of 500 shifts it by -200, to edge
        // 500.
        GameObject& mask = panel(s, {.parent = &screen,
                                     .name = screen.name() + (way < 0 ? " left" : " right"),
                                     .at = {0.5f, 0.5f},
                                     .offset = {way * (halfWidth + side / 2), 0},
                                     .size = {side, tall},
                                     .color = kSidePanel});
        mask.getComponent<Panel>()->raycastTarget = true;
        mask.getComponent<Widget>()->rect.bleeds = true;
        if (portrait)
            mask.getComponent<Widget>()->rect.portrait =
                portraitAt({.at = {0.5f, 0.5f},
                            .offset = {way * (portrait->halfWidth - halfWidth), 0},
                            .size = {side, tall}});
        // Above and below the page, where a taller window shows more than the page.
        GameObject& band = panel(s, {.parent = &screen,
                                     .name = screen.name() + (way < 0 ? " below" : " above"),
                                     .at = {0.5f, 0.5f},
                                     .offset = {0, way * (540 + tall / 2)},
                                     .size = {2 * halfWidth, tall},
                                     .color = kSidePanel});
        band.getComponent<Panel>()->raycastTarget = true;
        band.getComponent<Widget>()->rect.bleeds = true;
        if (portrait) {
            // The shift adds to the landscape offset, (540 + tall / 2) away from the middle.
            const float edge = way < 0 ? portrait->bottom : portrait->top;
            // With bottom at -700 the shift is -700 + 540 = -160, which moves the centre from
            // -2540 to -2700 and puts the band's upper edge, 2000 higher, at -700.
            band.getComponent<Widget>()->rect.portrait =
                portraitAt({.at = {0.5f, 0.5f},
                            .offset = {0, edge - way * 540},
                            .size = {2 * portrait->halfWidth, tall}});
        }
    }
    // What the screen already shows (its title, its back button) stays in front of the panels, laid out
    // as the screen lays it out.
    GameObject& front =
        screenPanel(s, &screen, screen.name() + " front", {0, 0, 0, 0}, portrait ? kColumn : kFull);
    for (GameObject* o : before)
        o->setParent(&front, false);
}

} // namespace tessaro::content
