#pragma once
// A leaderboard of n players as the score server sends it: "player000", "player001"... with best scores
// falling from the top, averages with two decimals, three Android players out of five (the others on
// iOS), and the given pseudos put at given ranks (1 is the top).
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace tessaro::testing {

inline std::string tableReply(int n, const std::vector<std::pair<int, std::string>>& placed = {}) {
    std::string reply;
    for (int i = 0; i < n; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "player%03d", i);
        std::string pseudo = name;
        for (auto& [rank, own] : placed)
            if (rank == i + 1)
                pseudo = own;
        char row[160];
        std::snprintf(row, sizeof row, "%s-%d-%d,%02d-%s-", pseudo.c_str(), 5000 - 37 * i, 900 - 7 * i,
                      (i * 13) % 100, i % 5 < 3 ? "Android" : "IOS");
        reply += row;
    }
    return reply + "%end%";
}

} // namespace tessaro::testing
