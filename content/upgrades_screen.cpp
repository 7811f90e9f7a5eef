/*
 * Builds the upgrades screen: a wallet, a card with one row per upgrade, and the effect shown for
 * a purchase. A table of line definitions drives it: each entry gives a row its texts and the
 * addresses of the shop's widget pointers, which the row builder fills. Buying itself stays in
 * gestionUpgrades, which gets the key of the clicked row. The menu's entry button and the cube are
 * looked up by name while building, so both must exist beforehand for their clicks and updates to
 * be wired.
 */
#include "collection/gestion_upgrades.hpp"
#include "content/economy.hpp"
#include "content/look.hpp"
#include "foundations/names.hpp"
#include "run/deplacemennt.hpp"
#include "track/obstacles_pickups.hpp"

namespace tessaro::content {

namespace {
// One upgrade's line: what it raises, its level, its price and its BUY.
struct LineDef {
    const char* caption;
    const char* hint;
    // These three point at the shop's own fields; upgradeLine writes the widgets it makes through
    // them, so none may be null.
    Text** level;
    Text** price;
    Button** buy;
    const char* buyName;
    std::string_view key;
};

// The line of the i-th upgrade on the card.
void upgradeLine(Scene& s, GameObject& card, gestionUpgrades& shop, const LineDef& d, size_t i) {
    // The caption is also the stem of the row's object names, so two upgrades with the same
    // caption would get the same names.
    std::string name = std::string("Upgrade ") + d.caption;
    GameObject& row = panel(s, {.parent = &card,
                                .name = name,
                                .at = {0.5f, 0.8f - 0.3f * static_cast<float>(i)},
                                .size = {1040, 170},
                                .color = Color::rgb8(240, 243, 248)});
    // Centred at 0.27 of the 1040-wide row and 520 wide, the text spans about 21 to 541, just
    // short of the level, which starts at 549.
    Text& caption = label(s, {.parent = &row,
                              .name = name + " caption",
                              .text = d.caption,
                              .at = {0.27f, 0.66f},
                              .size = {520, 60},
                              .fontSize = 40,
                              .color = kInk,
                              .bold = true});
    caption.align = TextAlign::Left;
    Text& hint = label(s, {.parent = &row,
                           .name = name + " hint",
                           .text = d.hint,
                           .at = {0.27f, 0.3f},
                           .size = {520, 50},
                           .fontSize = 26,
                           .color = kInk});
    hint.align = TextAlign::Left;
    *d.level = &label(s, {.parent = &row,
                          .name = name + " level",
                          .text = "1",
                          .at = {0.6f, 0.5f},
                          .size = {150, 90},
                          .fontSize = 64,
                          .color = kAccent,
                          .bold = true});
    gemIcon(s, {.parent = &row, .name = name + " gem", .at = {0.71f, 0.5f}, .size = {40, 40}});
    *d.price = &label(s, {.parent = &row,
                          .name = name + " price",
                          .text = "0",
                          .at = {0.785f, 0.5f},
                          .size = {120, 60},
                          .fontSize = 38,
                          .color = kInk});
    *d.buy = &button(s, {.parent = &row,
                         .name = d.buyName,
                         .caption = "BUY",
                         .at = {0.92f, 0.5f},
                         .size = {150, 90},
                         .color = kAccent});
    // The handler copies the shop's address and the key, since d refers to an array local to
    // buildUpgradesScreen that is gone by the time of a click.
    gestionUpgrades* g = &shop;
    std::string_view key = d.key;
    (*d.buy)->onClick.add([g, key] { g->BuySomething(key); });
}

// The purchase effect: a "+1" that rises from the level it raised.
void purchaseEffect(Scene& s, GameObject& screen, gestionUpgrades& shop) {
    // Starts inactive and is handed to the shop through Animation.
    GameObject& effect = s.create("Upgrade effect", &screen);
    auto& plus = effect.addComponent<Text>();
    plus.rect = layout({.size = {160, 70}});
    plus.text = "+1";
    plus.fontSize = 52;
    plus.bold = true;
    plus.color = Color::rgb8(20, 160, 90);
    auto& rise = effect.addComponent<Animator>();
    rise.addState("Rise", slideClip(&effect, {0, 20}, {0, 120}, 1, 0, 1.2f));
    effect.setActive(false);
    shop.Animation = &effect;
}
} // namespace

void buildUpgradesScreen(Scene& s, GameObject& screen, Button& back) {
    auto& shop = s.create(names::object::Upgrades, &screen).addComponent<gestionUpgrades>();
    shop.Coins = &walletCard(s, &screen, "Upgrades wallet");

    // The lines sit on the right: the camera's upgrades view shows the cube on the left.
    GameObject& card = panel(s, {.parent = &screen,
                                 .name = "Upgrades card",
                                 .at = {0.66f, 0.45f},
                                 .size = {1080, 620},
                                 // In a portrait window, low, under the cube (the view's middle, left), in
                                 // a tall frame just wide enough for the card.
                                 .portrait = portraitAt({.at = {0.5f, 0.2f}, .size = {1080, 620}}),
                                 .color = kCard});
    // The screen must already carry a Widget. The frame leaves 40 units on either side of the
    // 1080-wide card.
    screen.getComponent<Widget>()->rect.portrait.frame = {1160, 2062};
    // Entries follow LineDef's field order; level and price have the same type, so swapping them
    // would still compile.
    const LineDef lines[] = {
        {"GEMS PER GEM", "each gem picked up counts this many times", &shop.Text_GemmesCollected,
         &shop.Prix_GemmesCollected, &shop.Button_GemmesCollected, names::object::Button_GemmesCollected,
         keys::GemmesM},
        {"SLOW-MOTION LENGTH", "a double tap's slow motion lasts longer", &shop.Text_slowMotionDuration,
         &shop.prix_slowMotionDuration, &shop.Button_slowMotionDuration,
         names::object::Button_slowMotionDuration, keys::SlowMotionDuration},
        {"SLOW-MOTION STRENGTH", "a double tap slows time down further", &shop.Text_StrenghtSlowMotion,
         &shop.prix_StrenghtSlowMotion, &shop.Button_StrenghtSlowMotion,
         names::object::Button_StrenghtSlowMotion, keys::SlowMotionStreght},
    };
    // The index places the rows from the top at 0.8, 0.5 and 0.2 of the card's height: 186 units
    // apart for rows 170 high. A fourth would be centred at -0.1, below the card.
    for (size_t i = 0; i < std::size(lines); ++i)
        upgradeLine(s, card, shop, lines[i], i);
    purchaseEffect(s, screen, shop);

    gestionUpgrades* g = &shop;
    // Without this button the screen is still built, but shop.Upgrade is not set here and no click
    // leads to Affichage.
    if (Button* entry = named<Button>(s, names::object::UpgradesButton)) {
        shop.Upgrade = entry;
        entry->onClick.add([g] { g->Affichage(); });
    }
    // Looked up once, so the handler keeps this cube, or null, for good. GoBack runs before the
    // wallet update.
    Deplacemennt* player = named<Deplacemennt>(s, names::object::Cube);
    back.onClick.add([g, player] {
        g->GoBack();
        if (player)
            player->UpdateEmeraude(); // the menu's wallet shows what the purchases left
    });
}

} // namespace tessaro::content
