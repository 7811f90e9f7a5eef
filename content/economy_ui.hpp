#pragma once
// Look and small pieces shared by the economy's screens.
#include <string_view>

#include "content/builders.hpp"
#include "content/palette.hpp"

namespace tessaro::content::economy {

inline constexpr Color kGemGreen = Color::rgb8(40, 200, 120); // the gem pictures of the interface

// A gem picture.
inline Image& gemIcon(Scene& s, GameObject* parent, std::string_view name, RectDef r,
                      Color tint = kGemGreen) {
    auto& img = s.create(std::string(name), parent).addComponent<Image>();
    img.rect = layout(r);
    img.picture = "gem";
    img.color = tint;
    img.raycastTarget = false;
    return img;
}

// A plain coloured rectangle.
inline Image& swatch(Scene& s, GameObject* parent, std::string_view name, RectDef r, Color c) {
    auto& img = s.create(std::string(name), parent).addComponent<Image>();
    img.rect = layout(r);
    img.color = c;
    img.raycastTarget = false;
    return img;
}

// A screen's own wallet, a card with a gem and the amount, right over the menu's wallet (which it hides
// while the screen is open, so only the amount the screen keeps up to date shows); returns the amount's
// label.
inline Text& walletCard(Scene& s, GameObject* parent, std::string_view name) {
    RectDef r{{0.9f, 0.92f}, {0, 0}, {260, 90}};
    GameObject& card = panel(s, parent, name, r, Color::rgb8(232, 240, 248));
    card.getComponent<Widget>()->rect = pinned({1, 1}, {62, 41}, r.size); // where the menu's wallet is
    gemIcon(s, &card, std::string(name) + " gem", {{0.18f, 0.5f}, {0, 0}, {50, 50}});
    return label(s, &card, std::string(name) + " amount", "0", {{0.62f, 0.5f}, {0, 0}, {170, 80}}, 52, kInk);
}

} // namespace tessaro::content::economy
