// Strict UTF-8 and the characters that make a text show other than it reads.
#include <gtest/gtest.h>

#include "platform/util/unicode.hpp"

namespace tessaro::unicode {
namespace {

TEST(Unicode, DecodingIsStrict) {
    EXPECT_EQ(decode("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"), std::u32string(U"a\u00E9\u20AC\U0001F600"));
    // The first two spell '/' in more bytes than it needs, the third is the surrogate U+D800, the
    // fourth is U+110000, one past the last code point, the fifth stops before its third byte, and
    // neither 0xFF nor a lone 0x80 can start a character.
    for (const char* bad :
         {"\xC0\xAF", "\xE0\x80\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xE2\x82", "\xFF", "\x80"})
        EXPECT_FALSE(decode(bad)) << bad;
}

TEST(Unicode, ControlsBidiInvisiblesAndNonCharactersMislead) {
    for (char32_t c : {U'\0',     U'\n',         U'\x1B',       U'\x7F',      U'\x80',   U'\x9B',   U'\x9F',
                       U'\u202A', U'\u202E',     U'\u2066',     U'\u2069',    U'\u200B', U'\u200D', U'\u2060',
                       U'\uFEFF', U'\u00AD',     U'\u3164',     U'\uFE0F',    U'\u2028', U'\uFDD0', U'\uFFFE',
                       U'\uFFFF', U'\U0001FFFF', U'\U0010FFFE', U'\U000E0041'})
        EXPECT_TRUE(misleads(c)) << std::hex << static_cast<uint32_t>(c);
    for (char32_t c :
         {U'a', U' ', U'~', U'\u00A0', U'\u00E9', U'\u202F', U'\u20AC', U'\uFFFD', U'\U0001F600'})
        EXPECT_FALSE(misleads(c)) << std::hex << static_cast<uint32_t>(c);
    EXPECT_TRUE(isWhiteSpace(U' ') && isWhiteSpace(U'\u3000') && isWhiteSpace(U'\u00A0'));
    EXPECT_FALSE(isWhiteSpace(U'_') || isWhiteSpace(U'\u200B'));
}

TEST(Unicode, PlainTextMasksEachMisleadingCharacterAndEachStrayByte) {
    EXPECT_EQ(plain("runner01"), "runner01");
    EXPECT_EQ(plain("\xC3\xA9t\xC3\xA9 \xF0\x9F\x98\x80"), "\xC3\xA9t\xC3\xA9 \xF0\x9F\x98\x80");
    EXPECT_EQ(plain("a\x1B[2Jb\nc"), "a?[2Jb?c");
    // One mark stands for a whole character, not for each of its bytes: U+202E gives the first,
    // then U+200B, U+009B and U+FFFF give the three at the end.
    EXPECT_EQ(plain("adm\xE2\x80\xAEnimda\xE2\x80\x8B\xC2\x9B\xEF\xBF\xBF"), "adm?nimda???");
    // An unfinished sequence is no character, so its two bytes are masked one by one.
    EXPECT_EQ(plain("cut\xE2\x82"), "cut??");
}

} // namespace
} // namespace tessaro::unicode
