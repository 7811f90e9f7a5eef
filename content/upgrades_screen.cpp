#include "collection/gestion_upgrades.hpp"
#include "content/economy.hpp"
#include "content/economy_ui.hpp"
#include "foundations/names.hpp"
#include "run/deplacemennt.hpp"
#include "track/obstacles_pickups.hpp"

namespace tessaro::content {

using namespace economy;

void buildUpgradesScreen(Scene& s, GameObject& screen, Button& back) {
    auto& shop = s.create(names::object::Upgrades, &screen).addComponent<gestionUpgrades>();
    shop.Coins = &walletCard(s, &screen, "Upgrades wallet");

    // The lines sit on the right: the camera's upgrades view shows the cube on the left.
    GameObject& card = panel(s, &screen, "Upgrades card", {{0.66f, 0.45f}, {0, 0}, {1080, 620}}, kCard);
    // In a portrait window, low, under the cube (the view's middle, left), in a tall frame just wide
    // enough for the card.
    card.getComponent<Widget>()->rect.portrait = portraitAt({{0.5f, 0.2f}, {0, 0}, {1080, 620}});
    screen.getComponent<Widget>()->rect.portrait.frame = {1160, 2062};
    struct LineDef {
        const char* caption;
        const char* hint;
        Text** level;
        Text** price;
        Button** buy;
        const char* buyName;
        std::string_view key;
    };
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
    for (size_t i = 0; i < std::size(lines); ++i) {
        const LineDef& d = lines[i];
        std::string name = std::string("Upgrade ") + d.caption;
        GameObject& row =
            panel(s, &card, name, {{0.5f, 0.8f - 0.3f * static_cast<float>(i)}, {0, 0}, {1040, 170}},
                  Color::rgb8(240, 243, 248));
        Text& caption =
            label(s, &row, name + " caption", d.caption, {{0.27f, 0.66f}, {0, 0}, {520, 60}}, 40, kInk);
        caption.bold = true;
        caption.align = TextAlign::Left;
        Text& hint = label(s, &row, name + " hint", d.hint, {{0.27f, 0.3f}, {0, 0}, {520, 50}}, 26, kInk);
        hint.align = TextAlign::Left;
        *d.level = &label(s, &row, name + " level", "1", {{0.6f, 0.5f}, {0, 0}, {150, 90}}, 64, kAccent);
        (*d.level)->bold = true;
        gemIcon(s, &row, name + " gem", {{0.71f, 0.5f}, {0, 0}, {40, 40}});
        *d.price = &label(s, &row, name + " price", "0", {{0.785f, 0.5f}, {0, 0}, {120, 60}}, 38, kInk);
        *d.buy = &button(s, &row, d.buyName, "BUY", {{0.92f, 0.5f}, {0, 0}, {150, 90}}, kAccent);
        gestionUpgrades* g = &shop;
        std::string_view key = d.key;
        (*d.buy)->onClick.add([g, key] { g->BuySomething(key); });
    }

    // The purchase effect: a "+1" that rises from the level it raised.
    GameObject& effect = s.create("Upgrade effect", &screen);
    auto& plus = effect.addComponent<Text>();
    plus.rect = layout({{0.5f, 0.5f}, {0, 0}, {160, 70}});
    plus.text = "+1";
    plus.fontSize = 52;
    plus.bold = true;
    plus.color = Color::rgb8(20, 160, 90);
    auto& rise = effect.addComponent<Animator>();
    rise.addState("Rise", slideClip(&effect, {0, 20}, {0, 120}, 1, 0, 1.2f));
    effect.setActive(false);
    shop.Animation = &effect;

    gestionUpgrades* g = &shop;
    if (Button* entry = named<Button>(s, names::object::UpgradesButton)) {
        shop.Upgrade = entry;
        entry->onClick.add([g] { g->Affichage(); });
    }
    Deplacemennt* player = named<Deplacemennt>(s, names::object::Cube);
    back.onClick.add([g, player] {
        g->GoBack();
        if (player)
            player->UpdateEmeraude(); // the menu's wallet shows what the purchases left
    });
}

} // namespace tessaro::content
