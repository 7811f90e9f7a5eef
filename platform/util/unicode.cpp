/*
 * Decodes and encodes UTF-8 and classifies code points by binary search in two range tables.
 * sequenceAt judges the bytes at one position and next steps over them when they are valid; decode
 * and plain both loop over next, the first giving up at a bad byte, the second putting a question
 * mark in its place. Nothing is kept between calls: the position travels in the caller's variable.
 */
#include "platform/util/unicode.hpp"

#include <algorithm>
#include <iterator>

namespace tessaro::unicode {

namespace {

struct Range {
    char32_t first, last;
};

// Default_Ignorable_Code_Point (Unicode 15), the bidirectional controls among them, and the line and
// paragraph separators; controls and non-characters are tested apart.
constexpr Range hidden[] = {
    {0x00AD, 0x00AD},   {0x034F, 0x034F},   {0x061C, 0x061C}, {0x115F, 0x1160}, {0x17B4, 0x17B5},
    {0x180B, 0x180F},   {0x200B, 0x200F},   {0x2028, 0x202E}, {0x2060, 0x206F}, {0x3164, 0x3164},
    {0xFE00, 0xFE0F},   {0xFEFF, 0xFEFF},   {0xFFA0, 0xFFA0}, {0xFFF0, 0xFFF8}, {0x1BCA0, 0x1BCA3},
    {0x1D173, 0x1D17A}, {0xE0000, 0xE0FFF},
};

constexpr Range spaces[] = {
    {0x0009, 0x000D}, {0x0020, 0x0020}, {0x0085, 0x0085}, {0x00A0, 0x00A0}, {0x1680, 0x1680},
    {0x2000, 0x200A}, {0x2028, 0x2029}, {0x202F, 0x202F}, {0x205F, 0x205F}, {0x3000, 0x3000},
};

// Finds the first range that starts after c; only the one before it can hold c. This needs each
// table sorted and free of overlaps. For 0x200D in hidden the search stops at 0x2028, and the
// range before it, 0x200B to 0x200F, holds the value.
template <size_t N> bool within(const Range (&ranges)[N], char32_t c) {
    auto it = std::upper_bound(std::begin(ranges), std::end(ranges), c,
                               [](char32_t v, const Range& r) { return v < r.first; });
    return it != std::begin(ranges) && c <= std::prev(it)->last;
}

} // namespace

Sequence sequenceAt(std::string_view text, size_t at) {
    const size_t n = text.size();
    auto b = static_cast<unsigned char>(text[at]);
    size_t length;
    // Bounds of the second byte. Some lead bytes narrow them, which shuts out overlong forms,
    // surrogates and values past U+10FFFF.
    unsigned lo = 0x80, hi = 0xBF;
    char32_t c;
    if (b < 0x80) {
        return {1, b};
    } else if (b >= 0xC2 && b <= 0xDF) {
        length = 2, c = b & 0x1F;
    } else if (b == 0xE0) {
        length = 3, lo = 0xA0, c = b & 0x0F;
    } else if ((b >= 0xE1 && b <= 0xEC) || b == 0xEE || b == 0xEF) {
        length = 3, c = b & 0x0F;
    } else if (b == 0xED) {
        length = 3, hi = 0x9F, c = b & 0x0F; // no surrogates
    } else if (b == 0xF0) {
        length = 4, lo = 0x90, c = b & 0x07;
    } else if (b >= 0xF1 && b <= 0xF3) {
        length = 4, c = b & 0x07;
    } else if (b == 0xF4) {
        length = 4, hi = 0x8F, c = b & 0x07; // up to U+10FFFF
    } else {
        // A continuation byte with no lead, C0 or C1 (which could only begin overlong forms), or
        // F5 and above.
        return {1, std::nullopt};
    }
    for (size_t k = 1; k < length; ++k) {
        if (at + k >= n)
            return {k, std::nullopt};
        auto t = static_cast<unsigned char>(text[at + k]);
        // The length returned leaves out the byte that failed, since that byte may start a
        // sequence of its own.
        if (t < (k == 1 ? lo : 0x80) || t > (k == 1 ? hi : 0xBF))
            return {k, std::nullopt};
        // For E2 82 AC, c starts as 2, becomes 0x82, then 0x20AC.
        c = (c << 6) | (t & 0x3F);
    }
    return {length, c};
}

std::optional<char32_t> next(std::string_view text, size_t& at) {
    if (at >= text.size())
        return std::nullopt;
    Sequence s = sequenceAt(text, at);
    if (s.c)
        at += s.length;
    return s.c;
}

void append(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::optional<std::u32string> decode(std::string_view text) {
    std::u32string out;
    for (size_t at = 0; at < text.size();) {
        auto c = next(text, at);
        if (!c)
            return std::nullopt;
        out += *c;
    }
    return out;
}

bool misleads(char32_t c) {
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F))
        return true;
    // The mask ignores the plane and the lowest bit, so U+1FFFE and U+1FFFF match just as U+FFFE
    // does.
    if ((c >= 0xFDD0 && c <= 0xFDEF) || (c & 0xFFFE) == 0xFFFE)
        return true;
    return within(hidden, c);
}

bool isWhiteSpace(char32_t c) {
    return within(spaces, c);
}

std::string plain(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        const size_t start = at;
        auto c = next(text, at);
        if (!c) {
            out += '?';
            ++at; // one mark per byte that belongs to no character
        } else if (misleads(*c)) {
            out += '?';
        } else {
            // Copies the original bytes from start up to the moved at, so nothing is encoded
            // again.
            out.append(text, start, at - start);
        }
    }
    return out;
}

} // namespace tessaro::unicode
