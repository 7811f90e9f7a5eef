// The economy from the command line: days crossed with --clock and --advance-hours, the bot's purchases
// with --buy, their JSON lines, and a recording of all of it that replays exactly.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "foundations/keys.hpp"
#include "platform/preferences.hpp"
#include "platform/sqlite/sqlite_preferences.hpp"

namespace {

namespace fs = std::filesystem;

struct Outcome {
    int status;
    std::string out, err;
    std::vector<std::string> lines(const char* prefix) const {
        std::vector<std::string> found;
        std::istringstream in(out);
        for (std::string l; std::getline(in, l);)
            if (l.rfind(prefix, 0) == 0)
                found.push_back(l);
        return found;
    }
};

struct Economy : ::testing::Test {
    fs::path dir =
        fs::temp_directory_path() / ("tessaro-economy-" + std::to_string(::getpid()) + "-" +
                                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    void SetUp() override {
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string data(const char* sub = "data") { return " --data-dir " + (dir / sub).string(); }
    Outcome run(const std::string& args) {
        std::string err = (dir / "stderr.txt").string();
        std::string cmd = "XDG_CONFIG_HOME=" + (dir / "config").string() +
                          " XDG_STATE_HOME=" + (dir / "state").string() + " " + TESSARO_BIN + " " + args +
                          " 2>" + err;
        FILE* p = popen(cmd.c_str(), "r");
        std::string out;
        std::array<char, 4096> buf;
        while (size_t n = fread(buf.data(), 1, buf.size(), p))
            out.append(buf.data(), n);
        int status = pclose(p);
        std::ifstream e(err);
        return {WEXITSTATUS(status), out, std::string(std::istreambuf_iterator<char>(e), {})};
    }
    // A saved store, as an earlier session left it.
    void store(const char* sub, int coin) {
        auto storage = tessaro::openPreferencesStorage(dir / sub, nullptr);
        tessaro::Preferences prefs(storage.get());
        prefs.setInt(tessaro::keys::Coin, coin);
        prefs.flush();
    }
};

std::string field(const std::string& line, const char* key) {
    size_t at = line.find(std::string("\"") + key + "\":");
    if (at == std::string::npos)
        return {};
    at += std::string(key).size() + 3;
    return line.substr(at, line.find_first_of(",}", at) - at);
}

TEST_F(Economy, BadOptionsAreRefused) {
    for (const char* args : {"--clock 2026-13-01", "--clock \"01/03/2026 08:00:00\"", "--advance-hours soon",
                             "--advance-hours nan", "--buy skins --autopilot", "--buy decor"}) {
        Outcome r = run(std::string("--headless ") + args);
        EXPECT_EQ(r.status, 2) << args;
    }
}

// Thirteen hours between games keep the streak; thirty break it.
TEST_F(Economy, AHeadlessRunAcrossDaysPaysTheStreak) {
    const std::string clock = " --clock \"2026-03-01 08:00:00\"";
    Outcome a = run("--headless --autopilot --games 4 --seed 4 --advance-hours 13" + clock + data());
    ASSERT_EQ(a.status, 0) << a.err;
    std::vector<std::string> daily = a.lines("{\"daily\":");
    ASSERT_EQ(daily.size(), 4u) << a.out; // after each game: the first launch's window opens 12 h later
    const char* gems[] = {"50", "100", "200", "250"};
    for (size_t i = 0; i < daily.size(); ++i) {
        EXPECT_EQ(field(daily[i], "daily"), std::to_string(i + 1)) << daily[i];
        EXPECT_EQ(field(daily[i], "gems"), gems[i]) << daily[i];
    }
    std::vector<std::string> games = a.lines("{\"game\":");
    ASSERT_EQ(games.size(), 4u);
    EXPECT_EQ(field(games[0], "day"), "0");
    EXPECT_EQ(field(games[3], "day"), "3");
    for (const auto& g : games)
        for (const char* key : {"decor", "mission", "mission_progress", "mission_target", "gem_multiplier"})
            EXPECT_FALSE(field(g, key).empty()) << key << " in " << g;

    // Thirty hours later the streak starts again at day 1.
    Outcome b = run("--headless --autopilot --games 1 --seed 5 --advance-hours 30" + clock + data());
    std::vector<std::string> again = b.lines("{\"daily\":");
    ASSERT_EQ(again.size(), 1u) << b.out;
    EXPECT_EQ(again[0], "{\"daily\":1,\"gems\":50}");
}

TEST_F(Economy, TheBotBuysWithRealPressesAndARecordingReplaysIt) {
    store("a", 10001);
    store("b", 10001);
    const std::string rec = (dir / "run.txt").string();
    Outcome a = run("--headless --autopilot --games 1 --seed 6 --buy decor --record " + rec + data("a"));
    ASSERT_EQ(a.status, 0) << a.err;
    std::vector<std::string> bought = a.lines("{\"buy\":");
    ASSERT_EQ(bought.size(), 1u) << a.out;
    EXPECT_EQ(bought[0], "{\"buy\":\"decor\",\"level\":1,\"price\":10000,\"coin\":1}");
    std::vector<std::string> games = a.lines("{\"game\":");
    ASSERT_EQ(games.size(), 1u);
    EXPECT_EQ(field(games[0], "decor"), "1"); // bought and applied before the game

    Outcome b = run("--headless --input " + rec + data("b"));
    ASSERT_EQ(b.status, 0) << b.err;
    auto withoutWall = [](std::string s) {
        std::string out;
        std::istringstream in(s);
        for (std::string l; std::getline(in, l);)
            out += l.substr(0, l.find(",\"sim_per_wall\"")) + "\n";
        return out;
    };
    EXPECT_EQ(withoutWall(a.out), withoutWall(b.out));

    Outcome c = run("--headless --autopilot --games 1 --seed 6 --buy upgrades" + data("c"));
    EXPECT_TRUE(c.lines("{\"buy\":").empty()) << c.out; // nothing to spend
}

TEST_F(Economy, UpgradesAreBoughtCheapestFirstWhileTheWalletPays) {
    store("u", 4000);
    Outcome r = run("--headless --autopilot --games 1 --seed 6 --buy upgrades" + data("u"));
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> bought = r.lines("{\"buy\":");
    // 500, 1000, then 1500 twice (duration first on a tie), and 1000 left pays nothing more.
    ASSERT_EQ(bought.size(), 3u) << r.out;
    EXPECT_EQ(bought[0], "{\"buy\":\"slow_duration\",\"level\":2,\"price\":500,\"coin\":3500}");
    EXPECT_EQ(bought[1], "{\"buy\":\"slow_duration\",\"level\":3,\"price\":1000,\"coin\":2500}");
    EXPECT_EQ(bought[2], "{\"buy\":\"slow_duration\",\"level\":4,\"price\":1500,\"coin\":1000}");
    std::vector<std::string> games = r.lines("{\"game\":");
    ASSERT_EQ(games.size(), 1u);
}

} // namespace
