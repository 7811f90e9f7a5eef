#pragma once
// The leaderboard table's eight orders, its rank numbers and its platform classes.
#include <cstddef>
#include <string_view>
#include <vector>

#include "leaderboard/protocol.hpp"

namespace tessaro::leaderboard {

// 0 name A to Z, 1 name Z to A, 2 best score lowest first, 3 highest first, 4 average lowest first,
// 5 highest first, 6 points lowest first, 7 highest first.
inline constexpr int kOrderCount = 8;
inline bool isOrder(int k) {
    return k >= 0 && k < kOrderCount;
}
// The ascending orders (the even ones) number their ranks from the bottom.
inline bool orderIsInverted(int k) {
    return k % 2 == 0;
}
// Sorts in place; rows that compare equal are in no defined order.
void sortTable(std::vector<PlayerScore>& rows, int order);
// The rank drawn at position i of a table of count rows: ranks always count from the top of the
// descending order.
int rankOf(size_t i, size_t count, bool inverted);

enum class Platform { Android, IOS, Other };
// "Android" anywhere in the text, else "IOS" anywhere, else neither.
Platform platformOf(std::string_view operatingSystem);
// The platform the desktop game sends for itself (neither of the two phone platforms).
bool fromTheDesktopGame(std::string_view operatingSystem);

} // namespace tessaro::leaderboard
