#include <cctype>
#include <iterator>
#include <string>

#include "content/economy.hpp"
#include "content/look.hpp"
#include "foundations/keys.hpp"
#include "foundations/names.hpp"
#include "platform/runtime/runtime.hpp"
#include "run/deplacemennt.hpp"
#include "shell/gestion_hud.hpp"
#include "track/changement_decore.hpp"

namespace tessaro::content {

namespace {

// A small picture of the track in the theme's colours: sky, scenery on the horizon, the track with its
// borders, an obstacle and a gem.
void preview(Scene& s, GameObject& card, const ColorDécor& theme, const std::string& name) {
    GameObject& view =
        panel(s, {.parent = &card, .name = name + " preview", .at = {0.5f, 0.6f}, .size = {290, 250}});
    image(s, {.parent = &view,
              .name = name + " sky",
              .size = {290, 250},
              .color = theme.skyColor,
              .raycastTarget = false});
    image(s, {.parent = &view,
              .name = name + " fog",
              .at = {0.5f, 0.47f},
              .size = {290, 30},
              .color = Color{theme.fogColor.r, theme.fogColor.g, theme.fogColor.b, 0.7f},
              .raycastTarget = false});
    image(s, {.parent = &view,
              .name = name + " building",
              .at = {0.2f, 0.57f},
              .size = {40, 70},
              .color = theme.Batiment,
              .raycastTarget = false});
    image(s, {.parent = &view,
              .name = name + " scenery",
              .at = {0.83f, 0.53f},
              .size = {34, 34},
              .color = theme.scenery2,
              .raycastTarget = false});
    image(s, {.parent = &view,
              .name = name + " border",
              .at = {0.5f, 0.19f},
              .size = {290, 96},
              .color = theme.Bordure,
              .raycastTarget = false});
    image(s, {.parent = &view,
              .name = name + " ground",
              .at = {0.5f, 0.19f},
              .size = {250, 96},
              .color = theme.groundMaterial,
              .raycastTarget = false});
    image(s, {.parent = &view,
              .name = name + " obstacle",
              .at = {0.4f, 0.3f},
              .size = {44, 44},
              .color = theme.ObstacleMaterial,
              .raycastTarget = false});
    gemIcon(s, {.parent = &view,
                .name = name + " gem",
                .at = {0.68f, 0.26f},
                .size = {38, 38},
                .tint = theme.Emeraude});
}

// A theme the wallet cannot pay has its BUY out of reach, dimmed and passed by the focus, as the upgrades'
// and the roulette's are: pressed, it did nothing and said nothing.
void showAffordable(Changement_decore& decor) {
    const int wallet = decor.runtime().prefs().getInt(keys::Coin);
    GameObject* buy[] = {decor.Buy10k, decor.Buy100k, decor.Buy40k}; // in kPaidDecors' order
    for (size_t i = 0; i < std::size(kPaidDecors) && i < std::size(buy); ++i)
        if (Button* b = buy[i] ? buy[i]->getComponent<Button>() : nullptr)
            b->interactable = wallet > kPaidDecors[i].price;
}

} // namespace

namespace {
// The picture of the theme in use (its gem, in its colour), under the cards with what it says: beside
// the title it read as a stray gem.
void inUsePlate(Scene& s, GameObject& screen, Changement_decore& decor) {
    GameObject& inUse = panel(s, {.parent = &screen,
                                  .name = "Decor in use",
                                  .at = {0.5f, 0.09f},
                                  .size = {330, 96},
                                  .portrait = portraitAt({.at = {0.5f, 0.13f}, .size = {330, 96}}),
                                  .color = kCard});
    label(s, {.parent = &inUse,
              .name = "Decor in use caption",
              .text = "IN USE",
              .at = {0.4f, 0.5f},
              .size = {200, 70},
              .fontSize = 40,
              .color = kInk,
              .bold = true});
    decor.imageDecorHUD =
        &gemIcon(s, {.parent = &inUse, .name = "imageDecorHUD", .at = {0.8f, 0.5f}, .size = {64, 64}});
}

// A card's price: the gems it costs, or FREE.
void priceLine(Scene& s, GameObject& card, const std::string& name, int id) {
    int price = 0;
    for (const PaidDecor& d : kPaidDecors)
        if (d.id == id)
            price = d.price;
    if (price > 0) {
        gemIcon(s, {.parent = &card, .name = name + " price gem", .at = {0.3f, 0.26f}, .size = {40, 40}});
        label(s, {.parent = &card,
                  .name = name + " price",
                  .text = std::to_string(price),
                  .at = {0.58f, 0.26f},
                  .size = {180, 60},
                  .fontSize = 40,
                  .color = kInk});
    } else {
        label(s, {.parent = &card,
                  .name = name + " price",
                  .text = "FREE",
                  .at = {0.5f, 0.26f},
                  .size = {200, 60},
                  .fontSize = 40,
                  .color = kInk});
    }
}

// A card's control, in one place: APPLY, and for a theme to buy BUY until it is owned.
void cardControls(Scene& s, GameObject& card, Changement_decore& decor, size_t id) {
    GameObject** buy[] = {nullptr, &decor.Buy10k, &decor.Buy100k, &decor.Buy40k};
    GameObject** apply[] = {nullptr, &decor.set10k, &decor.set100k, &decor.set40k};
    const char* buyNames[] = {nullptr, names::object::Buy10k, names::object::Buy100k, names::object::Buy40k};
    const char* applyNames[] = {names::object::setDecor0, names::object::set10k, names::object::set100k,
                                names::object::set40k};
    const Vec2 controlAt{0.5f, 0.1f}, controlSize{250, 80};
    Button& set = button(s, {.parent = &card,
                             .name = applyNames[id],
                             .caption = "APPLY",
                             .at = controlAt,
                             .size = controlSize,
                             .color = kSoft});
    Changement_decore* d = &decor;
    if (id == 0) {
        set.onClick.add([d] { d->ChangeDécorMaterial(0); });
        return;
    }
    Button& purchase = button(s, {.parent = &card,
                                  .name = buyNames[id],
                                  .caption = "BUY",
                                  .at = controlAt,
                                  .size = controlSize,
                                  .color = kAccent});
    *buy[id] = &purchase.gameObject();
    *apply[id] = &set.gameObject();
    set.gameObject().setActive(false); // shown once the theme is owned
    void (Changement_decore::*op)() = id == 1   ? &Changement_decore::buy10k
                                      : id == 2 ? &Changement_decore::buy100k
                                                : &Changement_decore::buy40K;
    purchase.onClick.add([d, op] {
        (d->*op)();
        showAffordable(*d);
    });
    set.onClick.add([d, op] { (d->*op)(); });
}

// One card a theme: its name, its look, its price and the control that buys or applies it. In a portrait
// window two by two.
void themeCard(Scene& s, GameObject& screen, Changement_decore& decor, size_t id) {
    std::string name = std::string("Decor ") + decorName(static_cast<int>(id));
    GameObject& card = panel(s, {.parent = &screen,
                                 .name = name,
                                 .at = {0.2f + 0.2f * static_cast<float>(id), 0.45f},
                                 .size = {340, 560},
                                 .portrait = portraitAt({.at = {0.5f, id < 2 ? 0.64f : 0.33f},
                                                         .offset = {id % 2 == 0 ? -195.f : 195.f, 0},
                                                         .size = {340, 560}}),
                                 .color = kCard});
    std::string caption = decorName(static_cast<int>(id));
    for (char& c : caption)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    label(s, {.parent = &card,
              .name = name + " name",
              .text = caption,
              .at = {0.5f, 0.91f},
              .size = {320, 70},
              .fontSize = 44,
              .color = kInk,
              .bold = true});
    preview(s, card, decor.colorDécor[id], name);
    priceLine(s, card, name, static_cast<int>(id));
    cardControls(s, card, decor, id);
}

// The menu entry refreshes the screen and calms its own call for attention; it calls again from the
// menu while a theme is affordable.
void wireMenuEntry(Scene& s, Changement_decore& decor) {
    Changement_decore* d = &decor;
    GestionAnimation* attention = named<GestionAnimation>(s, names::object::HUDAnimations);
    if (Button* entry = named<Button>(s, names::object::DecorButton)) {
        entry->onClick.add([d, attention] {
            d->affichage();
            showAffordable(*d);
            if (attention)
                attention->DecorAnimation(false);
        });
        if (attention)
            attention->Decor = &attentionAnimation(s, *entry);
    }
    if (attention) {
        decor._GestionAnimation = attention;
        if (Button* ranking = named<Button>(s, names::object::RankingButton))
            attention->ScoreBoard = &attentionAnimation(s, *ranking);
    }
}
} // namespace

void buildDecorScreen(Scene& s, GameObject& screen, Button& back) {
    Changement_decore* decor = named<Changement_decore>(s, names::object::Decor);
    if (!decor)
        return;
    decor->Gemme = &walletCard(s, &screen, "Decor wallet");
    // In a portrait window a column: the title at the top, the cards two by two under it.
    screen.getComponent<Widget>()->rect.portrait.frame = kColumn;
    titleInPortrait(s, screen, {.at = {0.5f, 0.9f}, .size = {900, 140}});
    inUsePlate(s, screen, *decor);
    constexpr size_t kCards = 4; // the free theme and the three to buy
    for (size_t id = 0; id < decor->colorDécor.size() && id < kCards; ++id)
        themeCard(s, screen, *decor, id);
    wireMenuEntry(s, *decor);
    // The menu's wallet shows what the purchases left.
    if (Deplacemennt* player = named<Deplacemennt>(s, names::object::Cube))
        back.onClick.add([player] { player->UpdateEmeraude(); });
}

} // namespace tessaro::content
