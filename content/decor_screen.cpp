#include <cctype>
#include <iterator>
#include <string>

#include "content/economy.hpp"
#include "content/economy_ui.hpp"
#include "foundations/keys.hpp"
#include "foundations/names.hpp"
#include "platform/runtime/runtime.hpp"
#include "run/deplacemennt.hpp"
#include "shell/gestion_hud.hpp"
#include "track/changement_decore.hpp"

namespace tessaro::content {

using namespace economy;

namespace {

// A small picture of the track in the theme's colours: sky, scenery on the horizon, the track with its
// borders, an obstacle and a gem.
void preview(Scene& s, GameObject& card, const ColorDécor& theme, const std::string& name) {
    GameObject& view = panel(s, &card, name + " preview", {{0.5f, 0.6f}, {0, 0}, {290, 250}});
    swatch(s, &view, name + " sky", {{0.5f, 0.5f}, {0, 0}, {290, 250}}, theme.skyColor);
    swatch(s, &view, name + " fog", {{0.5f, 0.47f}, {0, 0}, {290, 30}},
           Color{theme.fogColor.r, theme.fogColor.g, theme.fogColor.b, 0.7f});
    swatch(s, &view, name + " building", {{0.2f, 0.57f}, {0, 0}, {40, 70}}, theme.Batiment);
    swatch(s, &view, name + " scenery", {{0.83f, 0.53f}, {0, 0}, {34, 34}}, theme.scenery2);
    swatch(s, &view, name + " border", {{0.5f, 0.19f}, {0, 0}, {290, 96}}, theme.Bordure);
    swatch(s, &view, name + " ground", {{0.5f, 0.19f}, {0, 0}, {250, 96}}, theme.groundMaterial);
    swatch(s, &view, name + " obstacle", {{0.4f, 0.3f}, {0, 0}, {44, 44}}, theme.ObstacleMaterial);
    gemIcon(s, &view, name + " gem", {{0.68f, 0.26f}, {0, 0}, {38, 38}}, theme.Emeraude);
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

void buildDecorScreen(Scene& s, GameObject& screen, Button& back) {
    Changement_decore* decor = named<Changement_decore>(s, names::object::Decor);
    if (!decor)
        return;
    decor->Gemme = &walletCard(s, &screen, "Decor wallet");
    // In a portrait window a column: the title at the top, the cards two by two under it.
    screen.getComponent<Widget>()->rect.portrait.frame = {1080, 1920};
    if (GameObject* title = s.findAny(std::string(names::object::HUD_Decor) + " title"))
        title->getComponent<Widget>()->rect.portrait = portraitAt({{0.5f, 0.9f}, {0, 0}, {900, 140}});
    // The picture of the theme in use (its gem, in its colour), under the cards with what it says: beside
    // the title it read as a stray gem.
    GameObject& inUse = panel(s, &screen, "Decor in use", {{0.5f, 0.09f}, {0, 0}, {330, 96}}, kCard);
    inUse.getComponent<Widget>()->rect.portrait = portraitAt({{0.5f, 0.13f}, {0, 0}, {330, 96}});
    label(s, &inUse, "Decor in use caption", "IN USE", {{0.4f, 0.5f}, {0, 0}, {200, 70}}, 40, kInk).bold =
        true;
    auto& badge = gemIcon(s, &inUse, "imageDecorHUD", {{0.8f, 0.5f}, {0, 0}, {64, 64}});
    decor->imageDecorHUD = &badge;

    // One card a theme: its name, its look, its price and the control that buys or applies it.
    GameObject** buy[] = {nullptr, &decor->Buy10k, &decor->Buy100k, &decor->Buy40k};
    GameObject** apply[] = {nullptr, &decor->set10k, &decor->set100k, &decor->set40k};
    const char* buyNames[] = {nullptr, names::object::Buy10k, names::object::Buy100k, names::object::Buy40k};
    const char* applyNames[] = {names::object::setDecor0, names::object::set10k, names::object::set100k,
                                names::object::set40k};
    for (size_t id = 0; id < decor->colorDécor.size() && id < std::size(buy); ++id) {
        std::string name = std::string("Decor ") + decorName(static_cast<int>(id));
        GameObject& card = panel(s, &screen, name,
                                 {{0.2f + 0.2f * static_cast<float>(id), 0.45f}, {0, 0}, {340, 560}}, kCard);
        card.getComponent<Widget>()->rect.portrait =
            portraitAt({{0.5f, id < 2 ? 0.64f : 0.33f}, {id % 2 == 0 ? -195.f : 195.f, 0}, {340, 560}});
        std::string caption = decorName(static_cast<int>(id));
        for (char& c : caption)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        label(s, &card, name + " name", caption, {{0.5f, 0.91f}, {0, 0}, {320, 70}}, 44, kInk).bold = true;
        preview(s, card, decor->colorDécor[id], name);
        int price = 0;
        for (const PaidDecor& d : kPaidDecors)
            if (d.id == static_cast<int>(id))
                price = d.price;
        if (price > 0) {
            gemIcon(s, &card, name + " price gem", {{0.3f, 0.26f}, {0, 0}, {40, 40}});
            label(s, &card, name + " price", std::to_string(price), {{0.58f, 0.26f}, {0, 0}, {180, 60}}, 40,
                  kInk);
        } else {
            label(s, &card, name + " price", "FREE", {{0.5f, 0.26f}, {0, 0}, {200, 60}}, 40, kInk);
        }
        RectDef control{{0.5f, 0.1f}, {0, 0}, {250, 80}};
        Button& set = button(s, &card, applyNames[id], "APPLY", control, kSoft);
        if (id == 0) {
            set.onClick.add([decor] { decor->ChangeDécorMaterial(0); });
            continue;
        }
        Button& purchase = button(s, &card, buyNames[id], "BUY", control, kAccent);
        *buy[id] = &purchase.gameObject();
        *apply[id] = &set.gameObject();
        set.gameObject().setActive(false); // shown once the theme is owned
        void (Changement_decore::*op)() = id == 1   ? &Changement_decore::buy10k
                                          : id == 2 ? &Changement_decore::buy100k
                                                    : &Changement_decore::buy40K;
        purchase.onClick.add([decor, op] {
            (decor->*op)();
            showAffordable(*decor);
        });
        set.onClick.add([decor, op] { (decor->*op)(); });
    }

    // The menu entry refreshes the screen and calms its own call for attention; it calls again from the
    // menu while a theme is affordable.
    GestionAnimation* attention = named<GestionAnimation>(s, names::object::HUDAnimations);
    if (Button* entry = named<Button>(s, names::object::DecorButton)) {
        entry->onClick.add([decor, attention] {
            decor->affichage();
            showAffordable(*decor);
            if (attention)
                attention->DecorAnimation(false);
        });
        if (attention)
            attention->Decor = &attentionAnimation(s, *entry);
    }
    if (attention) {
        decor->_GestionAnimation = attention;
        if (Button* ranking = named<Button>(s, names::object::RankingButton))
            attention->ScoreBoard = &attentionAnimation(s, *ranking);
    }
    // The menu's wallet shows what the purchases left.
    if (Deplacemennt* player = named<Deplacemennt>(s, names::object::Cube))
        back.onClick.add([player] { player->UpdateEmeraude(); });
}

} // namespace tessaro::content
