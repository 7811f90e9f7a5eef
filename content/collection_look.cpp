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

void framePage(Scene& s, GameObject& screen, float halfWidth) {
    const float side = 2400; // wider than any screen's half
    std::vector<GameObject*> before(screen.children());
    // The panels take the pointer too: what lies behind them is not to be picked.
    for (float sign : {-1.f, 1.f})
        panel(s, &screen, screen.name() + (sign < 0 ? " left" : " right"),
              {{0.5f, 0.5f}, {sign * (halfWidth + side / 2), 0}, {side, 1080}}, kSidePanel)
            .getComponent<Panel>()
            ->raycastTarget = true;
    // What the screen already shows (its title, its back button) stays in front of the panels.
    GameObject& front = panel(s, &screen, screen.name() + " front", {{0.5f, 0.5f}, {0, 0}, {1920, 1080}});
    for (GameObject* o : before)
        o->setParent(&front, false);
}

void walletPlate(Scene& s, GameObject& screen, Text*& out) {
    GameObject& wallet =
        panel(s, &screen, screen.name() + " wallet", {{0.9f, 0.92f}, {0, 0}, {260, 90}}, kBadge);
    gemIcon(s, wallet);
    out = &label(s, &wallet, screen.name() + " coins", "0", {{0.62f, 0.5f}, {0, 0}, {170, 80}}, 52, kInk);
}

} // namespace tessaro::content
