/*
 * Each change of the field runs its whole text through the length limit, then the blocked
 * characters, and writes it back only if that shortened it.
 */
#include "leaderboard/input_field_name.hpp"

namespace tessaro {

namespace leaderboard {

namespace {
bool isContinuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}
} // namespace

size_t characterCount(std::string_view text) {
    size_t n = 0;
    for (char c : text)
        if (!isContinuation(c))
            ++n;
    return n;
}

std::string filterPseudo(std::string_view text, std::string_view blocked) {
    constexpr size_t kMaxCharacters = 16;
    size_t end = 0, characters = 0;
    while (end < text.size()) {
        // The break comes at the 17th lead byte, so the 16th character keeps its continuation
        // bytes: 15 letters, "é" and "x" stop after 17 bytes.
        if (!isContinuation(text[end]) && characters++ == kMaxCharacters)
            break;
        ++end;
    }
    text = text.substr(0, end);
    // A blocked character in first place leaves an empty pseudo.
    size_t cut = text.find_first_of(blocked);
    return std::string(cut == std::string_view::npos ? text : text.substr(0, cut));
}

} // namespace leaderboard

void inputFieldName::ValueChange() {
    if (!Name)
        return;
    std::string filtered = leaderboard::filterPseudo(Name->text(), BlockWord);
    // Setting the text calls this again, with a text that no longer changes.
    if (filtered != Name->text())
        Name->setText(filtered);
}

} // namespace tessaro
