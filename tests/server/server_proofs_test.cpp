// Proofs sent to a whole server, on each back end, verified by the stand-in verifier (a separate
// process, as the real one): which proofs mark which rows, the marked table, watching, the modes, a
// full queue, and hostile proofs each refused within its bounds while the server goes on serving.
#include <filesystem>
#include <fstream>
#include <future>
#include <gtest/gtest.h>
#include <map>
#include <thread>
#include <unistd.h>

#include "server/server.hpp"
#include "tests/server/backends.hpp"
#include "tests/server/child_process.hpp"
#include "tests/server/eventually.hpp"
#include "tests/server/proof_client.hpp"

namespace tessaro::server {
namespace {

using namespace std::chrono_literals;
using testing::eventually;
using testing::proofText;

const std::string standin = TESSARO_VERIFIER_STANDIN;
const std::string game = TESSARO_BIN; // the real verifier: tessaro --verify -

// A sanitizer's shadow memory takes far more address space than any limit a verifier should have.
constexpr bool sanitized() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    // The tests that use the real verifier then set its memory limit to 0, since it could not even
    // start under an ordinary one.
    return true;
#else
    return false;
#endif
}

// A game played by the bot against the server: the id it was given, its best, and its best's proof.
struct Played {
    int32_t id = 0;
    int32_t best = 0;
    std::string proof;
};

// Finds the quoted key with its colon and reads the number behind it. The 3 stands for the two
// quotes and the colon, so for player_id the number starts 12 characters on. A missing key gives
// -1.
int32_t jsonNumber(const std::string& line, const std::string& key) {
    const size_t at = line.find("\"" + key + "\":");
    return at == std::string::npos ? -1 : std::atoi(line.c_str() + at + key.size() + 3);
}

// Plays three games without a window against the server on that port, then takes the id and the
// best from the game's output and the proof from its data directory. The directory is named after
// the process and the pseudo and is removed before and after, so no earlier best can slip in.
Played play(uint16_t port, const std::string& pseudo, int seed) {
    const auto dir = std::filesystem::temp_directory_path() /
                     ("tessaro-proofs-" + std::to_string(::getpid()) + "-" + pseudo);
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string out = (dir / "out.txt").string();
    const int status =
        testing::runToEnd({game, "--headless", "--autopilot", "--games", "3", "--seed", std::to_string(seed),
                           "--server", "127.0.0.1:" + std::to_string(port), "--pseudo", pseudo, "--data-dir",
                           (dir / "data").string(), "--log", (dir / "log.txt").string()},
                          out);
    EXPECT_EQ(status, 0) << testing::readFile(out);
    Played p;
    std::string last;
    // Walks the output line by line and keeps the last one that describes a game, since the high
    // score it reports covers the games before it.
    for (size_t at = 0, nl; (nl = testing::readFile(out).find('\n', at)) != std::string::npos; at = nl + 1) {
        const std::string line = testing::readFile(out).substr(at, nl - at);
        if (line.rfind("{\"game\":", 0) == 0)
            last = line;
    }
    // If no game line was found, both numbers are -1, which the caller's checks for positive
    // values catch.
    p.id = jsonNumber(last, "player_id");
    p.best = jsonNumber(last, "high_score");
    p.proof = testing::readFile((dir / "data" / "best.run").string());
    std::filesystem::remove_all(dir);
    return p;
}

// Each row's mark in a reply to "t", by pseudo.
std::map<std::string, std::string> marks(const std::string& table) {
    // Splits the reply into fields at each hyphen until the end marker. A row has five: pseudo,
    // best, two more, and the mark. Pseudos given to this helper must not contain a hyphen, or the
    // later fields would shift.
    std::vector<std::string> fields;
    for (size_t at = 0, end; at < table.size(); at = end + 1) {
        // Takes whichever comes first. The last field has no hyphen after it, and find then gives
        // the largest possible value, so the end marker wins.
        end = std::min(table.find('-', at), table.find("%end%", at));
        fields.push_back(table.substr(at, end - at));
        if (table.compare(end, 5, "%end%") == 0)
            break;
    }
    std::map<std::string, std::string> out;
    // Steps from row to row and ignores an incomplete one. The reply for an empty table has a
    // single field and gives an empty map.
    for (size_t i = 0; i + 4 < fields.size(); i += 5)
        out[fields[i]] = fields[i + 4];
    return out;
}

// The proof's line that starts so, replaced.
std::string replaceLine(const std::string& proof, const std::string& start, const std::string& with) {
    // Searches backwards, so the last line with that start is the one replaced. Adding 1 steps
    // over the newline before it. The line has to exist: when nothing is found the sum wraps to 0
    // and the first line would be replaced.
    const size_t at = proof.rfind("\n" + start) + 1;
    return proof.substr(0, at) + with + proof.substr(proof.find('\n', at));
}

// The first steering press moved later by some frames, among the lines where it then belongs.
std::string moveFirstPress(const std::string& proof, int64_t by) {
    // Cuts the proof into lines, changes one and joins them again, so what comes back is still a
    // well-formed proof with its events in order of frame. Without a steering press it comes back
    // unchanged.
    std::vector<std::string> lines;
    for (size_t at = 0, nl; (nl = proof.find('\n', at)) != std::string::npos; at = nl + 1)
        lines.push_back(proof.substr(at, nl - at));
    // The number at the start of an event line, or -1 for a line that starts with none, as header
    // lines do.
    auto frameOf = [](const std::string& l) -> int64_t {
        const size_t digits = l.find_first_not_of("0123456789");
        return digits == 0 || digits == std::string::npos ? -1 : std::stoll(l.substr(0, digits));
    };
    for (size_t i = 0; i < lines.size(); ++i) {
        const int64_t frame = frameOf(lines[i]);
        const std::string rest = frame < 0 ? "" : lines[i].substr(lines[i].find(' '));
        // Only presses of q and d count. Releases and other keys stay where they are.
        if (rest != " key down q" && rest != " key down d")
            continue;
        // Taken out before the search, so that index i already points at the line that followed
        // it.
        lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i));
        size_t to = i;
        // Passes the events up to and including the new frame. A press at 120 moved by 150 goes
        // after events at 130 and 270 and before one at 300, which keeps the frames from going
        // backwards.
        while (to < lines.size() && frameOf(lines[to]) >= 0 && frameOf(lines[to]) <= frame + by)
            ++to;
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(to), std::to_string(frame + by) + rest);
        break;
    }
    std::string out;
    for (const std::string& l : lines)
        out += l + "\n";
    return out;
}

