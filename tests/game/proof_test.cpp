// Run proofs: the game's own proof of its best replays to the same score in the same frames, in memory;
// a changed proof, or one built to hang, crash or exhaust the verifier, is refused with its reason.
#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "apps/tessaro/proof.hpp"
#include "apps/tessaro/proof_file.hpp"
#include "apps/tessaro/proof_replay.hpp"
#include "platform/headless/memory_data_directory.hpp"
#include "platform/threads/thread_workers.hpp"
#include "tests/game/cli_fixture.hpp"
#include "tests/support/capture_log.hpp"
#include "tests/support/fake_score_server.hpp"

using namespace tessaro;
using namespace tessaro::test;

namespace {

int number(const std::string& line, const char* key) {
    const std::string value = field(line, key);
    return value.empty() ? -1 : std::atoi(value.c_str());
}

// The game lines of a run's output.
std::vector<std::string> gameLines(const std::string& out) {
    std::vector<std::string> games;
    for (const std::string& l : lines(out))
        if (l.rfind("{\"game\":", 0) == 0)
            games.push_back(l);
    return games;
}

// The proof's lines with one of them replaced (by its first word, and the frame's line by its text).
std::string replaceLine(const std::string& proof, const std::string& start, const std::string& with) {
    std::string out;
    bool done = false;
    for (const std::string& l : lines(proof)) {
        if (!done && l.rfind(start, 0) == 0) {
            out += with + "\n";
            done = true;
        } else {
            out += l + "\n";
        }
    }
    EXPECT_TRUE(done) << start;
    return out;
}

// The first steering press moved `by` frames later, among the frames' lines where it then belongs.
std::string moveFirstPress(const std::string& proof, int64_t by) {
    std::vector<std::string> all = lines(proof);
    auto frameOf = [](const std::string& l) -> int64_t {
        size_t digits = l.find_first_not_of("0123456789");
        return digits == 0 || digits == std::string::npos ? -1 : std::stoll(l.substr(0, digits));
    };
    for (size_t i = 0; i < all.size(); ++i) {
        const int64_t frame = frameOf(all[i]);
        const std::string rest = frame < 0 ? "" : all[i].substr(all[i].find(' '));
        if (rest != " key down q" && rest != " key down d")
            continue;
        const int64_t to = frame + by;
        all.erase(all.begin() + static_cast<std::ptrdiff_t>(i));
        size_t at = i;
        while (at < all.size() && frameOf(all[at]) >= 0 && frameOf(all[at]) <= to)
            ++at;
        all.insert(all.begin() + static_cast<std::ptrdiff_t>(at), std::to_string(to) + rest);
        std::string out;
        for (const std::string& l : all)
            out += l + "\n";
        return out;
    }
    ADD_FAILURE() << "no steering press in the proof";
    return proof;
}

std::string header(const std::string& frames = "10", const std::string& times = "A{9}") {
    return "tessaro-proof 1\nversion 1.0\npseudo runner01\nseed 1\nclock 2027-01-03 09:12:00\nvideo none\n"
           "state time 0 0 0 0 0 0 0 1 0.02 100 0 0\nstate random 1 2\nscore 3\nframes " +
           frames + "\ntimes " + times + "\n";
}

} // namespace

// The bot's best game (a revived one among them) verifies from the file and from standard input, with the
// score and frames of its game line, and the check reads and writes nothing of the data or state folders.
TEST_F(Cli, AGamesBestProofVerifiesFromAFileAndFromStandardInput) {
    Result played = run("--headless --autopilot --games 3 --seed 4 --video rewarded " + data());
    ASSERT_EQ(played.status, 0) << played.err;
    const std::filesystem::path proof = dir / "data" / std::string(app::kProofFile);
    ASSERT_TRUE(std::filesystem::exists(proof));
    const std::vector<std::string> games = gameLines(played.out);
    ASSERT_FALSE(games.empty());
    const int best = number(games.back(), "high_score");
    int frames = -1;
    for (const std::string& g : games)
        if (number(g, "score") == best && frames < 0)
            frames = number(g, "frames");
    const std::string expected = "{\"verify\":\"ok\",\"score\":" + std::to_string(best) +
                                 ",\"frames\":" + std::to_string(frames) + "}\n";

    const std::filesystem::path elsewhere = dir / "check";
    for (const std::string& args : {"--verify " + proof.string(), "--verify - < " + proof.string()}) {
        Result r = runIn(elsewhere, args);
        EXPECT_EQ(r.status, 0) << args << ": " << r.out << r.err;
        EXPECT_EQ(r.out, expected) << args;
        EXPECT_EQ(r.err, "") << args;
    }
    EXPECT_FALSE(std::filesystem::exists(elsewhere / "state")) << "no log written";
    EXPECT_FALSE(std::filesystem::exists(elsewhere / "data"));

    Result refused = runIn(elsewhere, "--verify " + (dir / "none.run").string());
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.out, "{\"verify\":\"refused\",\"reason\":\"unreadable\"}\n");
}

