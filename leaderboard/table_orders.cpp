/*
 * Orders the leaderboard's rows, numbers them for display and classes operating system texts, with
 * free functions that keep no state between calls.
 */
#include "leaderboard/table_orders.hpp"

#include <algorithm>
#include <limits>

#include "leaderboard/table_text.hpp"

namespace tessaro::leaderboard {

// Each descending order swaps the operands of its ascending twin instead of negating the result,
// so equal rows still compare as not less, which std::sort requires. An order outside 0 to 7
// leaves the rows as they are.
void sortTable(std::vector<PlayerScore>& rows, int order) {
    auto by = [&](auto less) { std::sort(rows.begin(), rows.end(), less); };
    switch (order) {
    case 0:
        return by(
            [](const PlayerScore& a, const PlayerScore& b) { return compareNames(a.Name, b.Name) < 0; });
    case 1:
        return by(
            [](const PlayerScore& a, const PlayerScore& b) { return compareNames(b.Name, a.Name) < 0; });
    case 2:
        return by([](const PlayerScore& a, const PlayerScore& b) { return a.highScore < b.highScore; });
    case 3:
        return by([](const PlayerScore& a, const PlayerScore& b) { return b.highScore < a.highScore; });
    case 4:
        return by([](const PlayerScore& a, const PlayerScore& b) { return a.scoreMoyen < b.scoreMoyen; });
    case 5:
        return by([](const PlayerScore& a, const PlayerScore& b) { return b.scoreMoyen < a.scoreMoyen; });
    case 6:
        return by([](const PlayerScore& a, const PlayerScore& b) { return a.point < b.point; });
    case 7:
        return by([](const PlayerScore& a, const PlayerScore& b) { return b.point < a.point; });
    default:
        return;
    }
}

// Needs i below count. With 10 rows, position 0 is rank 10 when inverted and 1 otherwise. Ranks
// too large for int stop at its maximum.
int rankOf(size_t i, size_t count, bool inverted) {
    size_t rank = inverted ? count - i : i + 1;
    return rank > static_cast<size_t>(std::numeric_limits<int>::max()) ? std::numeric_limits<int>::max()
                                                                       : static_cast<int>(rank);
}

Platform platformOf(std::string_view operatingSystem) {
    if (operatingSystem.find("Android") != std::string_view::npos)
        return Platform::Android;
    if (operatingSystem.find("IOS") != std::string_view::npos)
        return Platform::IOS;
    return Platform::Other;
}

// Compares the whole text, where platformOf accepts a match anywhere in it.
bool fromTheDesktopGame(std::string_view operatingSystem) {
    return operatingSystem == protocol::platformField(true, protocol::RunningPlatform::Other);
}

} // namespace tessaro::leaderboard
