#pragma once
// UTF-8 text from outside (pseudos, server replies, saved names) as a reader meets it: strict decoding,
// and the characters that make a text show other than it reads. Both the game, which logs and shows
// such texts, and the score server, which refuses pseudos holding them, use these classes.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tessaro::unicode {

// What the bytes from text[at] (at inside the text) are in strict UTF-8: one code point `c`, `length`
// bytes long; or none (overlong forms, surrogates, values past U+10FFFF, a stray or cut sequence), and
// `length` is how many bytes, up to where the sequence broke, one replacement character stands for.
struct Sequence {
    size_t length;
    std::optional<char32_t> c;
};
Sequence sequenceAt(std::string_view text, size_t at);

// The code point starting at text[at], which at then passes; nullopt (at unchanged) when the bytes
// there are no strict UTF-8 (overlong forms, surrogates, values past U+10FFFF, a cut sequence).
std::optional<char32_t> next(std::string_view text, size_t& at);

// Appends the UTF-8 form of a code point (at most U+10FFFF, no surrogate).
void append(std::string& out, char32_t c);

// The code points of a strictly valid UTF-8 text; nullopt when it is not.
std::optional<std::u32string> decode(std::string_view text);

// Characters that drive a terminal or hide, reorder or break text: C0 and C1 controls and DEL,
// bidirectional controls (U+202A-U+202E, U+2066-U+2069 and the marks), invisible characters (every
// default-ignorable code point: zero-width spaces and joiners, fillers, variation selectors, tags),
// the line and paragraph separators, and non-characters (U+FDD0-U+FDEF, U+FFFE and U+FFFF of every
// plane).
bool misleads(char32_t c);

// Unicode's white space (spaces of every width, the line breaks and tabs).
bool isWhiteSpace(char32_t c);

// The text as plain data for a log line or a screen: every character that misleads, and every byte that
// is not part of valid UTF-8, becomes "?".
std::string plain(std::string_view text);

} // namespace tessaro::unicode