// The same proof with its score raised by one, with a steering press moved, with another version: each is
// refused, with its reason.
TEST_F(Cli, AChangedProofIsRefusedWithItsReason) {
    Result played = run("--headless --autopilot --games 2 --seed 6 " + data());
    ASSERT_EQ(played.status, 0) << played.err;
    const std::string proof = slurp(dir / "data" / std::string(app::kProofFile));
    const size_t at = proof.find("\nscore ");
    ASSERT_NE(at, std::string::npos);
    const int score = std::atoi(proof.c_str() + at + 7);
    ASSERT_TRUE(app::verifyProof(proof, "1.0").ok);

    struct Case {
        const char* what;
        std::string proof;
        std::vector<std::string> reasons;
    };
    const Case cases[] = {
        {"score raised by one",
         replaceLine(proof, "score ", "score " + std::to_string(score + 1)),
         {"score differs"}},
        {"a steering press moved", moveFirstPress(proof, 150), {"score differs", "frames differ"}},
        {"another version", replaceLine(proof, "version ", "version 1.1"), {"another version"}},
        {"a newer format", replaceLine(proof, "tessaro-proof ", "tessaro-proof 2"), {"another version"}},
    };
    for (const Case& c : cases) {
        app::ReplayResult r = app::verifyProof(c.proof, "1.0");
        EXPECT_FALSE(r.ok) << c.what;
        EXPECT_NE(std::find(c.reasons.begin(), c.reasons.end(), r.reason), c.reasons.end())
            << c.what << ": " << r.reason;
    }
}

// What a hostile sender can make of a proof: each is refused by the bounds, before or while replaying.
TEST(Proofs, HostileProofsAreRefusedByTheBounds) {
    std::string manyEvents = header("10");
    while (manyEvents.size() <= app::kMaxProofBytes)
        manyEvents += "5 key down d\n";
    std::string crowdedFrame = header("10");
    for (int i = 0; i < 1000; ++i)
        crowdedFrame += "5 key down d\n5 key up d\n";
    struct Case {
        const char* what;
        std::string proof;
        std::string reason;
    };
    const Case cases[] = {
        {"2 MiB of junk", std::string(2 << 20, 'x'), "too large"},
        {"junk within the size", std::string(1000, 'x'), "not a proof"},
        {"an endless frame count", header("99999999999999999999999"), "too long"},
        {"more frames than an hour", header("360001", "A{360000}"), "too long"},
        {"times past the frames' bound", header("10", "A{9999999999}"), "too long"},
        {"an hour of stalls", header("360000", "(1000){359999}"), "too long"},
        {"a million events on one frame", manyEvents, "too large"},
        {"thousands of events on one frame", crowdedFrame, "too many events"},
        {"a broken event", header() + "5 key sideways d\n", "malformed line 12"},
        {"frames out of order", header() + "5 key down d\n4 key up d\n", "malformed line 13"},
        {"a clock that is none", replaceLine(header(), "clock", "clock tomorrow"), "malformed line 5"},
        {"a time that is no number",
         replaceLine(header(), "state time", "state time nan 0 0 0 0 0 0 1 0.02 100 0 0"),
         "malformed line 7"},
        {"a broken escape", replaceLine(header(), "pseudo", "pseudo bad\\q"), "malformed line 3"},
        {"invalid UTF-8", replaceLine(header(), "pseudo", "pseudo \xff\xfe"), "malformed line 3"},
        {"a control character", replaceLine(header(), "pseudo", "pseudo a\rb"), "malformed line 3"},
        {"a line missing", replaceLine(header(), "state random", ""), "incomplete"},
        {"a line twice", header() + "seed 2\n", "malformed line 12"},
        {"fewer times than frames", header("10", "A{8}"), "incomplete"},
        {"no game over in its frames", header(), "frames differ"},
    };
    for (const Case& c : cases) {
        app::ReplayResult r = app::verifyProof(c.proof, "1.0");
        EXPECT_FALSE(r.ok) << c.what;
        EXPECT_EQ(r.reason, c.reason) << c.what;
    }
}

