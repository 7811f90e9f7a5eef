// The client's rules on a scripted server: the pseudo filter and prompt, the rank text, the leaderboard
// entry, the update-required panel.
#include <limits>

#include "tests/leaderboard/client_fixture.hpp"

namespace tessaro::testing {
namespace {

TEST(PseudoFilter, CutsAtTheFirstBlockedCharacterAndKeepsSixteenCharacters) {
    struct Case {
        const char* typed;
        const char* kept;
    } cases[] = {
        {"ab-cd", "ab"},
        {"50%off", "50"},
        {"abcdefghijklmnopqrst", "abcdefghijklmnop"},
        {"-abc", ""},
        {"runner01", "runner01"},
        // Sixteen characters, not bytes: a cut never splits a character.
        {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"
         "\xC3\xA9"
         "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9",
         "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"
         "\xC3\xA9"
         "\xC3\xA9\xC3\xA9\xC3\xA9"},
        // The length cut comes first: a "-" past the sixteenth character is already gone.
        {"abcdefghijklmnopq-r", "abcdefghijklmnop"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(leaderboard::filterPseudo(c.typed, "-%"), c.kept) << c.typed;
}

class ClientRules : public ClientFixture {};

TEST_F(ClientRules, ThePromptShowsWithoutAPseudoAndTheFieldFiltersWhatIsTyped) {
    givePlayer("", 0);
    load(&net);
    rt->frame();
    EXPECT_TRUE(object(names::object::Pseudo).activeSelf());
    EXPECT_FALSE(object("Basique").activeSelf());
    client().newPseudo->setText("ab-cd");
    EXPECT_EQ(client().newPseudo->text(), "ab");
    client().newPseudo->setText("12345678901234567890");
    EXPECT_EQ(client().newPseudo->text(), "1234567890123456");
}

TEST_F(ClientRules, CreatePseudoRefusesShortTakenAndControlTextsAndStoresTheRest) {
    net.table = "alpha7-120-35,5-Android-beta9-90-40,25-IOS-%end%";
    givePlayer("", 0);
    load(&net);
    ASSERT_TRUE(runUntil([&] { return client().week.size() == 2; }));
    struct Case {
        const char* typed;
        bool accepted;
    } cases[] = {
        {"abcd", false},
        {"alpha7", false}, // already in the table
        {"ab\x01"
         "cde",
         false}, // a control character
        {"ab\xE2\x80\xAE"
         "cde",
         false}, // a right-to-left override
        {"ab\xE2\x80\x8B"
         "cde",
         false},          // a zero-width space
        {"     ", false}, // spaces alone
        {"ab\xFF"
         "cde",
         false},           // no UTF-8
        {"ALPHA7", false}, // taken too: the table's rows match the own pseudo ignoring case
        {"Bêta9", true},
        {"abcde", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        prefs.deleteKey(keys::Name);
        object(names::object::MustHave).setActive(false);
        object(names::object::Pseudo).setActive(true);
        object("Basique").setActive(false);
        client().newPseudo->setTextWithoutNotify(c.typed);
        client().CreatePseudo();
        EXPECT_EQ(object(names::object::MustHave).activeSelf(), !c.accepted);
        EXPECT_EQ(object(names::object::Pseudo).activeSelf(), !c.accepted);
        EXPECT_EQ(object("Basique").activeSelf(), c.accepted);
        EXPECT_EQ(prefs.getStringCopy(keys::Name), c.accepted ? c.typed : "");
        if (c.accepted) {
            EXPECT_EQ(client().pseudo(), c.typed);
        }
    }
}

// The prompt's line says which rule failed, in the player's words; a pseudo that breaks none is kept.
TEST_F(ClientRules, ThePromptSaysWhichRuleThePseudoBreaks) {
    net.table = "alpha7-120-35,5-Android-beta9-90-40,25-IOS-%end%";
    givePlayer("", 0);
    load(&net);
    ASSERT_TRUE(runUntil([&] { return client().week.size() == 2; }));
    const char* shortLine = "Too short: a pseudo has at least 5 characters";
    const char* characterLine = "Not allowed: - or %, invisible characters, or spaces alone";
    const char* takenLine = "Already taken: choose another pseudo";
    struct Case {
        const char* what;
        std::string typed;
        const char* line; // null: kept, the line hidden
    } cases[] = {
        {"four characters", "abcd", shortLine},
        {"four accented characters, eight bytes", "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", shortLine},
        {"a control character",
         "ab\x01"
         "cde",
         characterLine},
        {"a zero-width space", "zero\xE2\x80\x8Bwidth", characterLine},
        {"a right-to-left override",
         "abc\xE2\x80\xAE"
         "def",
         characterLine},
        {"the protocol's marker, pasted past the filter", "50%offer", characterLine},
        {"spaces alone", "      ", characterLine},
        {"no UTF-8",
         "abc\xFF\xFE"
         "de",
         characterLine},
        {"a pseudo of the table", "alpha7", takenLine},
        {"the same in capitals", "ALPHA7", takenLine},
        {"a free pseudo", "runner01", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        prefs.deleteKey(keys::Name);
        object(names::object::Pseudo).setActive(true);
        client().newPseudo->setTextWithoutNotify(c.typed);
        client().CreatePseudo();
        GameObject& line = object(names::object::MustHave);
        EXPECT_EQ(line.activeSelf(), c.line != nullptr);
        EXPECT_EQ(object(names::object::Pseudo).activeSelf(), c.line != nullptr);
        if (c.line) {
            EXPECT_EQ(line.getComponent<Text>()->text, c.line);
        }
        EXPECT_EQ(prefs.getStringCopy(keys::Name), c.line ? "" : c.typed);
    }
}

// While no table can be fetched the prompt says so; the pseudo is kept all the same (the server's
// refusal at the first upload tells a taken one), and a server that answers again says nothing.
TEST_F(ClientRules, ThePromptSaysWhenTheServerCannotBeReachedAndStillKeepsThePseudo) {
    const char* line = "Server unreachable: whether the pseudo is free is checked later";
    net.refuse = true;
    givePlayer("", 0);
    load(&net);
    ASSERT_TRUE(settle());
    ASSERT_TRUE(object(names::object::Pseudo).activeSelf());
    EXPECT_TRUE(object(names::object::MustHave).activeSelf());
    EXPECT_EQ(object(names::object::MustHave).getComponent<Text>()->text, line);
    client().newPseudo->setTextWithoutNotify("abc");
    client().CreatePseudo(); // a rule broken says so instead
    EXPECT_EQ(object(names::object::MustHave).getComponent<Text>()->text,
              "Too short: a pseudo has at least 5 characters");
    client().newPseudo->setTextWithoutNotify("runner01");
    client().CreatePseudo();
    EXPECT_EQ(prefs.getStringCopy(keys::Name), "runner01");
    EXPECT_FALSE(object(names::object::Pseudo).activeSelf());
    EXPECT_FALSE(object(names::object::MustHave).activeSelf());

    // The next scene, the server back: the prompt (no pseudo) says nothing.
    prefs.deleteKey(keys::Name);
    net.refuse = false;
    reload();
    ASSERT_TRUE(settle());
    EXPECT_TRUE(object(names::object::Pseudo).activeSelf());
    EXPECT_FALSE(object(names::object::MustHave).activeSelf());
}

// The server refuses the first upload under a pseudo it holds (it closes without an id), most often at
// a game over, just before the scene ends: the prompt says why it asks again, there and in the next
// scene, until a pseudo is kept or put off.
TEST_F(ClientRules, APseudoTheServerRefusedIsToldOnThePromptHereAndInTheNextScene) {
    const char* line = "Taken on the server, or too like a pseudo there: choose another";
    givePlayer("takenl", 12, -1);
    load(&net);
    ASSERT_TRUE(settle());
    net.id = ""; // closed without a byte: refused
    client().ConnectAndSendHighScore();
    ASSERT_TRUE(settle());
    EXPECT_TRUE(object(names::object::Pseudo).activeSelf());
    EXPECT_EQ(client().pseudoProblemShown(), leaderboard::PseudoProblem::TakenOnServer);
    EXPECT_EQ(object(names::object::MustHave).getComponent<Text>()->text, line);
    for (int scene = 0; scene < 2; ++scene) {
        reload();
        ASSERT_TRUE(settle());
        ASSERT_TRUE(object(names::object::Pseudo).activeSelf());
        // Said in the first scene after the refusal only.
        EXPECT_EQ(object(names::object::MustHave).activeSelf(), scene == 0) << scene;
        if (scene == 0) {
            EXPECT_EQ(object(names::object::MustHave).getComponent<Text>()->text, line);
        }
    }
}

TEST_F(ClientRules, TheRankCountsGamesUntilTenThenShowsThePlayersPosition) {
    net.table = "alpha7-120-35,5-Android-me-100-1-IOS-beta9-90-40,25-IOS-%end%";
    struct Case {
        int games;
        const char* pseudo;
        const char* rank;
        bool button;
    } cases[] = {
        {3, "me", "7 more games", false},
        {7, "me", "3 more games", false},
        {9, "me", "1 more games", false},
        {10, "me", "#2", true},
        {12, "nobody", "unchanged", true},  // not in the table: the label keeps its text
        {-5, "me", "10 more games", false}, // a damaged count reads as no game at all
        {std::numeric_limits<int>::min(), "me", "10 more games", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.games);
        givePlayer(c.pseudo, c.games);
        prefs.deleteKey(keys::Classement);
        load(&net);
        ASSERT_TRUE(runUntil([&] { return client().online(); }));
        rt->frame();
        EXPECT_EQ(client().MonClassement->text, c.rank);
        EXPECT_EQ(object("ButtonScoreBoard").activeSelf(), c.button);
        EXPECT_EQ(prefs.getInt(keys::Classement, -1), std::string(c.rank) == "#2" ? 2 : -1);
        ASSERT_TRUE(settle());
    }
}

TEST_F(ClientRules, AnEmptyTableConnectsButWritesNoRankAndKeepsTheButtonHidden) {
    net.table = "%null%-%end%";
    givePlayer("me", 12, 5);
    load(&net);
    ASSERT_TRUE(runUntil([&] { return client().online(); }));
    rt->frame();
    EXPECT_EQ(client().MonClassement->text, "unchanged");
    EXPECT_FALSE(object("ButtonScoreBoard").activeSelf());
    EXPECT_TRUE(client().week.empty());
}

TEST_F(ClientRules, TheEntryOpensTheBoardOnceConnectedAndMarksItUsed) {
    net.table = "me-100-1-IOS-%end%";
    givePlayer("me", 12, 5);
    load(&net);
    ASSERT_TRUE(runUntil([&] { return client().online(); }));
    for (int press = 0; press < 2; ++press) {
        object("Basique").setActive(true);
        object(names::object::Classement).setActive(false);
        client().TryConnect();
        EXPECT_TRUE(object(names::object::Classement).activeSelf());
        EXPECT_FALSE(object("Basique").activeSelf());
        EXPECT_EQ(prefs.getInt(keys::scoardboarduse), 1);
    }
    EXPECT_EQ(net.uploads(), 0);
}

TEST_F(ClientRules, AFailedUploadClearsTheConnectionSoTheEntryUploadsInstead) {
    net.table = "me-100-1-IOS-%end%";
    givePlayer("me", 12, 5);
    load(&net);
    ASSERT_TRUE(runUntil([&] { return client().online(); }));
    net.refuse = true;
    client().ConnectAndSendHighScore();
    // The worker clears the flag, then its line is written out by a later frame step.
    ASSERT_TRUE(runUntil([&] {
        return !client().online() && capture->has(LogLevel::Warning, "La connection n'a pas pu être établie");
    }));
    client().TryConnect();
    EXPECT_FALSE(object(names::object::Classement).activeSelf());
    ASSERT_TRUE(settle());
    EXPECT_EQ(capture->count("La connection n'a pas pu être établie"), 2u);
}

TEST_F(ClientRules, AnOutdatedVersionShowsThePanelAndTheStorePageOncePerScene) {
    net.version = "1,5";
    givePlayer("me", 12, 5);
    load(&net, 4444, "1.4");
    ASSERT_TRUE(runUntil([&] { return urls.opened.size() == 1; }));
    EXPECT_TRUE(object("PanelLowerVersion").activeSelf());
    EXPECT_EQ(urls.opened[0],
              "https://play.google.com/store/apps/details?id=com.Morvane.Tessaro&hl=fr&gl=US");
    // Each upload refreshes the table and finds the version outdated again: nothing opens again.
    for (int game = 0; game < 2; ++game) {
        client().ConnectAndSendHighScore();
        ASSERT_TRUE(settle());
    }
    EXPECT_EQ(urls.opened.size(), 1u);
    EXPECT_FALSE(client().online());
    EXPECT_TRUE(client().week.empty());
    auto requests = net.requests();
    EXPECT_EQ(std::count(requests.begin(), requests.end(), "s"), 0);
    // A new scene tells the player once more.
    reload();
    ASSERT_TRUE(runUntil([&] { return urls.opened.size() == 2; }));
}

TEST_F(ClientRules, AnEqualVersionFetchesTheTable) {
    net.version = "1,5";
    net.table = "me-100-1-IOS-%end%";
    givePlayer("me", 12, 5);
    load(&net, 4444, "1.5");
    ASSERT_TRUE(runUntil([&] { return client().online(); }));
    EXPECT_TRUE(urls.opened.empty());
    ASSERT_EQ(client().week.size(), 1u);
}

TEST_F(ClientRules, OfflineAfterAFailedResolutionNoPromptNoFetchAndUploadsFailAtOnce) {
    givePlayer("", 0);
    prefs.setString(keys::friendName(0), "pal");
    load(nullptr);
    rt->runFrames(3);
    EXPECT_FALSE(object(names::object::Pseudo).activeSelf());
    EXPECT_TRUE(client().friendsList.empty());
    EXPECT_EQ(prefs.getInt(keys::Tuto), 1);
    client().ConnectAndSendHighScore();
    EXPECT_TRUE(capture->has(LogLevel::Warning, "La connection n'a pas pu être établie"));
    EXPECT_EQ(workers.running(), 0);
}

TEST_F(ClientRules, FriendsLoadInOrderUpToTheFirstGapAndReachTheLogAsPlainText) {
    givePlayer("me", 1, 5);
    prefs.setString(keys::friendName(0), "pal");
    prefs.setString(keys::friendName(1), "bud\x1b[2J");
    // A C1 escape (U+009B), a right-to-left override, a zero-width space and a non-character.
    prefs.setString(keys::friendName(2), "mate\xC2\x9B[2J\xE2\x80\xAE"
                                         "evil\xE2\x80\x8B\xEF\xBF\xBF");
    prefs.setString(keys::friendName(4), "after a gap");
    load(&net);
    EXPECT_EQ(client().friendsList.size(), 3u);
    EXPECT_EQ(client().friendsList[1], "bud\x1b[2J");
    EXPECT_TRUE(capture->has(LogLevel::Warning, "bud?[2J"));
    EXPECT_TRUE(capture->has(LogLevel::Warning, "mate?[2J?evil??"));
    EXPECT_FALSE(capture->contains("\x1b"));
    EXPECT_FALSE(capture->contains("\xE2\x80"));
}

TEST_F(ClientRules, ServerTextReachesTheLogAsPlainTextAndLongLinesAreCut) {
    // A name with a terminal escape and a line break, then enough rows for a table line of ~3 kB.
    std::string table = "bad\x1b[2J\nname-900-1-IOS";
    for (int i = 0; i < 200; ++i)
        table += "-player" + std::to_string(100 + i) + "-1-1-IOS";
    net.table = table + "-%end%";
    givePlayer("me", 12, 5);
    load(&net);
    ASSERT_TRUE(runUntil([&] { return client().online() && capture->contains("bad?[2J?name-900"); }));
    bool cut = false;
    for (const auto& line : capture->lines) {
        EXPECT_EQ(line.text.find_first_of("\x1b\n"), std::string::npos) << line.text;
        EXPECT_LE(line.text.size(), 2100u);
        if (line.text.rfind("bad?[2J?name-900-1-IOS-0-player100", 0) == 0) { // the table with marks
            cut = true;
            EXPECT_NE(line.text.find(" bytes cut)"), std::string::npos);
        }
    }
    EXPECT_TRUE(cut);
    ASSERT_EQ(client().week.size(), 201u);
    EXPECT_EQ(client().week[0].Name, "bad\x1b[2J\nname"); // the table itself keeps the text as sent
}

} // namespace
} // namespace tessaro::testing
