#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Result {
    int status;
    std::string out;
};

Result run(const std::string& args) {
    std::string cmd = std::string(TESSARO_BIN) + " " + args + " 2>/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    std::string out;
    std::array<char, 4096> buf;
    while (size_t n = fread(buf.data(), 1, buf.size(), p))
        out.append(buf.data(), n);
    int status = pclose(p);
    return {WEXITSTATUS(status), out};
}

std::vector<std::string> lines(const std::string& s) {
    std::vector<std::string> out;
    std::istringstream in(s);
    for (std::string l; std::getline(in, l);)
        out.push_back(l);
    return out;
}

// The figures that depend on the wall clock are the only ones allowed to differ between runs.
std::string withoutWall(const std::string& s) {
    std::string out;
    size_t i = 0;
    while (i < s.size()) {
        size_t q = s.find('"', i);
        if (q == std::string::npos)
            break;
        size_t e = s.find('"', q + 1);
        if (e == std::string::npos)
            break;
        out.append(s, i, e + 1 - i);
        i = e + 1;
        if (s.substr(q, e - q).find("wall") != std::string::npos && i < s.size() && s[i] == ':') {
            out += ":_";
            i = s.find_first_of(",}", i); // drop the figure
            if (i == std::string::npos)
                i = s.size();
        }
    }
    out.append(s, std::min(i, s.size()), std::string::npos);
    return out;
}

struct Cli : ::testing::Test {
    std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                ("tessaro-cli-" + std::to_string(::getpid()) + "-" +
                                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
    void SetUp() override { std::filesystem::remove_all(dir); }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::string data(const char* sub = "data") { return "--data-dir " + (dir / sub).string(); }
};

TEST_F(Cli, BadOptionsAreRefusedWithExitCode2) {
    for (const char* args :
         {"--bogus", "--frames", "--frames -3", "--video maybe", "--games 2", "--server host:99999"})
        EXPECT_EQ(run(std::string("--headless ") + args).status, 2) << args;
}

TEST_F(Cli, SameSeedSameGamesAndTheSavedStateCarriesOver) {
    std::string args = "--headless --autopilot --games 2 --seed 4 ";
    Result a = run(args + data("a"));
    Result b = run(args + data("b"));
    ASSERT_EQ(a.status, 0);
    EXPECT_EQ(withoutWall(a.out), withoutWall(b.out));
    auto first = lines(a.out);
    ASSERT_FALSE(first.empty());
    EXPECT_NE(first[0].find("{\"game\":1,"), std::string::npos) << first[0];
    EXPECT_NE(first.back().find("\"sim_per_wall\":"), std::string::npos);
    // Again with the same store: the history goes on.
    Result c = run(args + data("a"));
    EXPECT_NE(c.out.find("\"games_played\":3"), std::string::npos) << c.out;
}

TEST_F(Cli, ARecordedRunReplaysExactly) {
    std::string rec = (dir / "run.txt").string();
    std::filesystem::create_directories(dir);
    Result a = run("--headless --autopilot --frames 3000 --seed 9 --record " + rec + " " + data("a"));
    Result b = run("--headless --frames 3000 --input " + rec + " " + data("b"));
    ASSERT_EQ(a.status, 0);
    ASSERT_EQ(b.status, 0);
    EXPECT_EQ(withoutWall(a.out), withoutWall(b.out));
}

TEST_F(Cli, TypingThePseudoIsRecordedAndReplayed) {
    std::string rec = (dir / "pseudo.txt").string();
    std::filesystem::create_directories(dir);
    // No server here: the game plays offline, the prompt still takes the pseudo.
    std::string offline = "--server 127.0.0.1:9 ";
    Result a = run("--headless --autopilot --pseudo runner01 --frames 2000 --seed 3 --record " + rec + " " +
                   offline + data("a"));
    Result b = run("--headless --frames 2000 --input " + rec + " " + offline + data("b"));
    ASSERT_EQ(a.status, 0);
    EXPECT_EQ(withoutWall(a.out), withoutWall(b.out));
    std::ifstream in(rec);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find(" text runner01\n"), std::string::npos) << text;
}

TEST_F(Cli, EveryVideoOutcomeEndsAfterItsGames) {
    struct Case {
        const char* video;
        bool revive;
    };
    for (Case c :
         {Case{"rewarded", true}, Case{"skipped", false}, Case{"failed", false}, Case{"none", false}}) {
        Result r = run(std::string("--headless --autopilot --games 2 --seed 2 --video ") + c.video + " " +
                       data(c.video));
        ASSERT_EQ(r.status, 0) << c.video;
        int games = 0;
        bool revived = false;
        for (auto& l : lines(r.out)) {
            games += l.rfind("{\"game\":", 0) == 0;
            revived |= l.find("\"revived\":true") != std::string::npos;
        }
        EXPECT_EQ(games, 2) << c.video;
        EXPECT_EQ(revived, c.revive) << c.video;
    }
}

TEST_F(Cli, AnUnusableDataDirStillPlays) {
    Result r = run("--headless --frames 200 --start --data-dir /dev/null/tessaro");
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("\"frames\":200"), std::string::npos) << r.out;
}

} // namespace
