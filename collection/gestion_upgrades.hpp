#pragma once
// The upgrades shop: the gem multiplier and the two slow-motion levels, each raised one step at a time
// for its level times its unit price, with no highest level. The run reads the levels from the saved
// preferences at every gem and every step, so a purchase takes effect at once.
#include <cstdint>
#include <string_view>

#include "foundations/keys.hpp"
#include "platform/preferences.hpp"
#include "platform/runtime/scene.hpp"
#include "platform/ui/widgets.hpp"

namespace tessaro {

struct UpgradeRule {
    std::string_view key;     // the saved level
    int32_t unitPrice;        // the next step costs level x unitPrice
    std::string_view prefix;  // written before the level on its label
    std::string_view journal; // the purchase's name in the run's report
};
inline constexpr UpgradeRule kUpgrades[] = {
    {keys::GemmesM, 2500, "X", "multiplier"},
    {keys::SlowMotionDuration, 500, "", "slow_duration"},
    {keys::SlowMotionStreght, 1500, "", "slow_strength"},
};
// The rule of a level's key, or null.
const UpgradeRule* upgradeRule(std::string_view key);
// The saved level, a level below 1 (absent, or edited) reading as 1: every step has a price.
int32_t upgradeLevel(const Preferences& prefs, const UpgradeRule& rule);
// The price of the step after `level`, which may pass the wallet's range.
inline int64_t upgradePrice(int32_t level, const UpgradeRule& rule) {
    return static_cast<int64_t>(level) * rule.unitPrice;
}

class gestionUpgrades : public ComponentOf<gestionUpgrades> {
  public:
    Text* Text_GemmesCollected = nullptr;        // gem multiplier level; the effect's parent
    Text* Prix_GemmesCollected = nullptr;        // its price
    Button* Button_GemmesCollected = nullptr;    // its buy control
    Text* Text_slowMotionDuration = nullptr;     // slow-motion duration level; the effect's parent
    Text* prix_slowMotionDuration = nullptr;     // its price
    Button* Button_slowMotionDuration = nullptr; // its buy control
    Text* Text_StrenghtSlowMotion = nullptr;     // slow-motion strength level; the effect's parent
    Text* prix_StrenghtSlowMotion = nullptr;     // its price
    Button* Button_StrenghtSlowMotion = nullptr; // its buy control
    Text* Coins = nullptr;                       // the wallet
    GameObject* Animation = nullptr;             // template of the purchase effect
    Button* Upgrade = nullptr;                   // the main menu's upgrades control

    void Affichage();                        // refreshes the levels, prices, buy controls and wallet
    void BuySomething(std::string_view Key); // buys one step of the upgrade saved under Key
    void GoBack();                           // restores the look of the main menu's upgrades control

    // Purchases so far in this scene, and the last one (the run's report reads them).
    struct Purchase {
        const UpgradeRule* rule = nullptr;
        int32_t level = 0; // the level bought
        int64_t price = 0;
    };
    int purchases() const { return purchases_; }
    Purchase lastPurchase() const { return lastPurchase_; }

    void references(References& r) override;

  private:
    struct Line {
        Text* level;
        Text* price;
        Button* buy;
    };
    Line line(const UpgradeRule& rule);
    Sequence gemmesCollectedWait(ObjectId obj); // removes the effect copy after 2 s of game time
    int purchases_ = 0;
    Purchase lastPurchase_;
};

} // namespace tessaro