// Runs a ScoreServer inside the test program, on its own thread, over the back end the test is
// instantiated with. A test calls startServer with its settings and talks through client. It may
// stop the server and start another on the same database to see what was stored.
class Proofs : public testing::OnEachBackend {
  protected:
    // The base's tear-down comes last, when nothing of the server uses the database any more.
    void TearDown() override {
        stopServer();
        OnEachBackend::TearDown();
    }

    void startServer(ServerSettings s = {}) {
        // Port 0 asks the system for a free one, and the client is built with the port the server
        // reports after starting.
        s.port = 0;
        if (s.verifiers.empty())
            s.verifiers = {{"", standin}};
        // Set for every test, replacing what the caller gave, so that many uploads from one
        // address are not held back.
        s.uploadRate = 100000;
        std::string error;
        store_ = ScoreStore::open(where, randomIds(), &error);
        ASSERT_TRUE(store_) << error;
        server = std::make_unique<ScoreServer>(s, *store_, log_);
        ASSERT_TRUE(server->start(&error)) << error;
        client = std::make_unique<testing::ProofClient>(server->port());
        // run() does not return until the server is stopped, so it gets a thread. That thread
        // starts only once start() has succeeded.
        thread_ = std::thread([this] { server->run(); });
    }

    // Harmless when no server is running, which lets TearDown call it after a test has already
    // stopped its own. The thread is joined before the server is destroyed, and the store goes
    // last because the server holds a reference to it.
    void stopServer() {
        if (!server)
            return;
        server->stop();
        thread_.join();
        server.reset();
        store_.reset();
    }

    // The counters belong to the running server, so after a restart they begin at zero again.
    uint64_t proofs(ProofCount outcome) const { return server->counters().proofCount(outcome); }
    // A table of hostile proofs sent while other clients are served; real: to tessaro --verify.
    void hostileProofs(bool real);

    std::unique_ptr<ScoreServer> server;
    std::unique_ptr<testing::ProofClient> client;

  private:
    Log log_;
    std::unique_ptr<ScoreStore> store_;
    std::thread thread_;
};

