/*
 * Sells upgrade steps for coins and shows each upgrade's level and price. The saved preferences
 * hold the wallet and the levels, and both display and purchase read them afresh, so the labels
 * are never a source of truth. A purchase finds its rule by key, checks the wallet, saves the new
 * balance and level, records itself, starts a short effect and then redraws the shop.
 */
#include "collection/gestion_upgrades.hpp"

#include <charconv>

#include "foundations/saturating.hpp"
#include "platform/runtime/runtime.hpp"

namespace tessaro {

// The pointer leads into the constant kUpgrades table, so a Purchase can keep it without owning
// anything.
const UpgradeRule* upgradeRule(std::string_view key) {
    for (const UpgradeRule& r : kUpgrades)
        if (r.key == key)
            return &r;
    return nullptr;
}

int32_t upgradeLevel(const Preferences& prefs, const UpgradeRule& rule) {
    int32_t level = prefs.getInt(rule.key, 1);
    return level < 1 ? 1 : level;
}

namespace {} // namespace

void gestionUpgrades::references(References& r) {
    r(TESSARO_REF(Text_GemmesCollected));
    r(TESSARO_REF(Prix_GemmesCollected));
    r(TESSARO_REF(Button_GemmesCollected));
    r(TESSARO_REF(Text_slowMotionDuration));
    r(TESSARO_REF(prix_slowMotionDuration));
    r(TESSARO_REF(Button_slowMotionDuration));
    r(TESSARO_REF(Text_StrenghtSlowMotion));
    r(TESSARO_REF(prix_StrenghtSlowMotion));
    r(TESSARO_REF(Button_StrenghtSlowMotion));
    r(TESSARO_REF(Coins));
    r(TESSARO_REF(Animation));
    r(TESSARO_REF(Upgrade));
}

gestionUpgrades::Line gestionUpgrades::line(const UpgradeRule& rule) {
    if (rule.key == keys::GemmesM)
        return {Text_GemmesCollected, Prix_GemmesCollected, Button_GemmesCollected};
    if (rule.key == keys::SlowMotionDuration)
        return {Text_slowMotionDuration, prix_slowMotionDuration, Button_slowMotionDuration};
    // Every other key lands here, so a new entry in kUpgrades needs its own case above or it would
    // overwrite the strength labels.
    return {Text_StrenghtSlowMotion, prix_StrenghtSlowMotion, Button_StrenghtSlowMotion};
}

void gestionUpgrades::Affichage() {
    Preferences& prefs = runtime().prefs();
    for (const UpgradeRule& rule : kUpgrades) {
        Line l = line(rule);
        int32_t level = upgradeLevel(prefs, rule);
        int64_t price = upgradePrice(level, rule);
        setNumber(l.level, level, rule.prefix);
        setNumber(l.price, price);
        // The comparison is made in 64 bits: at level 1,000,000 the multiplier costs
        // 2,500,000,000, more than an int32_t wallet can hold, and the button stays disabled.
        if (l.buy)
            l.buy->interactable = prefs.getInt(keys::Coin) >= price;
    }
    setNumber(Coins, prefs.getInt(keys::Coin));
}

void gestionUpgrades::BuySomething(std::string_view Key) {
    const UpgradeRule* rule = upgradeRule(Key);
    if (!rule) {
        runtime().log().warning(LogLine() << "No upgrade is saved under " << Key);
        return;
    }
    Preferences& prefs = runtime().prefs();
    int32_t level = upgradeLevel(prefs, *rule);
    int64_t price = upgradePrice(level, *rule);
    // Checked again here because the key may come from a caller other than an enabled button. With
    // 1600 coins, a duration step from level 3 costs 3 x 500 = 1500, leaving 100 coins and level
    // 4.
    if (prefs.getInt(keys::Coin) < price)
        return;
    // The price is at most the wallet, so it fits the wallet's type and leaves it at 0 or more.
    addToSavedInt(prefs, keys::Coin, static_cast<int32_t>(-price));
    // A plain + 1 at the int32_t maximum would overflow.
    prefs.setInt(rule->key, saturatingAdd(level, 1));
    ++purchases_;
    lastPurchase_ = {rule, prefs.getInt(rule->key), price};
    Text* parent = line(*rule).level;
    if (Animation && parent) {
        GameObject& effect = scene().instantiate(*Animation, &parent->gameObject());
        effect.transform().setLocalPosition({});
        effect.setActive(true);
        // The sequence gets the id, not a reference, because the copy may be gone before the wait
        // ends.
        startSequence(gemmesCollectedWait(effect.id()));
    }
    Affichage();
}

Sequence gestionUpgrades::gemmesCollectedWait(ObjectId obj) {
    co_await WaitGameSeconds{2.f};
    if (GameObject* o = scene().get(obj))
        scene().destroy(*o);
}

void gestionUpgrades::GoBack() {
    if (!Upgrade)
        return;
    Color c = Upgrade->color;
    // Only the alpha changes; the button keeps its red, green and blue.
    Upgrade->color = {c.r, c.g, c.b, 1};
    Upgrade->transform().setLocalScale({1, 1, 1});
}

} // namespace tessaro
