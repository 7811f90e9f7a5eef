// Numbers, rows and request bytes as the client writes and reads them.
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

#include "leaderboard/protocol.hpp"

namespace tessaro {
namespace {

using namespace protocol;

TEST(ProtocolNumbers, IntegersReadDecimalTextWithSignAndWhiteSpaceOnly) {
    struct Case {
        const char* text;
        std::optional<int32_t> value;
    };
    // White space is dropped at the ends only, so "1 2" fails while " 17 " reads. The limits are
    // tried on both sides: 2147483647 reads and 2147483648 does not. Twenty digits overflow 64
    // bits too, so a reader that gathers digits in a wider integer still has to check the range.
    const Case cases[] = {
        {"412", 412},
        {" 17 ", 17},
        {"\t-5\r\n", -5},
        {"+8", 8},
        {"0007", 7},
        {"0", 0},
        {"2147483647", 2147483647},
        {"-2147483648", std::numeric_limits<int32_t>::min()},
        {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"", std::nullopt},
        {" ", std::nullopt},
        {"-", std::nullopt},
        {"1 2", std::nullopt},
        {"12a", std::nullopt},
        {"1.0", std::nullopt},
        {"0x10", std::nullopt},
        {"--1", std::nullopt},
        {"\xD9\xA3", std::nullopt}, // an Arabic-Indic digit is not a decimal digit here
    };
    for (const Case& c : cases)
        EXPECT_EQ(readInteger(c.text), c.value) << '"' << c.text << '"';
}

TEST(ProtocolNumbers, DecimalsFollowTheClientConventionNeverTheLocale) {
    struct Case {
        const char* text;
        bool isBuiled;
        std::optional<float> value;
    };
    // isBuiled selects the separator: a point when true, a comma when false. The other one makes
    // the text unreadable; it is not skipped, which would turn "35,5" into 355. Too small a value
    // reads as zero (1e-50), but one too large is refused: 3.4028236e38 lies just past what still
    // rounds to the largest float.
    const Case cases[] = {
        {"35.5", true, 35.5f},
        {"35,5", false, 35.5f},
        {"35,5", true, std::nullopt},
        {"35.5", false, std::nullopt},
        {" -1.25e2 ", true, -125.0f},
        {"1,5E-1", false, 0.15f},
        {".5", true, 0.5f},
        {"5.", true, 5.0f},
        {"+3", true, 3.0f},
        {"1e-50", true, 0.0f},
        {"0.000", true, 0.0f},
        {"NaN", true, std::nullopt},
        {"Infinity", true, std::nullopt},
        {"-Infinity", false, std::nullopt},
        {"inf", true, std::nullopt},
        {"1e39", true, std::nullopt},
        {"3.4028236e38", true, std::nullopt},
        {"1.2.3", true, std::nullopt},
        {"", true, std::nullopt},
        {".", true, std::nullopt},
        {"1e", true, std::nullopt},
        {"e5", true, std::nullopt},
        {"0x1p3", true, std::nullopt},
        {"1 000", true, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(readDecimal(c.text, c.isBuiled), c.value) << '"' << c.text << "\" isBuiled=" << c.isBuiled;
}

TEST(ProtocolNumbers, OutsideDecimalsAreNormalisedFirstSoEitherSeparatorReads) {
    // Both separators are first turned into the one that isBuiled expects, so "40,25" and "40.25"
    // give the same value in either mode. "1.2,3" then has the same separator twice and is
    // refused, not read as a number with a thousands mark.
    for (bool isBuiled : {true, false}) {
        EXPECT_EQ(normaliseDecimal("1.2,3", isBuiled), isBuiled ? "1.2.3" : "1,2,3");
        EXPECT_EQ(readOutsideDecimal("40,25", isBuiled), 40.25f);
        EXPECT_EQ(readOutsideDecimal("40.25", isBuiled), 40.25f);
        EXPECT_EQ(readOutsideDecimal("1.2,3", isBuiled), std::nullopt);
    }
}

TEST(PlayerScoreRow, PointIsTwiceTheBestPlusFourTimesTheAverageRoundedHalfToEven) {
    struct Case {
        int32_t best;
        double average;
        int32_t point;
    };
    // Ties go to the even neighbour: 35.5 gives 36, so 240 + 144 = 384, while 86.5 gives 86 and
    // 12.5 gives 12. 0.49999999999999994 is the largest double below one half; rounding by adding
    // 0.5 and cutting would make it 1 and the points 4. In the last case 2e9 + 4e9 = 6e9 does not
    // fit 32 bits and is clamped.
    const Case cases[] = {
        {120, 35.5, 2 * 120 + 4 * 36},
        {90, 40.25, 340},
        {0, 87.5, 4 * 88},
        {0, 86.5, 4 * 86},
        {0, 12.5, 48},
        {0, 13.5, 56},
        {0, -2.5, -8},
        {0, 0.49999999999999994, 0},
        {10, 0.0, 20},
        // Computed in 64 bits, clamped to 32.
        {std::numeric_limits<int32_t>::max(), 0.0, std::numeric_limits<int32_t>::max()},
        {std::numeric_limits<int32_t>::min(), 0.0, std::numeric_limits<int32_t>::min()},
        {0, 3.4e38, std::numeric_limits<int32_t>::max()},
        {0, -3.4e38, std::numeric_limits<int32_t>::min()},
        {1'000'000'000, 1e9, std::numeric_limits<int32_t>::max()},
    };
    for (const Case& c : cases) {
        PlayerScore row("alpha7", c.best, c.average, "Android");
        EXPECT_EQ(row.point, c.point) << c.best << " / " << c.average;
    }
}

TEST(PlayerScoreRow, NonFiniteAverageIsStoredAsZero) {
    for (double average : {std::nan(""), double(INFINITY), -double(INFINITY)}) {
        PlayerScore row("alpha7", 50, average, "IOS");
        EXPECT_EQ(row.scoreMoyen, 0.0);
        // With the average at zero only the best score counts: 2 * 50 + 4 * 0 = 100.
        EXPECT_EQ(row.point, 100);
    }
}

TEST(PlayerScoreRow, CompareToOrdersByHighScoreAscending) {
    // The averages run against the best scores: low has 20 + 396 = 416 points and high only 40 + 4
    // = 44, yet low sorts below high. So neither average nor points take part, and equal best
    // scores compare as 0 whatever the rest of the row holds.
    PlayerScore low("a", 10, 99, "x"), high("b", 20, 1, "y"), same("c", 10, 5, "z");
    EXPECT_EQ(low.CompareTo(high), -1);
    EXPECT_EQ(high.CompareTo(low), 1);
    EXPECT_EQ(low.CompareTo(same), 0);
}

TEST(ProtocolText, InvalidUtf8BecomesReplacementCharacters) {
    struct Case {
        std::string in, out;
    };
    const std::string fffd = "\xEF\xBF\xBD";
    // A sequence that starts well and is then cut short yields one replacement character, as E2 82
    // does. Where the second byte is already not allowed after the first, each byte is replaced by
    // itself, hence three for ED A0 80. The literal "a\xFF" is split from "b" because a hex escape
    // would take the b as another digit.
    const Case cases[] = {
        {"runner01", "runner01"},
        {"caf\xC3\xA9", "caf\xC3\xA9"},
        {"\xF0\x9F\x8E\xB2ok", "\xF0\x9F\x8E\xB2ok"},
        {"a\xFF"
         "b",
         "a" + fffd + "b"},
        {"\xC0\xAF", fffd + fffd},                       // overlong
        {"\xED\xA0\x80", fffd + fffd + fffd},            // surrogate
        {"\xE2\x82", fffd},                              // cut short at the end
        {"\xE2\x82-x", fffd + "-x"},                     // cut short by a separator, which survives
        {"\xF4\x90\x80\x80", fffd + fffd + fffd + fffd}, // past U+10FFFF
    };
    for (const Case& c : cases)
        EXPECT_EQ(decodeUtf8(c.in), c.out);
}

TEST(ProtocolUpload, AverageHasAtMostSevenSignificantDigitsAndAComma) {
    struct Case {
        float value;
        const char* text;
    };
    // 65/3 is cut to seven digits, 21,66667, and 12345678 needs an exponent, 1,234568E+07. 0.00001
    // would be written with a negative exponent, whose minus sign is the field separator, so it is
    // sent as 0. Negative and non-finite averages become 0 as well.
    const Case cases[] = {
        {87.25f, "87,25"},   {65.0f / 3.0f, "21,66667"},
        {412.0f, "412"},     {12345678.0f, "1,234568E+07"},
        {0.0001f, "0,0001"}, {0.00001f, "0"},
        {1e30f, "1E+30"},    {0.5f, "0,5"},
        {0.0f, "0"},         {-0.0f, "0"},
        {-3.5f, "0"},        {std::numeric_limits<float>::quiet_NaN(), "0"},
        {INFINITY, "0"},
    };
    for (const Case& c : cases) {
        std::string text = formatAverage(c.value);
        EXPECT_EQ(text, c.text);
        // Whatever the value, a point would be the wrong decimal mark and a dash would split the
        // average into two fields.
        EXPECT_EQ(text.find_first_of(".-"), std::string::npos);
    }
}

TEST(ProtocolUpload, RequestBytes) {
    struct Case {
        UploadRequest request;
        bool isBuiled;
        RunningPlatform platform;
        const char* text;
    };
    // A negative id is sent as "null", while 0 is a real id and is sent as such. With isBuiled
    // false the platform is written as Android even for an iPhone. The name's literal is split
    // before "42" because the hex escape in front of it would take in those digits.
    const Case cases[] = {
        {{"runner01", 412, 87.25f, -1}, true, RunningPlatform::Android, "z-runner01-412-87,25-Android-null-"},
        {{"runner01", 412, 87.25f, 17}, true, RunningPlatform::Android, "z-runner01-412-87,25-Android-17-"},
        {{"runner01", 412, 87.25f, 0}, true, RunningPlatform::Android, "z-runner01-412-87,25-Android-0-"},
        {{"runner01", 0, 0.0f, -7}, true, RunningPlatform::Android, "z-runner01-0-0-Android-null-"},
        {{"\xC3\xA9t\xC3\xA9"
          "42",
          5, 2.5f, 3},
         true,
         RunningPlatform::IPhone,
         "z-\xC3\xA9t\xC3\xA9"
         "42-5-2,5-IOS-3-"},
        {{"player", 5, 2.5f, 3}, true, RunningPlatform::Other, "z-player-5-2,5-invalid platform-3-"},
        {{"player", 5, 2.5f, 3}, false, RunningPlatform::IPhone, "z-player-5-2,5-Android-3-"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(composeUpload(c.request, c.isBuiled, c.platform), c.text);
}

TEST(ProtocolUpload, FieldsThatWouldBreakTheFramingAreRefused) {
    // A dash in the name would add a field, and a percent sign could be taken for a marker such as
    // %end%. A score of -1 would bring in a dash through its sign.
    const UploadRequest refused[] = {
        {"", 10, 1.0f, -1},
        {"ab-cd", 10, 1.0f, -1},
        {"50%off", 10, 1.0f, -1},
        {"runner01", -1, 1.0f, -1},
    };
    for (const UploadRequest& r : refused) {
        std::string error;
        // The error text is an optional output: the calls in the test above leave it out.
        EXPECT_EQ(composeUpload(r, true, RunningPlatform::Android, &error), std::nullopt) << r.Name;
        EXPECT_FALSE(error.empty());
    }
}

} // namespace
} // namespace tessaro