INSTANTIATE_TEST_SUITE_P(Backends, Proofs,
                         ::testing::Values(testing::Backend::Sqlite, testing::Backend::Postgres),
                         testing::backendName);

// Follows one proof all the way: upload, unmarked row, verification, marked row, and the same text
// handed out to whoever watches.
TEST_P(Proofs, AProofOfTheBestMarksItsRowInTheMarkedTableAndCanBeWatched) {
    startServer();
    const int32_t runner = client->upload("runner01", 412);
    ASSERT_GT(client->upload("walker02", 300), 0);
    ASSERT_GT(runner, 0);
    EXPECT_EQ(client->table(), "runner01-412-1,5-Android-0-walker02-300-1,5-Android-0%end%");
    const std::string proof = proofText("runner01", 412);
    EXPECT_EQ(client->prove(runner, proof), "verified-412-");
    // The answer came once the table had the mark.
    EXPECT_EQ(client->table(), "runner01-412-1,5-Android-1-walker02-300-1,5-Android-0%end%");
    EXPECT_EQ(client->table("s"), "runner01-412-1,5-Android-walker02-300-1,5-Android%end%"); // as it was
    // A watch is answered with the proof's length, a hyphen and the proof itself, byte for byte as
    // it was sent.
    EXPECT_EQ(client->watch("runner01"), std::to_string(proof.size()) + "-" + proof);
    EXPECT_EQ(client->watch("walker02"), "none-");
    EXPECT_EQ(client->watch("nobody99"), "none-");
    // "t" follows "v" on one connection as "s" does, and a watch then goes on the same connection too.
    auto c = client->connect();
    ASSERT_TRUE(c);
    // Three requests go in one send, and their answers follow each other without a separator: 1.0,
    // the table, then none. The connection stays open, so the read stops at the expected length
    // and not at a close.
    c->send("vtw-walker02-", 5s);
    const std::string all = "1.0runner01-412-1,5-Android-1-walker02-300-1,5-Android-0%end%none-";
    EXPECT_EQ(
        testing::ProofClient::readUntil(*c, [&](const std::string& got) { return got.size() >= all.size(); }),
        all);
    EXPECT_EQ(proofs(ProofCount::Verified), 1u);
    EXPECT_NE(renderPrometheus(server->counters()).find("tessaro_proofs_total{outcome=\"verified\"} 1\n"),
              std::string::npos);
    // One verification has been timed, which matches the single proof sent.
    EXPECT_EQ(server->counters().verifySeconds.count(), 1u);
}

