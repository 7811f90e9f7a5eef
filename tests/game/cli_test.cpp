#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/game/cli_fixture.hpp"

using namespace tessaro::test;

namespace {

TEST_F(Cli, BadOptionsAreRefusedWithExitCode2AndSayWhy) {
    struct Case {
        const char* args;
        const char* says;
    };
    for (Case c : {
             Case{"--bogus", "unknown option: --bogus"},
             Case{"--frames", "needs a value"},
             Case{"--frames -3", "non-negative"},
             Case{"--video maybe", "rewarded, skipped, failed or none"},
             Case{"--games 2", "--autopilot"},
             Case{"--server host:99999", "from 1 to 65535"},
             Case{"--server ''", "--server needs a host"},
             Case{"--seed 18446744073709551616", "from 0 to 18446744073709551615"}, // one past the range
             Case{"--seed -1", "from 0 to 18446744073709551615"},
             Case{"--screenshot-at 5 shot.png", "needs a window"},
             Case{"--sort 6", "from 1 to 5"},
             Case{"--sort x", "from 1 to 5"},
             Case{"--friend ''", "--friend needs a pseudo"},
             Case{"--draws 2", "--draws needs --autopilot"},
             Case{"--autopilot --draws -1", "--draws needs a non-negative integer"},
             Case{"--autopilot --draws many", "--draws needs a non-negative integer"},
             Case{"--log-level verbose", "--log-level takes debug, info, warning or error"},
             Case{"--log-level console", "--log-level takes debug, info, warning or error"},
             Case{"--log-level", "needs a value"},
             Case{"--watch-file best.run", "plays in the window"},
             Case{"--watch ''", "--watch needs a pseudo"},
             Case{"--watch a --watch-file b", "one run at a time"},
             Case{"--verify", "needs a value"},
         }) {
        Result r = run(std::string("--headless ") + c.args);
        EXPECT_EQ(r.status, 2) << c.args;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.args << ": " << r.err;
    }
}

// 18446744073709551615 is 2^64 - 1, the top of the unsigned 64-bit range. Together with the
// refused value one higher, it pins the exact limit: a parser going through a signed or floating
// type would fail one of the two.
TEST_F(Cli, TheLargestSeedIsTaken) {
    EXPECT_EQ(run("--headless --frames 3 --seed 18446744073709551615 " + data()).status, 0);
}

// With neither --frames nor --games the run has to end by itself, after 1000 frames. The notice is
// expected on stderr and the count in the JSON on stdout.
TEST_F(Cli, HeadlessAloneSaysWhenItStops) {
    Result r = run("--headless " + data());
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.err.find("stops after 1000 frames"), std::string::npos) << r.err;
    EXPECT_NE(r.out.find("\"frames\":1000"), std::string::npos) << r.out;
}

TEST_F(Cli, VersionAndHelp) {
    Result v = run("--version");
    EXPECT_EQ(v.status, 0);
    // rfind with position 0 can match only at the start of the string, so this is a prefix test;
    // the same idiom picks out JSON line types further down.
    EXPECT_EQ(v.out.rfind("tessaro ", 0), 0u) << v.out;
    Result h = run("--help");
    EXPECT_EQ(h.status, 0);
    for (const char* option : {"--verbose", "--vsync", "--version", "--keys", "--log"})
        EXPECT_NE(h.out.find(option), std::string::npos) << option;
}

