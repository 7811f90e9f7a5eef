#pragma once
// The wallet of a screen that covers the menu's wallet and spends nothing itself (the missions, the
// settings, the leaderboard): a card where the menu's wallet is, showing what the menu's wallet shows. Seen
// through such a screen's veil, the menu's own wallet looked greyed out.
#include <string_view>

#include "content/look.hpp"
#include "foundations/names.hpp"
#include "platform/runtime/component.hpp"
#include "run/deplacemennt.hpp"

namespace tessaro::content {

class WalletCopy : public ComponentOf<WalletCopy> {
  public:
    Text* source = nullptr; // the menu's wallet amount
    Text* shown = nullptr;  // the card's amount

    void onEnable() override { copy(); } // right as the screen opens
    void update() override { copy(); }   // a claimed mission pays into the menu's wallet
    void references(References& r) override {
        r(TESSARO_REF(source));
        r(TESSARO_REF(shown));
    }

  private:
    void copy() {
        if (source && shown && shown->text != source->text)
            shown->text = source->text; // a few digits: the card's text keeps its room
    }
};

inline void walletCopy(Scene& s, GameObject& screen, std::string_view name) {
    Text& amount = walletCard(s, &screen, name);
    auto& copy = amount.gameObject().addComponent<WalletCopy>();
    copy.shown = &amount;
    if (Deplacemennt* player = named<Deplacemennt>(s, names::object::Cube))
        copy.source = player->coins;
}

} // namespace tessaro::content
