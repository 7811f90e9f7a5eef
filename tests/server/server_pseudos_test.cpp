// One name, one look: the pseudos a reader takes for one another share a key, and a new player cannot
// take a pseudo that hides what it is.
#include <gtest/gtest.h>

#include "server/pseudo_key.hpp"
#include "server/request.hpp"

namespace tessaro::server {
namespace {

std::string keyOf(const std::string& pseudo) {
    return pseudoKey(composedPseudo(pseudo));
}

TEST(Pseudos, NamesThatLookAlikeShareAKeyAndOthersDoNot) {
    struct Pair {
        const char* what;
        std::string a, b;
    };
    const Pair one[] = {
        {"composed and decomposed", "caf\xC3\xA9x", "cafe\xCC\x81x"},
        {"letter case", "RUNNER01", "runner01"},
        {"full case folding",
         "Stra\xC3\x9F"
         "e1",
         "STRASSE1"},
        {"Greek letter case, final sigma", "\xCE\xA3\xCE\x9F\xCE\xA6\xCE\x99\xCE\x91\xCE\xA3",
         "\xCF\x83\xCE\xBF\xCF\x86\xCE\xB9\xCE\xB1\xCF\x82"},
        {"full-width",
         "\xEF\xBC\xB2\xEF\xBC\xB5\xEF\xBC\xAE\xEF\xBC\xAE\xEF\xBC\xA5\xEF\xBC\xB2\xEF\xBC\x90\xEF\xBC\x91",
         "runner01"},
        {"a ligature", "\xEF\xAC\x81nal01", "final01"},
        {"a Cyrillic e in a Latin word", "runn\xD0\xB5r01", "runner01"},
        {"a Cyrillic word of Latin look-alikes", "\xD1\x81\xD0\xBE\xD1\x81\xD0\xBE\xD0\xB0", "cocoa"},
        {"digits for letters", "runnerOl", "runner01"},
        {"rn for m", "rnaxime", "maxime"},
    };
    for (const Pair& p : one)
        EXPECT_EQ(keyOf(p.a), keyOf(p.b)) << p.what;
    const Pair apart[] = {
        {"another digit", "runner01", "runner02"},
        {"an accent", "caf\xC3\xA9x", "cafex"},
        {"a space", "run ner01", "runner01"},
    };
    for (const Pair& p : apart)
        EXPECT_NE(keyOf(p.a), keyOf(p.b)) << p.what;
    EXPECT_EQ(composedPseudo("cafe\xCC\x81x"), "caf\xC3\xA9x");
    EXPECT_EQ(composedPseudo("bad\xFF"), "bad\xFF"); // an old row that is no UTF-8 keeps its bytes
    EXPECT_EQ(pseudoKey("bad\xFF"), "bad\xFF");
}

TEST(Pseudos, ANewPlayerCannotTakeAPseudoThatHidesWhatItIs) {
    struct Case {
        std::string pseudo;
        const char* reason; // nullptr: taken as it comes
    };
    const std::string sixAccents = "\xCC\x81\xCC\x81\xCC\x81\xCC\x81\xCC\x81\xCC\x81";
    const Case cases[] = {
        {"runn\xD0\xB5r01", "mixes scripts in one word"}, // Latin and a Cyrillic е
        {"alph\xCE\xB1"
         "01",
         "mixes scripts in one word"}, // Latin and a Greek α
        {"\xD0\x98\xD0\xB2\xD0\xB0\xCE\xBD"
         "1",
         "mixes scripts in one word"},      // Cyrillic and Greek
        {sixAccents, "no letter or digit"}, // shows as nothing
        {"  " + sixAccents, "no letter or digit"},
        {".....", "no letter or digit"},
        {"runne\xCC\x81\xCC\x81r01", "marks that do not show"}, // one accent twice over an e
        {"cafe\xCC\x81", "5 to 16 characters"},                 // four characters once composed
        {"runner\xE2\x80\x8D"
         "01",
         "not plain"}, // a zero-width joiner
        {"runner\xE2\x81\xA0"
         "01",
         "not plain"}, // a word joiner
        // What stays open: words in different scripts, Latin with Han, one foreign script alone, and
        // a decomposed pseudo, which is stored composed.
        {"Ivan \xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD", nullptr},
        {"\xE6\x97\xA5\xE6\x9C\xAC"
         "runner",
         nullptr},
        {"\xD1\x81\xD0\xBE\xD1\x81\xD0\xBE\xD0\xB0", nullptr},
        {"B\xC3\xAAta9", nullptr},
        {"cafe\xCC\x81x", nullptr},
    };
    for (const Case& c : cases) {
        Request r = parseRequest("z-" + c.pseudo + "-1-1-IOS-null-", RequestLimits{});
        if (c.reason) {
            EXPECT_EQ(r.kind, RequestKind::Bad) << c.pseudo;
            EXPECT_NE(r.reason.find(c.reason), std::string::npos) << c.pseudo << ": " << r.reason;
        } else {
            EXPECT_EQ(r.kind, RequestKind::Upload) << c.pseudo << ": " << r.reason;
        }
    }
    Request decomposed = parseRequest("z-cafe\xCC\x81x-1-1-IOS-null-", RequestLimits{});
    EXPECT_EQ(decomposed.upload.pseudo, "caf\xC3\xA9x");
    EXPECT_EQ(decomposed.upload.sentPseudo, "cafe\xCC\x81x");
}

TEST(Pseudos, APseudoSentWithItsIdKeepsTheRulesItWasTakenUnder) {
    // Rows stored before these rules stay their owners': mixed scripts, a pseudo of five code points
    // that composes to four.
    for (const char* held : {"runn\xD0\xB5r01", "cafe\xCC\x81"}) {
        Request r = parseRequest(std::string("z-") + held + "-1-1-IOS-17-", RequestLimits{});
        EXPECT_EQ(r.kind, RequestKind::Upload) << held << ": " << r.reason;
    }
    EXPECT_EQ(parseRequest("z-runner\xE2\x80\x8D-1-1-IOS-17-", RequestLimits{}).kind, RequestKind::Bad);
}

} // namespace
} // namespace tessaro::server
