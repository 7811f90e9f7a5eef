#include "content/collection_look.hpp"

#include <string>
#include <vector>

#include "content/builders.hpp"
#include "foundations/names.hpp"

namespace tessaro::content {

void restyleScreen(Scene& s, GameObject& screen) {
    if (auto* background = screen.getComponent<Panel>())
        background->color = {0, 0, 0, 0};
    if (GameObject* title = s.findAny(screen.name() + " title"))
        if (auto* t = title->getComponent<Text>()) {
            t->rect = layout({{0.5f, 0.955f}, {0, 0}, {700, 80}});
            t->fontSize = 64;
            t->color = kSoft;
        }
}

void blurOnPress(Scene& s, const char* button, bool blurred) {
    GameObject* blur = s.findAny(names::object::MenuBlur);
    auto* b = named<Button>(s, button);
    if (blur && b)
        b->onClick.add([blur, blurred] { blur->setActive(blurred); });
}

void gemIcon(Scene& s, GameObject& plate) {
    auto& gem = s.create(plate.name() + " gem", &plate).addComponent<Image>();
    gem.rect = layout({{0.18f, 0.5f}, {0, 0}, {50, 50}});
    gem.picture = "gem";
    gem.color = Color::rgb8(40, 200, 120);
}

void placeInPortrait(Widget& w, RectDef r) {
    r.offset = r.offset - w.rect.offset;
    w.rect.portrait = portraitAt(r);
}
void placeInPortrait(GameObject& o, RectDef r) {
    placeInPortrait(*o.getComponent<Widget>(), r);
}
void placeInPortrait(Button& b, RectDef r) {
    placeInPortrait(static_cast<Widget&>(b), r);
    for (GameObject* child : b.gameObject().children())
        if (auto* caption = child->getComponent<Text>())
            caption->rect.portrait = portraitAt({{0.5f, 0.5f}, {0, 0}, r.size});
}

void framePage(Scene& s, GameObject& screen, float halfWidth, std::optional<PortraitPage> portrait) {
    // Wider than any screen's half and taller than any screen, whatever the frame's shrink: they run past
    // the window's edges.
    const float side = 2400, tall = 4000;
    std::vector<GameObject*> before(screen.children());
    // The panels take the pointer too: what lies behind them is not to be picked.
    for (float way : {-1.f, 1.f}) {
        GameObject& mask = panel(s, &screen, screen.name() + (way < 0 ? " left" : " right"),
                                 {{0.5f, 0.5f}, {way * (halfWidth + side / 2), 0}, {side, tall}}, kSidePanel);
        mask.getComponent<Panel>()->raycastTarget = true;
        mask.getComponent<Widget>()->rect.bleeds = true;
        if (portrait)
            mask.getComponent<Widget>()->rect.portrait =
                portraitAt({{0.5f, 0.5f}, {way * (portrait->halfWidth - halfWidth), 0}, {side, tall}});
        // Above and below the page, where a taller window shows more than the page.
        GameObject& band =
            panel(s, &screen, screen.name() + (way < 0 ? " below" : " above"),
                  {{0.5f, 0.5f}, {0, way * (540 + tall / 2)}, {2 * halfWidth, tall}}, kSidePanel);
        band.getComponent<Panel>()->raycastTarget = true;
        band.getComponent<Widget>()->rect.bleeds = true;
        if (portrait) {
            // The shift adds to the landscape offset, (540 + tall / 2) away from the middle.
            const float edge = way < 0 ? portrait->bottom : portrait->top;
            band.getComponent<Widget>()->rect.portrait =
                portraitAt({{0.5f, 0.5f}, {0, edge - way * 540}, {2 * portrait->halfWidth, tall}});
        }
    }
    // What the screen already shows (its title, its back button) stays in front of the panels, laid out
    // as the screen lays it out.
    GameObject& front = screenPanel(s, &screen, screen.name() + " front", {0, 0, 0, 0},
                                    portrait ? Vec2{1080, 1920} : Vec2{1920, 1080});
    for (GameObject* o : before)
        o->setParent(&front, false);
}

void walletPlate(Scene& s, GameObject& screen, Text*& out) {
    GameObject& wallet =
        panel(s, &screen, screen.name() + " wallet", {{0.9f, 0.92f}, {0, 0}, {260, 90}}, kBadge);
    wallet.getComponent<Widget>()->rect = pinned({1, 1}, {62, 41}, {260, 90}); // over the menu's wallet
    gemIcon(s, wallet);
    out = &label(s, &wallet, screen.name() + " coins", "0", {{0.62f, 0.5f}, {0, 0}, {170, 80}}, 52, kInk);
}

} // namespace tessaro::content