// Every kind of line the format has reads back as written, texts that would break a line included.
TEST(Proofs, TheFormatReadsBackWhatItWrites) {
    app::Proof p;
    p.version = "1.0";
    p.pseudo = "run ner\\01";
    p.seed = 18446744073709551615ull;
    p.clock = {2027, 1, 3, 9, 12, 0};
    p.video = "rewarded";
    p.bindings = {"steer_left = left pad_left"};
    p.carried.gameTime = 12.345678901234567;
    p.carried.realTime = 0.1 + 0.2;
    p.carried.fixedAccumulator = 1e-9;
    p.carried.timeScale = 0.395f;
    p.carried.fixedDeltaTime = 0.00395f;
    p.carried.frameCount = 17924;
    p.carried.random[0] = 4011310421176618572ull;
    p.carried.random[1] = 1;
    p.carried.screenWidth = 720;
    p.carried.screenHeight = 1280;
    p.carried.mouse = {10.5f, 20.25f};
    p.carried.pointerOver = true;
    p.carried.keysInUse = true;
    p.carried.gestures = {true, 3};
    p.carried.keys = {{"d", true}, {"return", false}};
    p.input.touches = {{0, {5, 6}, TouchPhase::Stationary, true}};
    p.input.hoverKnown = true;
    p.input.hover = {7, 8};
    p.prefs = {{"Bleu ciel", int32_t{1}},
               {"sensivity", 2.5f},
               {"Time", std::string("03/01/2027 09:54:28")},
               {"odd", std::string("two\nlines \\ and\ttab")},
               {"empty", std::string()}};
    p.score = 412;
    p.frames = 260;
    for (int i = 0; i < 260; ++i)
        p.times.push_back(static_cast<uint16_t>(i < 200 ? 10 : (i % 3 ? 17 : 16)));
    p.times[3] = 333;
    p.times[4] = 1000;
    p.events = {{1, InputEvent::Kind::KeyDown, "d", 0, {}},
                {2, InputEvent::Kind::Screen, {}, 0, {1280, 720}},
                {2, InputEvent::Kind::Pointer, {}, 1, {3.5f, 4}},
                {5, InputEvent::Kind::TouchBegan, {}, 0, {960, 259.2f}},
                {6, InputEvent::Kind::Text, "abc def", 0, {}}};
    p.net = {{0, "leaderboard.load", "online"}, {40, "leaderboard", "c1 m0 t\nrow a\\tb\t1\t2\tIOS\t0"}};
    p.suspends = {{30, true}, {31, false}};

    const std::string text = app::formatProof(p);
    for (const std::string& l : lines(text))
        EXPECT_LE(l.size(), 200u) << "times lines are short";
    std::string reason;
    std::optional<app::Proof> back = app::parseProof(text, reason, "1.0");
    ASSERT_TRUE(back) << reason << "\n" << text;
    EXPECT_EQ(app::formatProof(*back), text);
    EXPECT_EQ(back->pseudo, p.pseudo);
    EXPECT_EQ(back->times, p.times);
    EXPECT_EQ(back->carried.gameTime, p.carried.gameTime);
    EXPECT_EQ(back->carried.realTime, p.carried.realTime);
    EXPECT_EQ(back->carried.timeScale, p.carried.timeScale);
    EXPECT_EQ(back->carried.random[0], p.carried.random[0]);
    EXPECT_EQ(back->prefs, p.prefs);
    ASSERT_EQ(back->net.size(), 2u);
    EXPECT_EQ(back->net[1].text, p.net[1].text);
    ASSERT_EQ(back->events.size(), p.events.size());
    EXPECT_EQ(back->events[4].key, "abc def");
    EXPECT_EQ(back->suspends, p.suspends);
    // A steady run of 10 ms frames takes a few bytes; the display's 60 Hz one byte a frame.
    EXPECT_EQ(app::encodeTimes(std::vector<uint16_t>(6000, 10)), "A{5999}");
    EXPECT_EQ(app::encodeTimes({16, 17, 17, 16, 70}), "GHHG(70)");
}