// A normal start says nothing on stderr: the game's own lines ("[console] Le nom du joueur est :",
// "[error] False" at a game over) and the libraries' go to the log file, without the designers' debug
// lines; --verbose shows them all, debug lines included, and --log-level chooses where the log starts.
TEST_F(Cli, AQuietTerminalAndTheDebugLogInTheStateFolder) {
    const std::string spawnLine = "ceci est la distance a laquelle le changement de décor s'éffectura\n";
    Result quiet = run("--headless --autopilot --games 1 --seed 2 " + data("q"));
    EXPECT_EQ(quiet.status, 0);
    EXPECT_EQ(quiet.err, "");
    std::string text = log();
    EXPECT_NE(text.find("[console] Le nom du joueur est : \n"), std::string::npos) << text.substr(0, 2000);
    EXPECT_NE(text.find("[error] False\n"), std::string::npos);
    EXPECT_NE(text.find("[info] somthing ?\n"), std::string::npos);
    EXPECT_EQ(text.find("[debug]"), std::string::npos) << text.substr(0, 2000);
    Result verbose = run("--headless --autopilot --games 1 --seed 2 --verbose " + data("v"));
    EXPECT_NE(verbose.err.find("[console] Le nom du joueur est : \n"), std::string::npos) << verbose.err;
    EXPECT_NE(verbose.err.find("[error] False\n"), std::string::npos);
    EXPECT_NE(verbose.err.find(spawnLine), std::string::npos);
    EXPECT_NE(log().find("[debug] "), std::string::npos);        // and in the file
    EXPECT_EQ(withoutWall(quiet.out), withoutWall(verbose.out)); // stdout keeps the JSON lines only

    struct Case {
        const char* args;
        bool debug, info, error; // which of the game's lines the file holds
    };
    const Case cases[] = {{"--log-level debug", true, true, true},
                          {"--log-level warning", false, false, true},
                          {"--log-level error", false, false, true},
                          {"--verbose --log-level info", false, true, true}};
    for (const Case& c : cases) {
        const std::string store = "l" + std::to_string(&c - cases);
        Result r = run(std::string("--headless --autopilot --games 1 --seed 2 ") + c.args + " " +
                       data(store.c_str()));
        EXPECT_EQ(r.status, 0) << c.args;
        EXPECT_EQ(withoutWall(r.out), withoutWall(quiet.out)) << c.args;
        text = log();
        EXPECT_EQ(text.find(spawnLine) != std::string::npos, c.debug) << c.args;
        EXPECT_EQ(text.find("[info] somthing ?\n") != std::string::npos, c.info) << c.args;
        EXPECT_EQ(text.find("[console] Le nom du joueur est") != std::string::npos, c.info) << c.args;
        EXPECT_EQ(text.find("[error] False\n") != std::string::npos, c.error) << c.args;
        if (std::string_view(c.args).starts_with("--verbose")) { // stderr shows what the file takes
            EXPECT_EQ(r.err.find("[debug]"), std::string::npos);
            EXPECT_NE(r.err.find("[info] somthing ?\n"), std::string::npos);
        }
    }
}

// A minute of play adds little to the log at the default level, in autopilot games and in the
// tutorial (whose every frame wrote the ray's hit and the touch count), so the 2 MiB keep hours of play.
TEST_F(Cli, TheLogGrowsByAFewKilobytesAMinuteOfPlay) {
    for (const char* args : {"--autopilot --games 3 --seed 1", "--autopilot --tutorial --games 1 --seed 3"}) {
        const std::filesystem::path file = dir / "growth.log";
        std::filesystem::remove_all(dir / "data"); // a fresh store: the tutorial plays
        Result r = run(std::string("--headless ") + args + " --log " + file.string() + " " + data());
        ASSERT_EQ(r.status, 0) << args;
        const std::string last = lines(r.out).back();
        const size_t at = last.find("\"total_game_time\":");
        ASSERT_NE(at, std::string::npos) << last;
        const double minutes = std::atof(last.c_str() + at + 18) / 60;
        ASSERT_GT(minutes, 0.3) << args;
        const double kbPerMinute = static_cast<double>(std::filesystem::file_size(file)) / 1024 / minutes;
        EXPECT_LT(kbPerMinute, 20) << args;
    }
}

