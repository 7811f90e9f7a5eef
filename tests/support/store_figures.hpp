#pragma once
// What a saved store says the player has spent and owns, for tests that check the wallet against it:
// the wallet is always the gems it started with plus the gems collected ("CoinAll") minus these.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "collection/skin_catalogue.hpp"
#include "foundations/keys.hpp"
#include "platform/preferences.hpp"

namespace tessaro::test {

// Every gem the store says was spent: the draws paid, the decors bought, the upgrade steps bought.
inline int64_t gemsSpent(const Preferences& p) {
    int64_t gems = 0;
    const int32_t draws = p.getInt(keys::SkinPrix);
    for (int32_t i = 0; i < draws; ++i)
        gems += kSkinPrix[std::min<size_t>(static_cast<size_t>(i), std::size(kSkinPrix) - 1)];
    const std::pair<std::string_view, int64_t> decors[] = {
        {keys::decor10k, 10000}, {keys::decor30k, 30000}, {keys::decor40k, 40000}};
    for (auto [key, price] : decors)
        gems += p.getInt(key) == 1 ? price : 0;
    const std::pair<std::string_view, int64_t> upgrades[] = {
        {keys::GemmesM, 2500}, {keys::SlowMotionDuration, 500}, {keys::SlowMotionStreght, 1500}};
    for (auto [key, unit] : upgrades) {
        const int64_t level = std::max(p.getInt(key, 1), 1);
        gems += unit * (level - 1) * level / 2; // levels 1 to level - 1 were bought
    }
    return gems;
}

// The catalogue's skins the store counts as owned (a key reading nonzero).
inline int ownedSkins(const Preferences& p, const std::vector<std::string>& catalogue) {
    return static_cast<int>(std::count_if(catalogue.begin(), catalogue.end(),
                                          [&](const std::string& s) { return p.getInt(s) != 0; }));
}

} // namespace tessaro::test
