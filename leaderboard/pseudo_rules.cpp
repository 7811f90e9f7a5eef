#include "leaderboard/pseudo_rules.hpp"

#include <algorithm>

#include "leaderboard/input_field_name.hpp"
#include "leaderboard/table_text.hpp"
#include "platform/util/unicode.hpp"

namespace tessaro::leaderboard {

PseudoProblem pseudoProblem(std::string_view typed, const std::vector<PlayerScore>& table) {
    if (characterCount(typed) < 5)
        return PseudoProblem::TooShort;
    // What the score server refuses in a pseudo, and the protocol's separator: other players would
    // read it otherwise than it was typed, or the upload would not parse.
    auto decoded = unicode::decode(typed);
    if (!decoded || std::any_of(decoded->begin(), decoded->end(),
                                [](char32_t c) { return c == U'-' || c == U'%' || unicode::misleads(c); }))
        return PseudoProblem::Character;
    if (std::all_of(decoded->begin(), decoded->end(), unicode::isWhiteSpace))
        return PseudoProblem::Character;
    // Ignoring case, as the own row's highlight does: "ALPHA7" beside "alpha7" would look like one player.
    for (const PlayerScore& row : table)
        if (equalsIgnoringCase(row.Name, typed))
            return PseudoProblem::Taken;
    return PseudoProblem::None;
}

std::string_view pseudoMessage(PseudoProblem problem) {
    struct Line {
        PseudoProblem problem;
        std::string_view text;
    };
    static constexpr Line kLines[] = {
        {PseudoProblem::TooShort, "Too short: a pseudo has at least 5 characters"},
        {PseudoProblem::Character, "Not allowed: - or %, invisible characters, or spaces alone"},
        {PseudoProblem::Taken, "Already taken: choose another pseudo"},
        {PseudoProblem::TakenOnServer, "Taken on the server, or too like a pseudo there: choose another"},
        {PseudoProblem::Unreachable, "Server unreachable: whether the pseudo is free is checked later"},
    };
    for (const Line& l : kLines)
        if (l.problem == problem)
            return l.text;
    return {};
}

} // namespace tessaro::leaderboard