TEST_F(Cli, SameSeedSameGamesAndTheSavedStateCarriesOver) {
    std::string args = "--headless --autopilot --games 2 --seed 4 ";
    Result a = run(args + data("a"));
    Result b = run(args + data("b"));
    ASSERT_EQ(a.status, 0);
    // withoutWall keeps a key whose name contains "wall" but replaces its figure:
    // "sim_per_wall":12.5, becomes "sim_per_wall":_, and everything else must match byte for byte.
    EXPECT_EQ(withoutWall(a.out), withoutWall(b.out));
    auto first = lines(a.out);
    ASSERT_FALSE(first.empty());
    EXPECT_NE(first[0].find("{\"game\":1,"), std::string::npos) << first[0];
    EXPECT_NE(first.back().find("\"sim_per_wall\":"), std::string::npos);
    // Again with the same store: the history goes on.
    Result c = run(args + data("a"));
    // The first run on folder a saved two games, so the first game of this run is number 3 in the
    // saved history, although the process numbers its own games from 1 again.
    EXPECT_NE(c.out.find("\"games_played\":3"), std::string::npos) << c.out;
}

TEST_F(Cli, ARecordedRunReplaysExactly) {
    std::string rec = (dir / "run.txt").string();
    std::filesystem::create_directories(dir);
    Result a = run("--headless --autopilot --frames 3000 --seed 9 --record " + rec + " " + data("a"));
    // Neither --autopilot nor --seed is passed here, so whatever the replay needs from the first
    // run has to come from the recording. The data folder is a new one because saves left by the
    // first run would change the starting state.
    Result b = run("--headless --frames 3000 --input " + rec + " " + data("b"));
    ASSERT_EQ(a.status, 0);
    ASSERT_EQ(b.status, 0);
    EXPECT_EQ(withoutWall(a.out), withoutWall(b.out));
}

// The bot buys draws in the menu with the gems of its games, wears each skin won, and plays on; a line
// tells each draw, and the game and scene lines carry the wallet, the worn skin and the skins owned. The
// whole run, draws included, replays from its recording.
TEST_F(Cli, DrawsBoughtBetweenGamesAreReportedAndReplay) {
    std::string rec = (dir / "draws.txt").string();
    std::filesystem::create_directories(dir);
    Result a = run("--headless --autopilot --games 4 --draws 2 --seed 1 --record " + rec + " " + data("a"));
    ASSERT_EQ(a.status, 0);
    std::vector<std::string> draws;
    for (const std::string& l : lines(a.out)) {
        // Each line that is not a draw must carry the wallet, so a new kind of output line without
        // "coin" fails here.
        if (l.rfind("{\"draw\":", 0) == 0)
            draws.push_back(l);
        else
            EXPECT_NE(l.find(",\"coin\":"), std::string::npos) << l;
    }
    ASSERT_EQ(draws.size(), 2u) << a.out;
    // Reads an integer field, or gives -1 when the key is missing. The offset skips the key, its
    // two quotes and the colon: for "price":20 that is 5 + 3 = 8 characters, and atoi then stops
    // at the first non-digit.
    auto field = [](const std::string& line, const std::string& key) {
        size_t at = line.find("\"" + key + "\":");
        return at == std::string::npos ? -1 : std::atoi(line.c_str() + at + key.size() + 3);
    };
    EXPECT_EQ(draws[0].rfind("{\"draw\":1,\"won\":", 0), 0u) << draws[0];
    EXPECT_NE(draws[0].find(",\"rarity\":\""), std::string::npos) << draws[0];
    EXPECT_EQ(field(draws[0], "price"), 5);
    EXPECT_EQ(field(draws[1], "price"), 20);
    EXPECT_GE(field(draws[1], "won"), 1) << "never the free skin, which is owned";
    // The last scene's line: the skin won last is worn, each draw won a skin not owned before.
    const std::string last = lines(a.out).back();
    EXPECT_EQ(field(last, "skin"), field(draws[1], "won")) << last;
    // Three is the free skin plus one new skin from each of the two draws; a repeated win would
    // leave 2.
    EXPECT_EQ(field(last, "owned"), 3) << last;

    int64_t frames = 0;
    // 15 is the length of "total_frames": with its quotes and colon. The first run was bounded by
    // games, so its length is known only from its output, and the replay is given that same number
    // of frames.
    std::sscanf(last.c_str() + last.find("\"total_frames\":") + 15, "%lld",
                reinterpret_cast<long long*>(&frames));
    Result b = run("--headless --frames " + std::to_string(frames) + " --input " + rec + " " + data("b"));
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
    // --pseudo is left out, so the name can reach this run only through the recorded text event.
    Result b = run("--headless --frames 2000 --input " + rec + " " + offline + data("b"));
    ASSERT_EQ(a.status, 0);
    EXPECT_EQ(withoutWall(a.out), withoutWall(b.out));
    std::ifstream in(rec);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find(" text runner01\n"), std::string::npos) << text;
}

