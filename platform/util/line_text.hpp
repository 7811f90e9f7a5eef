#pragma once
// Texts kept inside a line of a text file whose lines are records (a run's proof): whatever would end or
// split the line, or is no UTF-8, is written as an escape, so a line stays a line and the file stays
// valid UTF-8. Escapes: \\ \n \r \t \s (a space, when spaces split the line's fields) and \xHH (any
// other control byte, DEL, and every byte that is not part of valid UTF-8).
#include <optional>
#include <string>
#include <string_view>

namespace tessaro {

std::string escapeLine(std::string_view text, bool escapeSpaces = false);
// The text back; nullopt for a broken or unknown escape.
std::optional<std::string> unescapeLine(std::string_view line);

} // namespace tessaro
