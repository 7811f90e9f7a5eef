#pragma once
// What the pseudo prompt tells the player: which rule a pseudo breaks, and the line it shows for it.
// The client checks what it can (the length, the characters the server refuses too, the names of the
// table received); the server alone knows every pseudo it holds, and says a pseudo is taken by closing
// the first upload under it.
#include <string_view>
#include <vector>

#include "leaderboard/protocol.hpp"

namespace tessaro::leaderboard {

enum class PseudoProblem {
    None,
    TooShort,      // fewer than 5 characters
    Character,     // "-" or "%", a character that misleads (invisible, controls), no UTF-8, spaces alone
    Taken,         // a row of the table received has it (letter case ignored)
    TakenOnServer, // the server refused the first upload under it
    Unreachable,   // no table could be fetched: whether it is taken is found later (the pseudo is kept)
};

// The first rule the typed pseudo breaks, checked against the table received so far (None: it is kept).
PseudoProblem pseudoProblem(std::string_view typed, const std::vector<PlayerScore>& table);

// The prompt's line for it (empty for None).
std::string_view pseudoMessage(PseudoProblem problem);

// Whether the pseudo is refused for it (the server being out of reach refuses nothing).
inline bool refuses(PseudoProblem p) {
    return p != PseudoProblem::None && p != PseudoProblem::Unreachable;
}

} // namespace tessaro::leaderboard
