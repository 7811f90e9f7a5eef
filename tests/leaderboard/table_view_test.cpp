// The leaderboard table on a scripted server: sort orders with their ranks and icons, the search, the
// friends kept in the saved keys, the own row, the platform panel, the scroll bounds and the
// new-high-score list.
#include "leaderboard/color_top100.hpp"
#include "leaderboard/table_orders.hpp"
#include "leaderboard/table_text.hpp"
#include "tests/leaderboard/table_fixture.hpp"
#include "tests/support/table_rows.hpp"
#include "track/spawn.hpp"

namespace tessaro::testing {
namespace {

using Names = std::vector<std::string>;
const Names kBestFirst{"BIGALPHA", "Delta", "echo", "alpha7", "charlie"};
const Names kAverageFirst{"charlie", "Delta", "alpha7", "echo", "BIGALPHA"};
const Names kPointsFirst{"BIGALPHA", "Delta", "charlie", "alpha7", "echo"};
const Names kAToZ{"alpha7", "BIGALPHA", "charlie", "Delta", "echo"};
const Names kTopDown{"1", "2", "3", "4", "5"};
const Names kBottomUp{"5", "4", "3", "2", "1"};

Names reversed(Names n) {
    std::reverse(n.begin(), n.end());
    return n;
}

class TableView : public TableFixture {};

TEST_F(TableView, EachHeaderPressDrawsItsOrderWithItsRanksAndIcons) {
    loadSample(kFivePlayers);
    open(); // the first opening: best first
    const char* up = picture::ArrowUp;
    const char* down = picture::ArrowDown;
    const char* none = picture::ArrowsUpDown;
    struct Step {
        const char* press; // null: the opening
        Names names, ranks;
        int order;
        const char *best, *average, *points;
    } steps[] = {
        {nullptr, kBestFirst, kTopDown, 3, up, none, none},
        // The high score's three presses: worst first counted from the bottom, then best first again.
        {names::object::SortBest, reversed(kBestFirst), kBottomUp, 2, down, none, none},
        {names::object::SortBest, kBestFirst, kTopDown, 3, up, none, none},
        // A to Z counts from the bottom (the name that sorts last has rank 1); both show the best's down.
        {names::object::SortNameAscending, kAToZ, kBottomUp, 0, down, none, none},
        {names::object::SortNameDescending, reversed(kAToZ), kTopDown, 1, down, none, none},
        {names::object::SortNameDescending, reversed(kAToZ), kTopDown, 1, down, none, none}, // no alternation
        {names::object::SortAverage, kAverageFirst, kTopDown, 5, none, up, none},
        {names::object::SortAverage, reversed(kAverageFirst), kBottomUp, 4, none, down, none},
        {names::object::SortAverage, kAverageFirst, kTopDown, 5, none, up, none},
        {names::object::SortPoints, kPointsFirst, kTopDown, 7, none, none, up},
        {names::object::SortPoints, reversed(kPointsFirst), kBottomUp, 6, none, none, down},
        {names::object::SortBest, kBestFirst, kTopDown, 3, up, none, none},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.press ? s.press : "opening");
        if (s.press)
            press(s.press);
        EXPECT_EQ(names(), s.names);
        EXPECT_EQ(ranks(), s.ranks);
        EXPECT_EQ(client().lastOrder(), s.order);
        EXPECT_EQ(client().invertedRanks(), leaderboard::orderIsInverted(s.order));
        EXPECT_EQ(client().imageHighScore->picture, s.best);
        EXPECT_EQ(client().imageAverageScore->picture, s.average);
        EXPECT_EQ(client().imagePoint->picture, s.points);
    }
    // Each row's figures: the average with two decimals, the points of the protocol's rule.
    newPlayerScore& big = row("BIGALPHA");
    EXPECT_EQ(big.highScore->text, "300");
    EXPECT_EQ(big.averageScore->text, "12.50");
    EXPECT_EQ(big.Points->text, "648");
}

TEST_F(TableView, TheSearchPacksTheMatchesFromTheTopWithTheirRanksInTheLastDrawnOrder) {
    loadSample(kFivePlayers);
    open();
    search("alp");
    EXPECT_EQ(drawn(),
              (std::vector<DrawnRow>{{"1", "BIGALPHA", false, false}, {"4", "alpha7", false, false}}));
    // Packed: the second match sits right under the first.
    float firstY = client().shownRows()[0]->getComponent<Widget>()->rect.offset.y;
    EXPECT_FLOAT_EQ(client().lastRow()->getComponent<Widget>()->rect.offset.y, firstY - 100);
    press(names::object::SortNameAscending); // a drawing shows every row again
    search("ALP");
    EXPECT_EQ(names(), (Names{"alpha7", "BIGALPHA"}));
    EXPECT_EQ(ranks(), (Names{"5", "4"}));
    search("zzz");
    EXPECT_TRUE(drawn().empty());
    EXPECT_EQ(client().lastRow(), nullptr);
    search("");
    EXPECT_EQ(names(), kAToZ);
}

TEST_F(TableView, ATableArrivingWhileTheScreenIsOpenChangesNothingShownUntilTheNextDrawing) {
    loadSample(kFivePlayers);
    open();
    press(names::object::SortBest); // worst first
    net.table = "newcomer-999-1-Android-%end%";
    client().ConnectAndSendHighScore(); // the upload's id refreshes the table
    ASSERT_TRUE(runUntil([&] { return client().week.size() == 1; }));
    EXPECT_EQ(names(), reversed(kBestFirst));
    search("e"); // the search still goes through the rows on the screen, with their ranks
    EXPECT_EQ(names(), (Names{"charlie", "echo", "Delta"}));
    EXPECT_EQ(ranks(), (Names{"5", "3", "2"}));
    press(names::object::SortBest);
    EXPECT_EQ(names(), (Names{"newcomer"}));
}

TEST_F(TableView, TheOwnRowMatchesIgnoringCaseAndFriendRowsMatchExactly) {
    prefs.setString(keys::friendName(0), "Delta");
    prefs.setString(keys::friendName(1), "ALPHA7"); // not alpha7
    loadSample(kFivePlayers, "ECHO");
    open();
    EXPECT_EQ(drawn(), (std::vector<DrawnRow>{{"1", "BIGALPHA", false, false},
                                              {"2", "Delta", true, false},
                                              {"3", "echo", false, true},
                                              {"4", "alpha7", false, false},
                                              {"5", "charlie", false, false}}));
    newPlayerScore& me = row("echo");
    EXPECT_EQ(me.PlayerName->color, (Color{1, 1, 0, 1}));
    EXPECT_EQ(me.Rank->color, (Color{1, 1, 0, 1}));
    EXPECT_EQ(row("Delta").textAddFriends->text, "Added");
    EXPECT_EQ(row("Delta")._buttonAddFriends->color, newPlayerScore::kFriendColor);
}

TEST_F(TableView, FriendsAreAddedAtTheFirstFreeKeyAndRemovedWithTheKeysKeptPacked) {
    prefs.setString(keys::friendName(0), "alpha7");
    prefs.setString(keys::friendName(1), "BIGALPHA");
    loadSample(kFivePlayers);
    open();
    EXPECT_EQ(client().friendsList, (Names{"alpha7", "BIGALPHA"}));
    row("charlie")._buttonAddFriends->click();
    EXPECT_EQ(prefs.getStringCopy(keys::friendName(2)), "charlie");
    EXPECT_TRUE(row("charlie").isFriend());
    EXPECT_EQ(row("charlie").textAddFriends->text, "Added");
    EXPECT_EQ(client().friendsList, (Names{"alpha7", "BIGALPHA", "charlie"}));
    row("charlie").AddToFriends(); // already stored: nothing changes
    EXPECT_FALSE(prefs.hasKey(keys::friendName(3)));

    row("BIGALPHA")._buttonAddFriends->click(); // a friend's button removes
    EXPECT_EQ(prefs.getStringCopy(keys::friendName(0)), "alpha7");
    EXPECT_EQ(prefs.getStringCopy(keys::friendName(1)), "charlie");
    EXPECT_FALSE(prefs.hasKey(keys::friendName(2)));
    EXPECT_FALSE(row("BIGALPHA").isFriend());
    EXPECT_EQ(row("BIGALPHA").textAddFriends->text, "Add Friend");
    EXPECT_EQ(client().friendsList, (Names{"alpha7", "charlie"}));

    // A new launch loads exactly the friends kept, and the next scene's track marks them.
    rt->loadSceneAsync(names::SampleScene);
    rt->frame();
    EXPECT_EQ(client().friendsList, (Names{"alpha7", "charlie"}));
    ASSERT_TRUE(runUntil([&] { return !client().week.empty(); }));
    rt->frame();
    Names markers;
    for (auto& o : rt->scene().objects())
        if (auto* text = o->getComponent<TextMesh>(); text && text->text.rfind("HighScore of \n", 0) == 0)
            markers.push_back(text->text.substr(14));
    std::sort(markers.begin(), markers.end());
    EXPECT_EQ(markers, (Names{"alpha7", "charlie"}));
}

TEST_F(TableView, ServerTextsAreDrawnAsPlainTextAndNeverBecomeKeys) {
    loadSample("<color=red>x</color>-500-1-IOS-tab\x01\x1b[2Jname-400-1-IOS-%end%");
    open();
    EXPECT_EQ(names(), (Names{"<color=red>x</color>", "tab??[2Jname"}));
    row("tab\x01\x1b[2Jname")._buttonAddFriends->click();
    EXPECT_EQ(prefs.getStringCopy(keys::friendName(0)), "tab\x01\x1b[2Jname"); // a value, under a friend key
    EXPECT_FALSE(prefs.hasKey("tab\x01\x1b[2Jname"));
    EXPECT_TRUE(capture->contains("tab??[2Jname")); // the table's text in the log
    EXPECT_FALSE(capture->contains("\x1b"));
}

TEST_F(TableView, ThePlatformPanelCountsAndComparesTheTwoPlatforms) {
    // 60 Android and 40 iOS players; the Android players' best average 200, the iOS players' 220.
    std::string table;
    for (int i = 0; i < 100; ++i)
        table += "p" + std::to_string(i) + "-" + std::to_string(i < 60 ? 200 : 220) + "-1-" +
                 (i < 60 ? "Android" : "IOS") + "-";
    table += "odd-5000-1-Windows-%end%";
    loadSample(table);
    colorTop100& panel = *client().colorTop100;
    Text* android2 = panel.Android2;
    std::string before = android2->text;
    open();
    EXPECT_EQ(panel.Android->text, "60");
    EXPECT_EQ(panel.Android->color, (Color{0.8f, 1, 0, 1}));
    EXPECT_EQ(panel.IOS->text, "40");
    EXPECT_EQ(panel.IOS->color, (Color{1, 0.8f, 0, 1}));
    EXPECT_EQ(panel.IOS2->text, "220");
    EXPECT_EQ(panel.IOS2->color, colorTop100::colorFor(70));
    EXPECT_EQ(panel.Android2->text, "200");
    EXPECT_EQ(panel.Android2->color, colorTop100::colorFor(30));
    EXPECT_TRUE(capture->has(LogLevel::Debug, "Invalid"));
    EXPECT_TRUE(capture->has(LogLevel::Debug, "Windows"));
    EXPECT_NE(android2->text, before);

    EXPECT_TRUE(panel.Panel1->activeSelf());
    press(names::object::PlatformSwitch);
    EXPECT_FALSE(panel.Panel1->activeSelf());
    EXPECT_TRUE(panel.Panel2->activeSelf());
}

// The panel shows the platforms the table's players play on, one line under another from the top: the
// desktop game's players are counted as such (and their average coloured against the phones' when there
// are any), and a table whose players are on none of the three leaves the panel out.
struct PlatformCase {
    const char* table;
    bool android, ios, desktop; // the lines shown, in this order from the top
    const char* desktopCount;
    const char* desktopAverage;
    float desktopAgainst; // the figure its colour comes from; below 0: the panel's own ink
};
class PlatformPanel : public TableFixture, public ::testing::WithParamInterface<PlatformCase> {};

TEST_P(PlatformPanel, ShowsOnlyThePlatformsOfTheTablesPlayers) {
    const PlatformCase& c = GetParam();
    loadSample(c.table);
    colorTop100& panel = *client().colorTop100;
    const Color ink = panel.Desktop2->color;
    auto line = [](Text* figure) { return figure->gameObject().parent(); };
    const Vec2 places[] = {line(panel.Android)->getComponent<Widget>()->rect.anchor,
                           line(panel.IOS)->getComponent<Widget>()->rect.anchor,
                           line(panel.Desktop)->getComponent<Widget>()->rect.anchor};
    open();
    const bool any = c.android || c.ios || c.desktop;
    EXPECT_EQ(panel.gameObject().activeSelf(), any);
    if (!any)
        return;
    for (auto figures : {std::array{panel.Android, panel.IOS, panel.Desktop},
                         std::array{panel.Android2, panel.IOS2, panel.Desktop2}}) {
        const bool shown[] = {c.android, c.ios, c.desktop};
        size_t place = 0;
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(line(figures[i])->activeSelf(), shown[i]) << "line " << i;
            if (shown[i]) {
                EXPECT_EQ(line(figures[i])->getComponent<Widget>()->rect.anchor.y, places[place++].y)
                    << "line " << i;
            }
        }
    }
    EXPECT_EQ(panel.Desktop->text, c.desktopCount);
    EXPECT_EQ(panel.Desktop2->text, c.desktopAverage);
    if (c.desktop) {
        EXPECT_EQ(panel.Desktop2->color,
                  c.desktopAgainst < 0 ? ink : colorTop100::colorFor(c.desktopAgainst));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Tables, PlatformPanel,
    ::testing::Values(
        PlatformCase{"a-100-1-invalid platform-b-200-1-invalid platform-c-300-1-invalid platform-%end%",
                     false, false, true, "3", "200", -1},
        PlatformCase{"a-100-1-Android-b-100-1-Android-c-160-1-invalid platform-%end%", true, false, true, "1",
                     "160", 110},
        PlatformCase{"a-100-1-IOS-b-90-1-Windows-%end%", false, true, false, "0", "0", 0},
        PlatformCase{"a-100-1-Windows-b-90-1-Linux-%end%", false, false, false, "0", "0", 0}));

TEST(PlatformColours, RunFromRedThroughYellowToGreen) {
    struct Case {
        float n;
        Color c;
    } cases[] = {{0, {1, 0, 0, 1}},     {25, {1, 0.5f, 0, 1}}, {50, {1, 1, 0, 1}},
                 {60, {0.8f, 1, 0, 1}}, {100, {0, 1, 0, 1}},   {150, {-1, 1, 0, 1}}};
    for (const Case& c : cases)
        EXPECT_EQ(colorTop100::colorFor(c.n), c.c) << c.n;
}

TEST_F(TableView, TheListStaysBetweenItsTopAndItsLastRow) {
    loadSample(tableReply(20));
    open();
    Widget& content = *client().Content->getComponent<Widget>();
    EXPECT_FLOAT_EQ(content.rect.offset.y, client().contentTop);
    float end = client().contentEnd - client().lastRow()->getComponent<Widget>()->rect.offset.y;
    struct Case {
        float set, kept;
        bool stops;
    } cases[] = {{-500, client().contentTop, true}, {800, 800, false}, {end + 900, end, false}};
    for (const Case& c : cases) {
        client().scroll->velocity = 400;
        content.rect.offset.y = c.set;
        rt->frame();
        EXPECT_FLOAT_EQ(content.rect.offset.y, c.kept) << c.set;
        if (c.stops) {
            EXPECT_EQ(client().scroll->velocity, 0) << c.set;
        }
    }
    search("nobody"); // no row: the list stays at its top
    content.rect.offset.y = 800;
    rt->frame();
    EXPECT_FLOAT_EQ(content.rect.offset.y, client().contentTop);
}

TEST_F(TableView, ANewBestScoreListsThePlayersNowBelowIt) {
    prefs.setInt(keys::HighScore, 100);
    loadSample(kFivePlayers);
    rt->frame();
    EXPECT_TRUE(client().lectureLines().empty());
    ASSERT_NE(client().lectureBox, nullptr);
    EXPECT_FALSE(client().lectureBox->activeSelf()) << "no empty box on the game-over screen";
    prefs.setInt(keys::HighScore, 160); // a game over stored a new best
    rt->frame();
    ASSERT_EQ(client().lectureLines().size(), 3u); // echo 150, alpha7 120, charlie 90, in the table's order
    EXPECT_TRUE(client().lectureBox->activeSelf());
    // The first line is entering the view (its bottom edge at 0) at once, not a second later.
    const float firstLine = client().referenceLecture->getComponent<Widget>()->rect.offset.y +
                            client().lectureLines()[0]->getComponent<Widget>()->rect.offset.y;
    EXPECT_GT(firstLine, -40.f);
    Names lines;
    float y = 0;
    for (GameObject* line : client().lectureLines()) {
        lines.push_back(line->getComponent<Text>()->text);
        y -= 75;
        EXPECT_FLOAT_EQ(line->getComponent<Widget>()->rect.offset.y, y);
    }
    EXPECT_EQ(lines, (Names{"echo   150", "alpha7   120", "charlie   90"}));
    // The list rises, and starts again from below once its last line has gone by.
    Widget& list = *client().referenceLecture->getComponent<Widget>();
    float risen = list.rect.offset.y;
    rt->runFrames(100);
    EXPECT_GT(list.rect.offset.y, risen);
    rt->runFrames(1000);
    EXPECT_LT(list.rect.offset.y, 75 * 3 + client().lectureHeight);
}

TEST(TableTexts, NamesSortAsAReaderOrdersThem) {
    Names names{"Erik", "éric", "Éric", "charlie", "Bravo", "alpha", "Eric", "ALPHA", "10x", "Ärger"};
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return leaderboard::compareNames(a, b) < 0; });
    EXPECT_EQ(names,
              (Names{"10x", "alpha", "ALPHA", "Ärger", "Bravo", "charlie", "Eric", "éric", "Éric", "Erik"}));
    EXPECT_TRUE(leaderboard::equalsIgnoringCase("Ελένη", "ΕΛΈΝΗ"));
    EXPECT_TRUE(leaderboard::equalsIgnoringCase("Жора", "ЖОРА"));
    EXPECT_FALSE(leaderboard::equalsIgnoringCase("eric", "éric"));
    EXPECT_TRUE(leaderboard::containsIgnoringCase("BIGALPHA", "alp"));
    EXPECT_EQ(leaderboard::plainText("a\tb\x7F\xC2\x85\xE2\x80\xAE"
                                     "c\xFF"),
              "a?b???c?");
    EXPECT_EQ(leaderboard::twoDecimals(12.5), "12.50");
    EXPECT_EQ(leaderboard::twoDecimals(0), "0.00");
}

// An exact half of a hundredth goes away from zero, as the table's "0.00" format rounds; a value only
// written with a 5 there (its double lies a little below or above) goes to its nearest.
TEST(TableTexts, AveragesRoundAnExactHalfAwayFromZero) {
    struct Case {
        double value;
        const char* shown;
    };
    const Case cases[] = {
        {40.125, "40.13"},
        {40.375, "40.38"},
        {0.125, "0.13"},
        {0.625, "0.63"},
        {-40.125, "-40.13"},
        {-0.125, "-0.13"},
        {1000000.125, "1000000.13"},
        {2.675, "2.67"}, // 2.67499999...
        {1.005, "1.00"}, // 1.00499999...
        {0.015, "0.01"}, // 0.01499999...
        {40.12, "40.12"},
        {40.1251, "40.13"},
        {40.1249, "40.12"},
        {12.5, "12.50"},
        {99.995, "100.00"},
        {-0.001, "0.00"},
        {1e20, "100000000000000000000.00"},
        {std::nan(""), "0.00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(leaderboard::twoDecimals(c.value), c.shown) << c.value;
}

} // namespace
} // namespace tessaro::testing