TEST_P(Proofs, NoProofMarksAnotherPlayersRowOrABestItDoesNotProve) {
    startServer();
    const int32_t runner = client->upload("runner01", 412);
    const int32_t walker = client->upload("walker02", 300);
    ASSERT_GT(runner, 0);
    ASSERT_GT(walker, 0);
    ASSERT_EQ(client->prove(runner, proofText("runner01", 412)), "verified-412-");
    // runner01's run sent under walker02's id: copied, or replayed from a watch.
    const std::string watched = client->watch("runner01");
    // Drops the length in front, which leaves the proof as anyone could get it by watching.
    const std::string replayed = watched.substr(watched.find('-') + 1);
    struct Case {
        const char* what;
        int32_t id;
        std::string proof;
        const char* reply;
    };
    const Case cases[] = {
        {"copied onto another player", walker, proofText("runner01", 300), "refused-pseudo mismatch-"},
        {"someone else's replayed", walker, replayed, "refused-pseudo mismatch-"},
        {"in another case", walker, proofText("WALKER02", 300), "refused-pseudo mismatch-"},
        {"for no row", 4242, proofText("runner01", 412), "refused-unknown id-"},
        {"refused by the verifier", walker, proofText("walker02", 300, "standin refuse frames differ\n"),
         "refused-frames differ-"},
        {"replayed to another score", walker, proofText("walker02", 300, "standin score 301\n"),
         "refused-score differs-"},
        {"not the best", walker, proofText("walker02", 250), "stored-250-"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(client->prove(c.id, c.proof), c.reply) << c.what;
    EXPECT_EQ(client->table(), "runner01-412-1,5-Android-1-walker02-300-1,5-Android-0%end%");
    // A higher best uploaded without a proof clears the mark, and the watch with it.
    ASSERT_EQ(client->upload("runner01", 500, runner), runner);
    EXPECT_EQ(client->table(), "runner01-500-1,5-Android-0-walker02-300-1,5-Android-0%end%");
    EXPECT_EQ(client->watch("runner01"), "none-");
    EXPECT_EQ(proofs(ProofCount::Verified), 1u);
    EXPECT_EQ(proofs(ProofCount::Stored), 1u);
    // Eight proofs were sent in all: the first was verified, six were refused and one was only
    // stored.
    EXPECT_EQ(proofs(ProofCount::Refused), 6u);
}

// Here the real game plays and verifies, so the refusals come from an actual replay of the run.
TEST_P(Proofs, AGamesOwnBestIsVerifiedByTheGameAndEveryChangedCopyIsRefusedWithItsReason) {
    ServerSettings s;
    s.verifiers = {{"", game}};
    if (sanitized())
        s.verifyMemoryMiB = 0;
    startServer(s);
    const Played runner = play(server->port(), "runner01", 4);
    ASSERT_GT(runner.id, 0);
    ASSERT_GT(runner.best, 0);
    // Makes sure the file really is this player's proof before lines of it are replaced.
    ASSERT_NE(runner.proof.find("\npseudo runner01\n"), std::string::npos) << runner.proof.substr(0, 200);
    const int32_t walker = client->upload("walker02", 10);
    // The game sent its own proof once its best was uploaded: its row is marked, a socket's upload not.
    EXPECT_EQ(marks(client->table()),
              (std::map<std::string, std::string>{{"runner01", "1"}, {"walker02", "0"}}));
    // The inputs stay as they were, so the replay still reaches the real best, one less than the
    // score claimed.
    const std::string raised =
        replaceLine(runner.proof, "score ", "score " + std::to_string(runner.best + 1));
    struct Case {
        const char* what;
        int32_t id;
        std::string proof;
        // More than one answer may be right: a moved press changes the run, and whether the score
        // or the number of frames is found to differ first depends on how it then goes.
        std::vector<std::string> replies;
    };
    // The untouched proof comes last, so its success also shows that the refusals before it left
    // the player able to prove the best.
    const Case cases[] = {
        {"its score raised by one", runner.id, raised, {"refused-score differs-"}},
        {"a steering press moved",
         runner.id,
         moveFirstPress(runner.proof, 150),
         {"refused-score differs-", "refused-frames differ-"}},
        {"another version",
         runner.id,
         replaceLine(runner.proof, "version ", "version 0.9"),
         {"refused-another version-"}},
        {"copied onto another player", walker, runner.proof, {"refused-pseudo mismatch-"}},
        {"as it is", runner.id, runner.proof, {"verified-" + std::to_string(runner.best) + "-"}},
    };
    for (const Case& c : cases) {
        const std::string reply = client->prove(c.id, c.proof);
        EXPECT_NE(std::find(c.replies.begin(), c.replies.end(), reply), c.replies.end())
            << c.what << ": " << reply;
    }
    // Neither the refused copies nor the repeated proof changed a mark.
    EXPECT_EQ(marks(client->table()),
              (std::map<std::string, std::string>{{"runner01", "1"}, {"walker02", "0"}}));
    EXPECT_EQ(client->watch("runner01"), std::to_string(runner.proof.size()) + "-" + runner.proof);
    // The game downloads that run and replays it headless; a row without a verified run has none.
    const std::string out =
        (std::filesystem::temp_directory_path() / ("tessaro-watch-" + std::to_string(::getpid()) + ".txt"))
            .string();
    for (const auto& [pseudo, line] :
         {std::pair{std::string("runner01"), "{\"watch\":\"runner01\",\"score\":" +
                                                 std::to_string(runner.best) + ",\"verified\":true}\n"},
          std::pair{
              std::string("walker02"),
              std::string("{\"watch\":\"walker02\",\"verified\":false,\"reason\":\"no verified run\"}\n")}}) {
        // The output goes to a file of its own for each pseudo and has to match the expected line
        // exactly, newline included.
        testing::runToEnd({game, "--headless", "--watch", pseudo, "--server",
                           "127.0.0.1:" + std::to_string(server->port()), "--log", out + ".log"},
                          out + pseudo);
        EXPECT_EQ(testing::readFile(out + pseudo), line) << pseudo;
        std::filesystem::remove(out + pseudo);
    }
    std::filesystem::remove(out + ".log");
}

TEST_P(Proofs, EachVersionGoesToItsOwnVerifierAndOneWithNoneIsRefused) {
    ServerSettings s;
    // Only the first path can be run. A proof of 1.1 finds its entry but no program behind it,
    // while 0.9 has no entry at all, and the two get different reasons.
    s.verifiers = {{"1.0", standin}, {"1.1", "/nonexistent/tessaro-1.1"}};
    startServer(s);
    const int32_t id = client->upload("runner01", 412);
    EXPECT_EQ(client->prove(id, proofText("runner01", 412, "", "0.9")), "refused-another version-");
    EXPECT_EQ(client->prove(id, proofText("runner01", 412, "", "1.1")), "refused-verifier unavailable-");
    EXPECT_EQ(client->prove(id, proofText("runner01", 412, "", "1.0")), "verified-412-");
}

// In this mode a row is listed only while its best is proven, in the plain table as well as in the
// marked one.
TEST_P(Proofs, RequireListsOnlyVerifiedRowsInBothTablesFromTheStoreToo) {
    ServerSettings s;
    s.proofs = ProofMode::Require;
    startServer(s);
    const int32_t runner = client->upload("runner01", 412);
    const int32_t walker = client->upload("walker02", 300);
    ASSERT_GT(client->upload("skater03", 200), 0);
    // This is the answer for an empty table. The three uploads were accepted and have ids, but
    // none is proven yet.
    EXPECT_EQ(client->table("s"), "%null%%end%");
    EXPECT_EQ(client->table("t"), "%null%%end%");
    // The lower of the two players is proven first, which shows that listing depends on the proof
    // and not on the rank.
    ASSERT_EQ(client->prove(walker, proofText("walker02", 300)), "verified-300-");
    EXPECT_EQ(client->table("s"), "walker02-300-1,5-Android%end%");
    EXPECT_EQ(client->table("t"), "walker02-300-1,5-Android-1%end%");
    ASSERT_EQ(client->prove(runner, proofText("runner01", 412)), "verified-412-");
    ASSERT_EQ(client->upload("runner01", 450, runner), runner); // now unproven: it goes
    EXPECT_EQ(client->table("s"), "walker02-300-1,5-Android%end%");
    // A new server reads the same from the store.
    stopServer();
    startServer(s);
    EXPECT_EQ(client->table("s"), "walker02-300-1,5-Android%end%");
    EXPECT_EQ(client->table("t"), "walker02-300-1,5-Android-1%end%");
}

// The proof is verified by a first server with default settings. The second one, with proofs off,
// then finds a marked row in the store and must still show it as 0 and offer nothing to watch.
TEST_P(Proofs, WithProofsOffAProofIsRefusedAndNothingIsMarkedOrWatched) {
    startServer();
    const int32_t runner = client->upload("runner01", 412);
    ASSERT_EQ(client->prove(runner, proofText("runner01", 412)), "verified-412-");
    stopServer();
    ServerSettings s;
    s.proofs = ProofMode::Off;
    startServer(s);
    EXPECT_EQ(client->prove(runner, proofText("runner01", 412)), "refused-proofs off-");
    EXPECT_EQ(client->table("t"), "runner01-412-1,5-Android-0%end%");
    EXPECT_EQ(client->watch("runner01"), "none-");
    EXPECT_EQ(server->counters().verifySeconds.count(), 0u); // no verifier ran
}

// With one worker and one place in the queue, the first proof runs, the second waits and the third
// has to be turned away.
TEST_P(Proofs, AFullQueueAnswersBusyAtOnceAndTheQueuedProofsAreStillVerified) {
    ServerSettings s;
    s.verifyWorkers = 1;
    s.verifyQueue = 1;
    startServer(s);
    const int32_t runner = client->upload("runner01", 412);
    const std::string gate =
        std::filesystem::temp_directory_path() / ("tessaro-gate-" + std::to_string(::getpid()) + "-" +
                                                  std::to_string(GetParam() == testing::Backend::Sqlite));
    // A leftover gate would let the verifier through at once, and a leftover .started file would
    // make the test believe it was running already.
    std::filesystem::remove(gate);
    std::filesystem::remove(gate + ".started");
    const std::string held = proofText("runner01", 412, "standin wait " + gate + "\n");
    // prove() blocks until the answer comes, so it runs on its own thread. The launch policy is
    // needed, since the default one may put the call off until get().
    auto running = std::async(std::launch::async, [&] { return client->prove(runner, held); });
    // Without this wait the second proof could reach the worker first and the order of the test
    // would be lost.
    ASSERT_TRUE(eventually([&] { return std::filesystem::exists(gate + ".started"); }));
    auto queued =
        std::async(std::launch::async, [&] { return client->prove(runner, proofText("runner01", 400)); });
    // Now the worker is held at the gate and the queue is full, so the next proof has nowhere to
    // go.
    ASSERT_TRUE(eventually([&] { return server->counters().proofsWaiting.load() == 1; }));
    EXPECT_EQ(client->prove(runner, proofText("runner01", 412)), "busy-");
    // Uploads and tables go on meanwhile.
    EXPECT_GT(client->upload("walker02", 300), 0);
    EXPECT_EQ(client->table("s"), "runner01-412-1,5-Android-walker02-300-1,5-Android%end%");
    { std::ofstream(gate).put('x'); }
    EXPECT_EQ(running.get(), "verified-412-");
    // 400 is below the best of 412, so this proof is verified but only stored.
    EXPECT_EQ(queued.get(), "stored-400-");
    EXPECT_EQ(proofs(ProofCount::Busy), 1u);
    std::filesystem::remove(gate);
    std::filesystem::remove(gate + ".started");
}

// Who refuses a hostile proof: the server (its own reason, whatever the verifier), the verifier (the
// stand-in's reason, any with the real one), or only the stand-in playing a broken verifier.
enum class Judge { Server, Verifier, StandinOnly };

// Sends each hostile proof on its own connection while the same server answers a table request and
// an upload from others. With real set, the game judges the proofs and the cases that need a
// misbehaving verifier are left out.
void Proofs::hostileProofs(bool real) {
    ServerSettings s;
    if (real) {
        s.verifiers = {{"", game}};
        if (sanitized())
            s.verifyMemoryMiB = 0;
    } else {
        // Kept low so that the verifiers that hang or eat memory are stopped quickly.
        s.verifyTimeoutMs = 1500;
        s.verifyMemoryMiB = 256;
    }
    // This is what ends the proof that is sent too slowly, since its missing bytes never come.
    s.readTimeoutMs = 1000;
    startServer(s);
    const int32_t id = client->upload("runner01", 412);
    ASSERT_GT(id, 0);
    // Builds a proof request from a size and a body given separately, so a case can announce more
    // than it sends, as the slow one does with 1000 bytes.
    auto announced = [&](size_t bytes, const std::string& body) {
        return "p-" + std::to_string(id) + "-" + std::to_string(bytes) + "-" + body;
    };
    // The honest form, which announces the real size.
    auto proof = [&](const std::string& text) { return announced(text.size(), text); };
    // 2 << 20 is 2097152 bytes, twice what the 1 MiB case announces.
    std::string junk(2 << 20, '\0');
    // The bytes are computed and not random, so a failure comes back the same on the next run.
    for (size_t i = 0; i < junk.size(); ++i)
        junk[i] = static_cast<char>((i * 2654435761u) >> 13);
    std::string crowded = proofText("runner01", 412);
    // Cuts off the two closing events, which must be the last lines proofText writes, so that the
    // repeated presses on frame 120 are the only events.
    crowded.resize(crowded.size() - std::string("120 key down d\n160 key up d\n").size());
    std::string millionEvents = crowded;
    // A line is 15 bytes, so the loop ends at least 5 bytes under the limit. The proof passes the
    // server's size check and it is left to the verifier to stop it.
    while (crowded.size() < maxProofBytes - 20)
        crowded += "120 key down d\n";
    // A million lines of 15 bytes make 15 MB, which is refused for its size before any of it is
    // judged.
    for (int i = 0; i < 1'000'000; ++i)
        millionEvents += "120 key down d\n";
    std::string endless = proofText("runner01", 412);
    // 11 is the length of the text replaced. The new count has 20 digits and does not fit in 64
    // bits.
    endless.replace(endless.find("frames 5230"), 11, "frames 99999999999999999999");
    std::string unterminated = proofText("runner01", 412);
    // Removes only the final newline, so the last event line has no end.
    unterminated.pop_back();
    std::string crlf;
    // Every line ends in CR LF, the first one too, so the format line has a character too many and
    // is refused there.
    for (char ch : proofText("runner01", 412))
        crlf += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
    struct Case {
        const char* what;
        std::string bytes;
        Judge judge;
        const char* reply; // the start of it
    };
    const Case cases[] = {
        {"2 MiB of junk", announced(junk.size(), junk), Judge::Server, "refused-too large-"},
        {"1 MiB of junk", announced(maxProofBytes, junk.substr(0, maxProofBytes)), Judge::Server,
         "refused-not a proof-"},
        {"a million events on one frame", proof(millionEvents), Judge::Server, "refused-too large-"},
        {"lines ending in CR LF", proof(crlf), Judge::Server, "refused-another proof format-"},
        {"a pseudo line broken in two", proof("tessaro-proof 1\nversion 1.0\npseu\ndo runner01\nscore 412\n"),
         Judge::Server, "refused-no pseudo line-"},
        {"invalid UTF-8 in the pseudo", proof(proofText("runner\xC0\xAF", 412)), Judge::Server,
         "refused-malformed pseudo line-"},
        {"a proof sent too slowly", announced(1000, proofText("runner01", 412)), Judge::Server,
         ""}, // closed, no reply
        {"an endless frame count", proof(endless), Judge::Verifier, "refused-too long-"},
        {"a frame crowded with events up to the limit", proof(crowded), Judge::Verifier,
         "refused-too many events on line "},
        {"a last line cut short", proof(unterminated), Judge::Verifier, "refused-malformed last line-"},
        {"invalid UTF-8 in the events", proof(proofText("runner01", 412) + "170 key down \xFF\xFE\n"),
         Judge::Verifier, "refused-invalid UTF?8-"}, // a "-" of a reason would end it on the wire
        {"a verifier that hangs", proof(proofText("runner01", 412, "standin hang\n")), Judge::StandinOnly,
         "refused-verifier timed out-"},
        {"a verifier that spins", proof(proofText("runner01", 412, "standin spin\n")), Judge::StandinOnly,
         "refused-verifier timed out-"},
        {"a verifier that eats memory", proof(proofText("runner01", 412, "standin eat\n")),
         Judge::StandinOnly, "refused-verifier failed-"},
        {"a verifier that prints garbage", proof(proofText("runner01", 412, "standin garbage\n")),
         Judge::StandinOnly, "refused-verifier failed-"},
        {"a verifier that prints without end", proof(proofText("runner01", 412, "standin spew\n")),
         Judge::StandinOnly, "refused-verifier failed-"},
    };
    // The cases share one server and one row, so each also shows that the ones before it did no
    // lasting harm.
    for (const Case& c : cases) {
        // The real verifier does not play these parts, so there is nothing to expect of it.
        if (real && c.judge == Judge::StandinOnly)
            continue;
        // The real verifier words its reasons in its own way, so only the refusal is compared.
        // Where the server judges, the reason is the same with either verifier.
        const std::string expected = real && c.judge == Judge::Verifier ? "refused-" : c.reply;
        // Runs beside the checks below, so that others are served while the hostile request is
        // still being handled.
        auto hostile = std::async(std::launch::async, [&] { return client->untilClosed(c.bytes); });
        // Everyone else is served meanwhile.
        EXPECT_EQ(client->table("s").substr(0, 24), "runner01-412-1,5-Android") << c.what;
        // The case's index goes into the pseudo, which makes each upload a first one with a name
        // of its own, such as other0.
        EXPECT_GT(client->upload("other" + std::to_string(&c - cases), 10), 0) << c.what;
        const std::string reply = hostile.get();
        EXPECT_EQ(reply.substr(0, expected.size()), expected) << c.what << ": " << reply.substr(0, 80);
        // An empty expectation is a prefix of any reply, so the comparison above proves nothing
        // for it and the reply has to be checked for being empty.
        if (expected.empty()) {
            EXPECT_EQ(reply, "") << c.what;
        }
    }
    // Nothing of it marked the row, and the server still verifies.
    EXPECT_EQ(client->table("t").substr(0, 27), "runner01-412-1,5-Android-0-");
    EXPECT_EQ(proofs(ProofCount::Verified), 0u);
    // Left out with the real verifier, since this proof is made up and no replay would reach its
    // score.
    if (!real) {
        EXPECT_EQ(client->prove(id, proofText("runner01", 412)), "verified-412-");
    }
}

TEST_P(Proofs, ProofsBeingReceivedShareABoundedRoomAndOneBeyondItIsBusyFromItsHeader) {
    ServerSettings s;
    // 3 MiB halved is 1.5 MiB, or 1572864 bytes: room for one proof of the largest size and a
    // small one, but not for two large ones.
    s.maxProofBytesReceiving = (size_t{3} << 20) / 2;
    startServer(s);
    const int32_t id = client->upload("runner01", 412);
    std::string proof = proofText("runner01", 412);
    while (proof.size() < maxProofBytes)
        proof += "pref Filler text " + std::string(40, 'a') + "\n";
    // The loop overshoots, so the text is cut one byte short and closed with a newline. The proof
    // is then exactly as large as allowed and its last line is complete.
    proof.resize(maxProofBytes - 1);
    proof += "\n";
    const std::string header = "p-" + std::to_string(id) + "-" + std::to_string(proof.size()) + "-";
    // The first comes slowly: its room is taken from its header on.
    auto slow = client->connect();
    ASSERT_TRUE(slow);
    // The header announces the whole size but only 1000 bytes of the body follow for now.
    slow->send(header + proof.substr(0, 1000), 5s);
    // The counter shows the full announced size although little has arrived, so room is reserved
    // by the header and not by the bytes received.
    ASSERT_TRUE(
        eventually([&] { return server->counters().proofBytesReceiving.load() == int64_t(proof.size()); }));
    // Only a header is sent, and the answer comes without a body: another full-sized proof would
    // bring the total to 2 MiB.
    EXPECT_EQ(client->untilClosed(header), "busy-");
    EXPECT_EQ(client->prove(id, proofText("runner01", 412)), "verified-412-"); // a small one fits beside it
    // The slow proof had its room all along, so its rest is taken and the proof is verified like
    // any other.
    slow->send(std::string_view(proof).substr(1000), 5s);
    EXPECT_EQ(testing::ProofClient::readToClose(*slow), "verified-412-");
    // The room is given back once the proof has been dealt with. If it were not, later proofs
    // would be told busy for good.
    EXPECT_EQ(server->counters().proofBytesReceiving.load(), 0);
}

TEST_P(Proofs, AGracefulStopAnswersTheProofBeingVerifiedAndAStopAtOnceKillsItsVerifier) {
    ServerSettings s;
    s.verifyTimeoutMs = 600'000; // only a stop ends the verifier that waits for ever
    startServer(s);
    const int32_t id = client->upload("runner01", 412);
    // The back end is part of the name, so the two instances of this test never share a gate.
    const std::string gate =
        std::filesystem::temp_directory_path() /
        ("tessaro-stop-" + std::to_string(::getpid()) + "-" + testing::backendName({GetParam(), 0}));
    std::filesystem::remove(gate);
    std::filesystem::remove(gate + ".started");
    const std::string held = proofText("runner01", 412, "standin wait " + gate + "\n");
    auto proof = std::async(std::launch::async, [&] { return client->prove(id, held); });
    // Waits until the verifier really runs, since a stop before that would test something else.
    ASSERT_TRUE(eventually([&] { return std::filesystem::exists(gate + ".started"); }));
    // This has to return without waiting for the proof: the gate that lets the verifier finish is
    // opened only after it.
    server->stop();
    { std::ofstream(gate).put('x'); }
    EXPECT_EQ(proof.get(), "verified-412-");
    // Calls stop() a second time on a server already stopping, then joins its thread, so a
    // repeated stop has to be harmless.
    stopServer();

    startServer(s);
    // The gate from the first half still exists and would let the second verifier finish, so both
    // files go before the proof is sent again.
    std::filesystem::remove(gate);
    std::filesystem::remove(gate + ".started");
    auto killed = std::async(std::launch::async, [&] { return client->prove(id, held); });
    ASSERT_TRUE(eventually([&] { return std::filesystem::exists(gate + ".started"); }));
    // The gate stays shut this time, so only the stop can end the verifier.
    server->stopNow();
    EXPECT_EQ(killed.get(), ""); // closed unanswered
    stopServer();                // and the verifier, which would wait for ever, is gone with the server
    std::filesystem::remove(gate + ".started");
}

TEST_P(Proofs, HostileProofsAreEachRefusedWithinTheirBoundsWhileTheServerServesOthers) {
    hostileProofs(false);
}

TEST_P(Proofs, HostileProofsAreEachRefusedByTheGamesOwnVerifierToo) {
    hostileProofs(true);
}

} // namespace
} // namespace tessaro::server