// A folder whose writes wait until it is opened, keeping the texts in the order written; `refuse` fails them.
struct HeldFolder : MemoryDataDirectory {
    std::mutex mutex;
    std::condition_variable opened;
    bool open = true, refuse = false;
    std::vector<std::string> written;
    bool writeText(std::string_view name, std::string_view text, std::string* err) override {
        std::unique_lock lock(mutex);
        opened.wait(lock, [&] { return open; });
        if (refuse) {
            *err = "the disk is full";
            return false;
        }
        written.emplace_back(text);
        return MemoryDataDirectory::writeText(name, text, err);
    }
    void setOpen(bool on) {
        std::lock_guard lock(mutex);
        open = on;
        opened.notify_all();
    }
    size_t count() {
        std::lock_guard lock(mutex);
        return written.size();
    }
};

// Workers that keep every job and run none until asked: a disk as slow as one can be.
struct KeptJobs : Workers {
    std::vector<Job> jobs;
    bool refusing = false;
    Submitted submit(std::string_view, Job job) override {
        if (refusing)
            return Submitted::Refused;
        jobs.push_back(std::move(job));
        return Submitted::Waiting;
    }
    int running() const override { return 0; }
    void stop() override {}
};

// The game over's frame hands the best's proof over and goes on: the writes come later, in the order the
// bests came, every one of them written by the time the writer goes (a quit), and a job run after that
// writes nothing twice.
TEST(ProofFile, ProofsReachTheDiskOffTheFrameInOrderAndAllBeforeTheWriterGoes) {
    HeldFolder folder;
    Log log;
    test::CaptureLog lines(log);
    KeptJobs disk;
    {
        app::ProofFile file(folder, log, &disk);
        file.write(3, "three");
        file.write(5, "five");
        EXPECT_EQ(folder.count(), 0u); // nothing in the frame
        ASSERT_EQ(disk.jobs.size(), 2u);
        disk.jobs[0](); // a job takes every proof waiting
        EXPECT_EQ(folder.written, (std::vector<std::string>{"three", "five"}));
        file.write(8, "eight");
        EXPECT_EQ(folder.count(), 2u);
    }
    EXPECT_EQ(folder.written, (std::vector<std::string>{"three", "five", "eight"})); // the quit wrote it
    for (auto& job : disk.jobs)
        job();
    EXPECT_EQ(folder.count(), 3u);
    EXPECT_EQ(folder.texts[std::string(app::kProofFile)], "eight");
    size_t said = 0;
    for (int score : {3, 5, 8})
        said +=
            lines.contains("the proof of the best of " + std::to_string(score) + " is written to (memory)/");
    EXPECT_EQ(said, 3u);
}

// On real threads: the write waits for the disk, the game does not; the writer's end waits for the disk.
TEST(ProofFile, AWriteHeldByTheDiskHoldsNoFrameAndTheQuitWaitsForIt) {
    HeldFolder folder;
    folder.setOpen(false);
    Log log;
    ThreadWorkers threads;
    {
        app::ProofFile file(folder, log, &threads);
        for (int score = 1; score <= 4; ++score)
            file.write(score, "best " + std::to_string(score));
        EXPECT_EQ(folder.count(), 0u);
        folder.setOpen(true);
    }
    EXPECT_EQ(folder.written, (std::vector<std::string>{"best 1", "best 2", "best 3", "best 4"}));
    threads.stop();
}

// Without workers, or with workers that refuse (stopping), the proof is written at once; a write the disk
// refuses is a warning with its reason.
TEST(ProofFile, WithoutWorkersTheProofIsWrittenAtOnceAndARefusalIsAWarning) {
    KeptJobs refusing;
    refusing.refusing = true;
    for (Workers* disk : {static_cast<Workers*>(nullptr), static_cast<Workers*>(&refusing)}) {
        HeldFolder folder;
        Log log;
        test::CaptureLog lines(log);
        app::ProofFile file(folder, log, disk);
        file.write(7, "seven");
        EXPECT_EQ(folder.written, std::vector<std::string>{"seven"});
        folder.refuse = true;
        file.write(9, "nine");
        EXPECT_TRUE(
            lines.has(LogLevel::Warning, "the proof of the best of 9 is not written: the disk is full"));
    }
}

