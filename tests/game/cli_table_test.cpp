// The bot on the leaderboard screen against a score server played by the test: friends, headers and a
// search after the games, each drawing printed, the whole replayed from its recording.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/game/cli_fixture.hpp"
#include "tests/support/fake_score_server.hpp"
#include "tests/support/table_rows.hpp"

using namespace tessaro::test;

namespace {

std::vector<std::string> tableLines(const std::string& out) {
    std::vector<std::string> found;
    for (auto& l : lines(out))
        if (l.rfind("{\"table\":", 0) == 0)
            found.push_back(l);
    return found;
}

} // namespace

// After its ten games the bot opens the leaderboard screen, adds a friend from its row, presses the best
// score's header twice and types a search; every drawing prints the rows drawn. The recording replays
// the same run, and the friend is there at the next launch.
TEST_F(Cli, TheBotAddsFriendsSortsAndSearchesTheTableAfterItsGamesAndARecordingReplaysIt) {
    tessaro::testing::FakeScoreServer server(tessaro::testing::tableReply(100));
    ASSERT_NE(server.port(), 0);
    std::filesystem::create_directories(dir);
    std::string rec = (dir / "table.txt").string();
    std::string common = "--headless --games 10 --seed 3 --server " + server.address() + " ";
    Result a = run(common +
                   "--autopilot --pseudo runner01 --friend player004 --friend nobody --sort 3 --sort 3 "
                   "--search PLAYER01 --record " +
                   rec + " " + data("a"));
    ASSERT_EQ(a.status, 0) << a.err;
    EXPECT_NE(a.err.find("--friend nobody: no such pseudo in the leaderboard table"), std::string::npos)
        << a.err;
    auto table = tableLines(a.out);
    ASSERT_GE(table.size(), 4u) << a.out;
    // The first drawing: best first, from rank 1.
    EXPECT_EQ(
        table.front().rfind("{\"table\":[{\"rank\":1,\"name\":\"player000\",\"best\":5000,\"friend\":false,"
                            "\"me\":false,\"verified\":false},",
                            0),
        0u)
        << table.front();
    auto has = [&](const char* text) {
        return std::any_of(table.begin(), table.end(),
                           [&](auto& l) { return l.find(text) != std::string::npos; });
    };
    EXPECT_TRUE(
        has("{\"table\":[{\"rank\":5,\"name\":\"player004\",\"best\":4852,\"friend\":false,\"me\":false,"
            "\"verified\":false}]}"));
    EXPECT_TRUE(has(
        "{\"rank\":5,\"name\":\"player004\",\"best\":4852,\"friend\":true,\"me\":false,\"verified\":false}"));
    EXPECT_TRUE(has("{\"table\":[{\"rank\":100,\"name\":\"player099\","));
    // The search last: the ten pseudos that hold it, with their ranks in the table.
    const std::string& last = table.back();
    EXPECT_EQ(last.rfind("{\"table\":[{\"rank\":11,\"name\":\"player010\",", 0), 0u) << last;
    EXPECT_NE(last.find("{\"rank\":20,\"name\":\"player019\","), std::string::npos) << last;
    EXPECT_EQ(last.find("player020"), std::string::npos) << last;
    EXPECT_NE(a.out.find("\"friends\":0}"), std::string::npos);

    Result b = run(common + "--input " + rec + " " + data("b"));
    ASSERT_EQ(b.status, 0) << b.err;
    EXPECT_EQ(withoutWall(a.out), withoutWall(b.out));

    Result again =
        run("--headless --autopilot --games 1 --seed 3 --server " + server.address() + " " + data("a"));
    EXPECT_NE(again.out.find("\"friends\":1}"), std::string::npos) << again.out;
}
