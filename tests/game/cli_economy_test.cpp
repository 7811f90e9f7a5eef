// The economy from the command line: days crossed with --clock and --advance-hours, the bot's purchases
// with --buy, their JSON lines, and a recording of all of it that replays exactly.
#include "foundations/keys.hpp"
#include "platform/preferences.hpp"
#include "platform/sqlite/sqlite_preferences.hpp"
#include "tests/game/cli_fixture.hpp"

namespace {

using tessaro::test::field;
using tessaro::test::Result;

// The lines of the output that start with `prefix`.
std::vector<std::string> linesStarting(const Result& r, const char* prefix) {
    std::vector<std::string> found;
    for (const std::string& l : tessaro::test::lines(r.out))
        if (l.rfind(prefix, 0) == 0)
            found.push_back(l);
    return found;
}

struct Economy : tessaro::test::Cli {
    // A saved store, as an earlier session left it.
    void store(const char* sub, int coin) {
        auto storage = tessaro::openPreferencesStorage(dir / sub, nullptr);
        tessaro::Preferences prefs(storage.get());
        prefs.setInt(tessaro::keys::Coin, coin);
        prefs.flush();
    }
};

TEST_F(Economy, BadOptionsAreRefused) {
    for (const char* args : {"--clock 2026-13-01", "--clock \"01/03/2026 08:00:00\"", "--advance-hours soon",
                             "--advance-hours nan", "--buy skins --autopilot", "--buy decor"}) {
        Result r = run(std::string("--headless ") + args);
        EXPECT_EQ(r.status, 2) << args;
    }
}

// Thirteen hours between games keep the streak; thirty break it.
TEST_F(Economy, AHeadlessRunAcrossDaysPaysTheStreak) {
    const std::string clock = " --clock \"2026-03-01 08:00:00\"";
    Result a = run("--headless --autopilot --games 4 --seed 4 --advance-hours 13" + clock + " " + data());
    ASSERT_EQ(a.status, 0) << a.err;
    std::vector<std::string> daily = linesStarting(a, "{\"daily\":");
    ASSERT_EQ(daily.size(), 4u) << a.out; // after each game: the first launch's window opens 12 h later
    const char* gems[] = {"50", "100", "200", "250"};
    for (size_t i = 0; i < daily.size(); ++i) {
        EXPECT_EQ(field(daily[i], "daily"), std::to_string(i + 1)) << daily[i];
        EXPECT_EQ(field(daily[i], "gems"), gems[i]) << daily[i];
    }
    std::vector<std::string> games = linesStarting(a, "{\"game\":");
    ASSERT_EQ(games.size(), 4u);
    EXPECT_EQ(field(games[0], "day"), "0");
    EXPECT_EQ(field(games[3], "day"), "3");
    for (const auto& g : games)
        for (const char* key : {"decor", "mission", "mission_progress", "mission_target", "gem_multiplier"})
            EXPECT_FALSE(field(g, key).empty()) << key << " in " << g;
    // The first game passed its mission's target (5): it was banked before the restart and the bot
    // claimed it in the next menu, so the second game measures the next kind.
    ASSERT_GT(std::stoi(field(games[0], "mission_progress")), 5) << games[0];
    EXPECT_EQ(field(games[0], "mission"), "\"C\"");
    EXPECT_EQ(field(games[1], "mission"), "\"G\"");

    // Thirty hours later the streak starts again at day 1.
    Result b = run("--headless --autopilot --games 1 --seed 5 --advance-hours 30" + clock + " " + data());
    std::vector<std::string> again = linesStarting(b, "{\"daily\":");
    ASSERT_EQ(again.size(), 1u) << b.out;
    EXPECT_EQ(again[0], "{\"daily\":1,\"gems\":50}");
}

TEST_F(Economy, TheBotBuysWithRealPressesAndARecordingReplaysIt) {
    store("a", 10001);
    store("b", 10001);
    const std::string rec = (dir / "run.txt").string();
    Result a = run("--headless --autopilot --games 1 --seed 6 --buy decor --record " + rec + " " + data("a"));
    ASSERT_EQ(a.status, 0) << a.err;
    std::vector<std::string> bought = linesStarting(a, "{\"buy\":");
    ASSERT_EQ(bought.size(), 1u) << a.out;
    EXPECT_EQ(bought[0], "{\"buy\":\"decor\",\"level\":1,\"price\":10000,\"coin\":1}");
    std::vector<std::string> games = linesStarting(a, "{\"game\":");
    ASSERT_EQ(games.size(), 1u);
    EXPECT_EQ(field(games[0], "decor"), "1"); // bought and applied before the game

    Result b = run("--headless --input " + rec + " " + data("b"));
    ASSERT_EQ(b.status, 0) << b.err;
    EXPECT_EQ(tessaro::test::withoutWall(a.out), tessaro::test::withoutWall(b.out));

    Result c = run("--headless --autopilot --games 1 --seed 6 --buy upgrades " + data("c"));
    EXPECT_TRUE(linesStarting(c, "{\"buy\":").empty()) << c.out; // nothing to spend
}

TEST_F(Economy, UpgradesAreBoughtCheapestFirstWhileTheWalletPays) {
    store("u", 4000);
    Result r = run("--headless --autopilot --games 1 --seed 6 --buy upgrades " + data("u"));
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> bought = linesStarting(r, "{\"buy\":");
    // 500, 1000, then 1500 twice (duration first on a tie), and 1000 left pays nothing more.
    ASSERT_EQ(bought.size(), 3u) << r.out;
    EXPECT_EQ(bought[0], "{\"buy\":\"slow_duration\",\"level\":2,\"price\":500,\"coin\":3500}");
    EXPECT_EQ(bought[1], "{\"buy\":\"slow_duration\",\"level\":3,\"price\":1000,\"coin\":2500}");
    EXPECT_EQ(bought[2], "{\"buy\":\"slow_duration\",\"level\":4,\"price\":1500,\"coin\":1000}");
    std::vector<std::string> games = linesStarting(r, "{\"game\":");
    ASSERT_EQ(games.size(), 1u);
}

} // namespace