// Only a new best writes a proof, replacing the last one; it names the player by the pseudo alone (no id,
// no friends, no rank), and what the server's table brought replays from it.
TEST_F(Cli, OnlyANewBestWritesAProofAndItHoldsNothingOfThePlayerButThePseudo) {
    tessaro::testing::FakeScoreServer server("alpha7-900-35,5-Android-beta9-90-40,25-IOS-%end%");
    ASSERT_NE(server.port(), 0);
    const std::string online = " --server " + server.address() + " --pseudo runner01 ";
    Result first = run("--headless --autopilot --games 2 --seed 4 --friend alpha7" + online + data());
    ASSERT_EQ(first.status, 0) << first.err;
    Result second = run("--headless --autopilot --games 4 --seed 9" + online + data());
    ASSERT_EQ(second.status, 0) << second.err;

    int best = 0, newBests = 0;
    EXPECT_EQ(number(gameLines(second.out).back(), "player_id"), 5);
    for (const Result* r : {&first, &second})
        for (const std::string& g : gameLines(r->out)) {
            if (number(g, "high_score") > best) {
                best = number(g, "high_score");
                ++newBests;
            }
        }
    const std::string log = slurp(dir / "state" / "tessaro" / "tessaro.log.1") + this->log();
    size_t written = 0;
    for (const std::string& l : lines(log))
        written += l.find("the proof of the best of ") != std::string::npos &&
                   l.find(" is written to ") != std::string::npos;
    EXPECT_EQ(written, static_cast<size_t>(newBests));

    const std::string proof = slurp(dir / "data" / std::string(app::kProofFile));
    EXPECT_NE(proof.find("\nscore " + std::to_string(best) + "\n"), std::string::npos) << proof;
    EXPECT_NE(proof.find("\npseudo runner01\n"), std::string::npos);
    for (const char* absent : {"\npref id ", "\npref 0f ", "\npref Classement "})
        EXPECT_EQ(proof.find(absent), std::string::npos) << absent;
    EXPECT_NE(proof.find(" net leaderboard c1 m0 u0 t\\nrow alpha7"), std::string::npos) << proof;
    app::ReplayResult r = app::verifyProof(proof, "1.0");
    EXPECT_TRUE(r.ok) << r.reason;
    EXPECT_EQ(r.score, best);
}

// A filming run keeps no proof: its show is not the game anyone else plays.
TEST_F(Cli, AFilmingRunKeepsNoProof) {
    Result r = run("--headless --autopilot --games 1 --seed 2 --trailer " + data());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(std::filesystem::exists(dir / "data" / std::string(app::kProofFile)));
}

// PLAY AGAIN starts the next scene's run at once, by what the scene before told it: the proof of a best
// set in such a scene (its Return still held as the scene came) replays to it.
TEST_F(Cli, ARunStartedByPlayAgainKeepsAProofThatVerifies) {
    const std::string script = (dir / "again.txt").string();
    std::filesystem::create_directories(dir);
    {
        std::ofstream out(script);
        out << "1 key down d\n560 key up d\n"; // off the track: a first game of 0
        for (int f = 700; f < 3200; f += 40)
            out << f << " key down return\n" << f + 3 << " key up return\n";
    }
    Result r = run("--headless --start --frames 4000 --input " + script + " " + returning());
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> games = gameLines(r.out);
    ASSERT_GE(games.size(), 2u) << r.out;
    const std::string proof = slurp(dir / "data" / std::string(app::kProofFile));
    EXPECT_NE(proof.find("\nstate handover play again\n"), std::string::npos) << proof.substr(0, 600);
    app::ReplayResult replayed = app::verifyProof(proof, "1.0");
    EXPECT_TRUE(replayed.ok) << replayed.reason;
    EXPECT_EQ(replayed.score, number(games.back(), "high_score"));
}
