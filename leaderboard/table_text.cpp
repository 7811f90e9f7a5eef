#include "leaderboard/table_text.hpp"

#include <cmath>
#include <cstdint>
#include <cstdio>

#include "platform/util/unicode.hpp"

namespace tessaro::leaderboard {

namespace {

constexpr char32_t kInvalid = 0xFFFFFFFF;

// The code point at i (moved past it); kInvalid (one byte consumed) for a byte that starts no valid
// sequence: overlong forms, surrogates and values past U+10FFFF included.
char32_t nextCodePoint(std::string_view s, size_t& i) {
    auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char b = byte(i);
    if (b < 0x80) {
        ++i;
        return b;
    }
    size_t length = b >= 0xF0 && b <= 0xF4 ? 4 : b >= 0xE0 ? 3 : b >= 0xC2 && b < 0xE0 ? 2 : 0;
    if (length == 0 || i + length > s.size()) {
        ++i;
        return kInvalid;
    }
    char32_t c = length == 2 ? b & 0x1F : length == 3 ? b & 0x0F : b & 0x07;
    for (size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) {
            ++i;
            return kInvalid;
        }
        c = (c << 6) | (byte(i + k) & 0x3F);
    }
    bool overlong = (length == 3 && c < 0x800) || (length == 4 && c < 0x10000);
    if (overlong || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        ++i;
        return kInvalid;
    }
    i += length;
    return c;
}

// Latin Extended-A (U+0100 to U+017F): the letter each one is written on.
constexpr std::string_view kExtendedABase =
    "AaAaAaCcCcCcCcDdDdEeEeEeEeEeGgGgGgGgHhHhIiIiIiIiIiIiJjKkkLlLlLlLlLl"
    "NnNnNnnNnOoOoOoOoRrRrRrSsSsSsSsTtTtTtUuUuUuUuUuUuWwYyYZzZzZzs";
static_assert(kExtendedABase.size() == 0x80);
// Latin-1 letters (U+00C0 to U+00FF) likewise; '*' for the two signs among them (x and the division).
constexpr std::string_view kLatin1Base = "AAAAAAACEEEEIIIIDNOOOOO*OUUUUYTs"
                                         "aaaaaaaceeeeiiiidnooooo*ouuuuyty";
static_assert(kLatin1Base.size() == 0x40);

char32_t upper(char32_t c) {
    if (c >= 'a' && c <= 'z')
        return c - 0x20;
    if (c < 0xB5)
        return c;
    if (c == 0xB5)
        return 0x39C; // micro sign: Greek mu
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7)
        return c - 0x20;
    if (c == 0xFF)
        return 0x178;
    if (c >= 0x100 && c <= 0x17F) {
        if (c == 0x131)
            return 'I';
        if (c == 0x17F)
            return 'S';
        if (c == 0x138 || c == 0x149)
            return c; // no capital
        bool oddUpper = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
        bool lower = oddUpper ? (c % 2 == 0) : (c % 2 == 1);
        return lower ? c - 1 : c;
    }
    if ((c >= 0x3B1 && c <= 0x3C1) || (c >= 0x3C3 && c <= 0x3CB))
        return c - 0x20;
    if (c == 0x3C2)
        return 0x3A3; // final sigma
    if (c == 0x3AC)
        return 0x386;
    if (c >= 0x3AD && c <= 0x3AF)
        return c - 0x25;
    if (c == 0x3CC)
        return 0x38C;
    if (c == 0x3CD || c == 0x3CE)
        return c - 0x3F;
    if (c >= 0x430 && c <= 0x44F)
        return c - 0x20;
    if (c >= 0x450 && c <= 0x45F)
        return c - 0x50;
    return c;
}

// The letter without its accent (Latin letters), in upper case: the first level of the name order.
char32_t base(char32_t c) {
    if (c >= 0xC0 && c <= 0xFF && kLatin1Base[c - 0xC0] != '*')
        return upper(static_cast<unsigned char>(kLatin1Base[c - 0xC0]));
    if (c >= 0x100 && c <= 0x17F)
        return upper(static_cast<unsigned char>(kExtendedABase[c - 0x100]));
    return upper(c);
}

bool isLowerCase(char32_t c) {
    return upper(c) != c;
}

// One level of the name order: a key per code point, the texts compared key by key.
template <class Key> int compareBy(std::string_view a, std::string_view b, Key key) {
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        char32_t ka = key(nextCodePoint(a, i)), kb = key(nextCodePoint(b, j));
        if (ka != kb)
            return ka < kb ? -1 : 1;
    }
    if (i < a.size())
        return 1;
    if (j < b.size())
        return -1;
    return 0;
}

} // namespace

namespace {
// Rewrites a text code point by code point: each is handed, with its bytes, to write(out, c, bytes).
template <class Write> std::string rewrite(std::string_view text, Write write) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        size_t from = i;
        char32_t c = nextCodePoint(text, i);
        write(out, c, text.substr(from, i - from));
    }
    return out;
}
} // namespace

std::string plainText(std::string_view text) {
    return unicode::plain(text);
}

std::string upperCase(std::string_view text) {
    return rewrite(text, [](std::string& out, char32_t c, std::string_view bytes) {
        if (c == kInvalid)
            out.append(bytes); // kept byte for byte: compares like itself
        else
            unicode::append(out, upper(c));
    });
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return upperCase(a) == upperCase(b);
}

bool containsIgnoringCase(std::string_view text, std::string_view part) {
    return part.empty() || upperCase(text).find(upperCase(part)) != std::string::npos;
}

int compareNames(std::string_view a, std::string_view b) {
    if (int c = compareBy(a, b, base))
        return c;
    if (int c = compareBy(a, b, upper)) // accents
        return c;
    // Case: lower case first.
    if (int c = compareBy(a, b, [](char32_t x) -> char32_t { return isLowerCase(x) ? 0 : 1; }))
        return c;
    return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
}

std::string twoDecimals(double value) {
    if (!std::isfinite(value))
        value = 0;
    // printf breaks an exact tie towards the even digit (40.125 gives 40.12); the table's format takes it
    // away from zero (40.13). A tie is a value that is exactly an odd number of half hundredths; values
    // merely printed as ...5 (2.675 is 2.67499...) are no tie and keep printf's nearest.
    double halves = std::nearbyint(value * 200);
    if (std::fabs(halves) < 1e15 && std::fma(value, 200, -halves) == 0 && std::fmod(halves, 2) != 0) {
        auto hundredths = static_cast<long long>((std::fabs(halves) + 1) / 2);
        char buf[64];
        std::snprintf(buf, sizeof buf, "%s%lld.%02lld", halves < 0 ? "-" : "", hundredths / 100,
                      hundredths % 100);
        return buf;
    }
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f", value);
    std::string out = buf;
    return out == "-0.00" ? "0.00" : out;
}

} // namespace tessaro::leaderboard