// Each outcome ends after its games, and its recording replays it without naming the outcome again (the
// revive offer's presses meant nothing under another outcome).
TEST_F(Cli, EveryVideoOutcomeEndsAfterItsGamesAndReplaysFromItsRecording) {
    struct Case {
        const char* video;
        bool revive;
    };
    std::filesystem::create_directories(dir);
    for (Case c :
         {Case{"rewarded", true}, Case{"skipped", false}, Case{"failed", false}, Case{"none", false}}) {
        std::string rec = (dir / (std::string(c.video) + ".txt")).string();
        Result r = run(std::string("--headless --autopilot --games 2 --seed 2 --video ") + c.video +
                       " --record " + rec + " " + data(c.video));
        ASSERT_EQ(r.status, 0) << c.video;
        Result replay =
            run("--headless --input " + rec + " " + data((std::string(c.video) + "-replay").c_str()));
        ASSERT_EQ(replay.status, 0) << c.video;
        EXPECT_EQ(withoutWall(replay.out), withoutWall(r.out)) << c.video;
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

TEST_F(Cli, AnUnusableDataDirStillPlaysAndSaysTheRealReason) {
    // The folder must exist before the plain file is written into it: SetUp only removes it, and
    // the stream would otherwise fail to open without a word.
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "a-file") << "x";
    struct Case {
        std::string dataDir;
        const char* says;
    };
    // In the first case the message must name /dev/null, the parent that blocks the path, and not
    // the folder asked for.
    for (const Case& c : {Case{"/dev/null/tessaro", "/dev/null is a character device, not a folder"},
                          Case{(dir / "a-file").string(), "is a regular file, not a folder"},
                          Case{"/proc", "special file system"}}) {
        Result r = run("--headless --frames 200 --start --data-dir " + c.dataDir);
        EXPECT_EQ(r.status, 0);
        EXPECT_NE(r.out.find("\"frames\":200"), std::string::npos) << r.out;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("kept in memory only"), std::string::npos) << r.err;
    }
}

} // namespace

namespace {

// Returns the key with its value, such as "strt":true, from the last scene line, cutting at the
// next comma or brace. It gives an empty string when there is no scene line or no such key after
// it. Only plain values suit it, since a nested one would be cut at its first comma.
std::string sceneField(const std::string& out, const char* key) {
    size_t line = out.rfind("{\"scene\":");
    size_t at = out.find(std::string("\"") + key + "\":", line);
    return at == std::string::npos ? std::string() : out.substr(at, out.find_first_of(",}", at) - at);
}

} // namespace

