#pragma once
// Texts of the leaderboard table: the server's names as plain text, letter case ignored the way a reader
// ignores it, names in a reader's order, and the averages' two decimals.
#include <string>
#include <string_view>

namespace tessaro::leaderboard {

// A text from outside as a label, a 3D text or a log line shows it: every character that drives a
// terminal or hides, reorders or breaks the text (C0, DEL, C1, the bidirectional controls, invisible
// characters, line separators, non-characters: unicode::misleads) and every byte that is no UTF-8
// becomes "?". Nothing else is touched: the labels draw no markup, so "<b>" stays "<b>".
std::string plainText(std::string_view text);

// Upper case of a UTF-8 text for comparisons that ignore case: ASCII, Latin-1, Latin Extended-A, Greek
// and Cyrillic letters; everything else as it is.
std::string upperCase(std::string_view text);
bool equalsIgnoringCase(std::string_view a, std::string_view b);
// Plain substring test on the upper-cased texts; an empty part is in every text.
bool containsIgnoringCase(std::string_view text, std::string_view part);

// Names in a reader's order: letters first without their accents and case ("alpha" < "Bravo" <
// "charlie", "Eric" < "Éric" < "Erik"), then accents, then case (lower case first), then the bytes, so
// only equal texts compare equal. Negative, zero or positive.
int compareNames(std::string_view a, std::string_view b);

// The average with exactly two decimals, an exact half away from zero: 12.5 gives "12.50", 40.125
// "40.13".
std::string twoDecimals(double value);

} // namespace tessaro::leaderboard