// Headless, the keys come from the input file as SDL names them: Escape puts the pseudo prompt off,
// Return is PLAY, the left arrow steers, Escape pauses; a recording of that run replays it.
TEST_F(Cli, KeysOfAnInputFilePlayTheGameAndARecordingReplaysThem) {
    std::filesystem::create_directories(dir);
    std::string keys = (dir / "keys.txt").string(), rec = (dir / "rec.txt").string();
    // Each line is a frame number followed by the event. The left arrow is held from frame 300 to
    // 305, and the second Escape at 380 leaves the game paused when the run stops at 450.
    std::ofstream(keys) << "5 key down escape\n6 key up escape\n20 key down return\n21 key up return\n"
                           "300 key down left\n305 key up left\n380 key down escape\n381 key up escape\n";
    // returning() runs the game for one frame before this command starts, so the direction screen
    // and tutorial are out of the way and the key frames meet the prompt and the menu. The replay
    // prepares its own folder in the same way.
    Result a = run("--headless --frames 450 --input " + keys + " --record " + rec + " " + returning("a"));
    ASSERT_EQ(a.status, 0) << a.err;
    EXPECT_EQ(sceneField(a.out, "strt"), "\"strt\":true") << a.out;
    EXPECT_EQ(sceneField(a.out, "time_scale"), "\"time_scale\":0") << a.out;
    // The whole value is compared, so 0.5 counts as different from 0.
    EXPECT_NE(sceneField(a.out, "x"), "\"x\":0") << a.out;
    Result b = run("--headless --frames 450 --input " + rec + " " + returning("b"));
    EXPECT_EQ(withoutWall(a.out), withoutWall(b.out));
    EXPECT_NE(slurp(rec).find("20 key down return\n"), std::string::npos);
}

// QUIT from the main menu's question ends the run there, its report written and its progress saved, as a
// closed window ends it; the next launch finds what the run saved.
TEST_F(Cli, QuitFromTheMenuEndsTheRunAndKeepsWhatItSaved) {
    std::filesystem::create_directories(dir);
    std::string input = (dir / "in.txt").string();
    // A pseudo typed into the prompt and confirmed, then back asks whether to quit, and confirm quits.
    std::ofstream(input) << "5 text quitter1\n10 key down return\n11 key up return\n"
                            "60 key down escape\n61 key up escape\n100 key down return\n101 key up return\n";
    std::string saved = returning();
    Result r = run("--headless --frames 100000 --input " + input + " " + saved);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(sceneField(r.out, "total_frames"), "\"total_frames\":100") << r.out;
    EXPECT_NE(log().find("quit from the menu"), std::string::npos);
    run("--headless --frames 3 " + saved);
    EXPECT_NE(log().find("Le nom du joueur est : quitter1"), std::string::npos);
}

TEST_F(Cli, KeySettingsFromKeysConfOrKeysFile) {
    std::filesystem::create_directories(dir / "config" / "tessaro");
    // Back on F2 (a letter would only type into the pseudo prompt's field), confirm on "g".
    std::ofstream(dir / "config" / "tessaro" / "keys.conf") << "confirm = g\nback = f2\njump = space\n";
    std::string input = (dir / "in.txt").string();
    std::ofstream(input) << "5 key down f2\n6 key up f2\n20 key down g\n21 key up g\n";
    Result r = run("--headless --frames 400 --input " + input + " " + returning());
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(sceneField(r.out, "strt"), "\"strt\":true") << r.out;
    EXPECT_NE(r.err.find("keys.conf: line 3: unknown control \"jump\""), std::string::npos) << r.err;
    // --keys names another file; one that cannot be read stops the game before it starts.
    std::ofstream(dir / "mine.conf") << "confirm = h\nback = f2\n";
    Result other = run("--headless --frames 400 --input " + input + " --keys " +
                       (dir / "mine.conf").string() + " " + returning("other"));
    // keys.conf is still in the config folder and binds g, yet g no longer starts the run. The
    // file named by --keys therefore replaces it and is not merged with it.
    EXPECT_EQ(sceneField(other.out, "strt"), "\"strt\":false") << other.out;
    EXPECT_EQ(run("--headless --keys " + (dir / "none.conf").string()).status, 2);
}
