// The server on a loopback port picked at run time, spoken to by the game's own protocol code and by
// raw sockets sending bad input.
#include <array>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>
#include <unistd.h>

#include "leaderboard/protocol.hpp"
#include "platform/posix/posix_net.hpp"
#include "server/server.hpp"
#include "tests/server/eventually.hpp"
#include "tests/server/gated_store.hpp"
#include "tests/server/loopback_source.hpp"

namespace tessaro::server {
namespace {

using namespace std::chrono_literals;
using protocol::FetchStatus;
using testing::eventually;

// How long a reply or a close may take to come; every wait on it ends as soon as it comes.
constexpr auto kReplyWait = 30s;

// Keeps the server's log lines in memory for the tests to search. The mutex is needed because the
// server logs from its own threads while the test thread reads.
class LockedCapture final : public LogSink {
  public:
    void write(LogLevel, std::string_view line) override {
        std::lock_guard lock(mutex_);
        lines_.emplace_back(line);
    }
    // Leaves the locking to matching(): std::mutex is not recursive, so taking it here as well
    // would deadlock.
    bool contains(std::string_view part) { return !matching(part).empty(); }
    // Returns copies, so a caller can walk the result without the lock while more lines are being
    // logged.
    std::vector<std::string> matching(std::string_view part) {
        std::lock_guard lock(mutex_);
        std::vector<std::string> out;
        for (const std::string& l : lines_)
            if (l.find(part) != std::string::npos)
                out.push_back(l);
        return out;
    }

  private:
    std::mutex mutex_;
    std::vector<std::string> lines_;
};

// Runs a ScoreServer on a thread of its own, over a store in a temporary file, while the test body
// plays the clients. Tests call startServer() themselves because their settings differ; it must
// come before the client helpers, which use the port it reads back. The fixture keeps the store
// and the log alive for as long as the server uses them.
class ServerEndToEnd : public ::testing::Test {
  protected:
    // GoogleTest calls this after a failed ASSERT too, so the server thread is joined before
    // thread_ is destroyed; destroying a joinable std::thread ends the process.
    void TearDown() override { stopServer(); }

    // gated: every commit waits at the gate until the test opens it.
    void startServer(ServerSettings settings = {}, bool gated = false) {
        settings.port = 0;
        // The process id keeps test processes running side by side apart, and the serial number
        // keeps the tests within one process apart.
        path_ = std::filesystem::temp_directory_path() /
                ("tessaro-e2e-" + std::to_string(::getpid()) + "-" + std::to_string(serial_++) + ".db");
        // A file left behind under the same name would bring its rows into a test that expects an
        // empty table.
        removeFiles();
        std::string error;
        store_ = ScoreStore::open(path_.string(), randomIds(), &error);
        ASSERT_TRUE(store_) << error;
        if (gated) {
            auto g = std::make_unique<testing::GatedStore>(std::move(store_));
            // The raw pointer is taken before ownership moves into store_, and is valid only as
            // long as store_ holds the gated store. Without gating it stays null, which
            // stopServer() checks.
            gate = g.get();
            store_ = std::move(g);
        }
        // Added before the server exists, so that its first lines are captured as well.
        log_.addSink(&capture);
        server_ = std::make_unique<ScoreServer>(settings, *store_, log_);
        ASSERT_TRUE(server_->start(&error)) << error;
        port = server_->port();
        ASSERT_NE(port, 0);
        // Started last: a failure of start() is then reported on the test thread, and the port is
        // known before a client needs it. An ASSERT that fails earlier leaves thread_ empty.
        thread_ = std::thread([this] { server_->run(); });
    }

    // Takes everything down in the order its parts depend on each other. A test may call it early
    // to look at the final log lines; TearDown() then finds server_ null and returns at once.
    void stopServer() {
        if (!server_)
            return;
        // A commit still held at the gate would keep run() from finishing, and the join below
        // would hang.
        if (gate)
            gate->open();
        server_->stop();
        // Not joinable when waitForRun() has joined it already or when start() failed; join()
        // would throw then.
        if (thread_.joinable())
            thread_.join();
        // The server was given a reference to the store, so it goes first. The sink is removed
        // after both, which keeps the lines written while they shut down.
        server_.reset();
        store_.reset();
        log_.removeSink(&capture);
        removeFiles();
    }

    // The suffixes cover the database and the two files SQLite keeps beside it in write-ahead
    // mode. Removing a file that does not exist is no error for std::filesystem::remove.
    void removeFiles() {
        for (const char* suffix : {"", "-wal", "-shm"})
            std::filesystem::remove(path_.string() + suffix);
    }

    // Returns null after marking the test failed, so callers must check the result. EXPECT is used
    // because ASSERT cannot return from a function with a value.
    std::unique_ptr<Connection> connect() {
        ConnectResult c = network.connect(NetAddress::loopbackV4(), port, kReplyWait);
        EXPECT_TRUE(c.connection) << c.error;
        return std::move(c.connection);
    }

    protocol::FetchOutcome fetch(const std::string& appliVersion = "1.0") {
        auto c = connect();
        if (!c)
            return {};
        // Works on a copy so that the version applies to this call alone, while limits a test has
        // set in settings still take effect.
        protocol::ClientSettings s = settings;
        s.AppliVersion = appliVersion;
        // A log apart from log_, so that the client's own messages do not end up in capture and
        // match a search meant for the server's lines.
        Log quiet;
        return protocol::version(*c, s, quiet);
    }

    // An id of -1 marks a first upload. The outcome carries the id the server gave, which later
    // uploads of the same pseudo must pass.
    protocol::UploadOutcome upload(const std::string& name, int32_t best, float average, int32_t id) {
        Log quiet;
        return protocol::uploadScore(
            network, NetAddress::loopbackV4(), port,
            [&] {
                return protocol::UploadRequest{name, best, average, id};
            },
            settings, quiet);
    }

    // The raw table text as the server sends it.
    std::string tableText() {
        auto c = connect();
        if (!c)
            return {};
        c->send("s", 1000ms);
        std::string bytes;
        // The reply may arrive in pieces, so the end marker is looked for in all the bytes
        // gathered so far. On a failure or time-out the partial text is returned and the caller's
        // comparison fails.
        while (bytes.find("%end%") == std::string::npos) {
            if (!protocol::receiveFromServer(*c, bytes, kReplyWait).ok())
                break;
        }
        return bytes;
    }

    // Sends the bytes, then reads until the server closes; true when it did close within the time-out.
    bool closedAfter(std::string_view bytes, std::string* reply = nullptr) {
        auto c = connect();
        if (!c)
            return false;
        // A send that fails means the server has closed already; reply is left untouched in that
        // case. Empty bytes send nothing, which makes a silent client.
        if (!bytes.empty() && !c->send(bytes, 1000ms).ok())
            return true;
        std::string got;
        // Replies that come before the close are gathered and skipped: "v?" gets its version first
        // and is closed after that. A reset counts as a close too, since a server that closes with
        // unread input may cause one; a time-out gives false.
        for (;;) {
            NetResult r = protocol::receiveFromServer(*c, got, kReplyWait);
            if (r.status == NetStatus::Ok)
                continue;
            if (reply)
                *reply = got;
            return r.status == NetStatus::Closed || r.status == NetStatus::Failed;
        }
    }

    // Returns only once run() has ended, and leaves thread_ no longer joinable, which stopServer()
    // allows for.
    void waitForRun() { thread_.join(); }

    // The whole HTTP reply of the metrics endpoint to one request.
    std::string http(const std::string& request) {
        ConnectResult c = network.connect(NetAddress::loopbackV4(), server_->metricsPort(), kReplyWait);
        if (!c.connection)
            return "no connection: " + c.error;
        c.connection->send(request, 1000ms);
        std::string reply;
        char buffer[4096];
        // Reads until the server closes the connection, which is what marks the end of a reply
        // here. If it stayed open, the text so far would be returned after kReplyWait.
        for (;;) {
            NetResult r = c.connection->receive(buffer, sizeof(buffer), kReplyWait);
            if (!r.ok())
                return reply;
            reply.append(buffer, r.bytes);
        }
    }

    PosixNetwork network;
    protocol::ClientSettings settings;
    LockedCapture capture;
    uint16_t port = 0;
    std::unique_ptr<ScoreServer> server_;
    testing::GatedStore* gate = nullptr;

  private:
    Log log_;
    std::unique_ptr<ScoreStore> store_;
    std::thread thread_;
    std::filesystem::path path_;
    // Static because GoogleTest builds a new fixture object for each test; a plain member would be
    // back at 0 every time.
    static inline int serial_ = 0;
};

TEST_F(ServerEndToEnd, VersionAndAnEmptyTable) {
    ServerSettings s;
    s.versionText = "1.5";
    startServer(s);
    EXPECT_EQ(fetch("1.5").status, FetchStatus::EmptyTable);
    EXPECT_EQ(fetch("1.4").status, FetchStatus::Outdated);
    EXPECT_EQ(tableText(), "%null%%end%");
}

// The best and the average are kept by different rules: after 412 with 87.25 and then 300 with
// 90.5, the row holds 412 and 90.5. Rows come highest best first, so the 500 uploaded last leads.
TEST_F(ServerEndToEnd, UploadsGetAnIdKeepItAndKeepTheHigherScore) {
    startServer();
    auto first = upload("runner01", 412, 87.25f, -1);
    ASSERT_TRUE(first.ok) << first.error;
    EXPECT_GT(first.id, 0);
    auto lower = upload("runner01", 300, 90.5f, first.id);
    ASSERT_TRUE(lower.ok) << lower.error;
    EXPECT_EQ(lower.id, first.id);
    auto other = upload("walker02", 500, 10.0f, -1);
    ASSERT_TRUE(other.ok);
    EXPECT_NE(other.id, first.id);

    auto table = fetch();
    ASSERT_EQ(table.status, FetchStatus::Table);
    ASSERT_EQ(table.rows.size(), 2u);
    EXPECT_EQ(table.rows[0].Name, "walker02");
    EXPECT_EQ(table.rows[1].Name, "runner01");
    EXPECT_EQ(table.rows[1].highScore, 412);
    // 90.5 has an exact binary form, so comparing for equality is sound here.
    EXPECT_EQ(table.rows[1].scoreMoyen, 90.5);
    EXPECT_EQ(table.rows[1].OperatingSystem, "invalid platform");
}

TEST_F(ServerEndToEnd, TableHoldsTheTopRowsUpToItsSize) {
    ServerSettings s;
    s.tableSize = 3;
    startServer(s);
    // Sent out of order, so that the result depends on sorting and not on arrival: 60, 50 and 40
    // stay, 30 and 10 fall out.
    const int32_t bests[] = {30, 50, 10, 60, 40};
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(upload("player" + std::to_string(i), bests[i], 1.5f, -1).ok);
    auto table = fetch();
    ASSERT_EQ(table.status, FetchStatus::Table);
    ASSERT_EQ(table.rows.size(), 3u);
    EXPECT_EQ(table.rows[0].highScore, 60);
    EXPECT_EQ(table.rows[1].highScore, 50);
    EXPECT_EQ(table.rows[2].highScore, 40);
}

TEST_F(ServerEndToEnd, TheTableReplyStopsAddingRowsBeforeTheClientsSizeCap) {
    // By default the server stops exactly where the game's client would refuse the reply.
    EXPECT_EQ(ServerSettings{}.maxTableBytes, protocol::ClientSettings{}.maxTableBytes);
    ServerSettings s;
    s.maxTableBytes = 100; // a bit over three rows of these
    startServer(s);
    // The bests are 10 to 50 in rising order, so each upload becomes the new first row. The fourth
    // is the first that does not fit, hence "3 of 4" in the log line, and after the fifth the rows
    // left are 50, 40 and 30.
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(upload("player" + std::to_string(i), 10 * (i + 1), 1.5f, -1).ok);
    const std::string text = tableText();
    EXPECT_LE(text.size(), s.maxTableBytes);
    // Gives the client the same cap of 100 bytes, so the fetch also shows that it accepts a reply
    // cut by the server at that limit.
    settings.maxTableBytes = s.maxTableBytes;
    auto table = fetch();
    ASSERT_EQ(table.status, FetchStatus::Table);
    ASSERT_EQ(table.rows.size(), 3u); // the top rows, whole
    EXPECT_EQ(table.rows[0].highScore, 50);
    EXPECT_EQ(table.rows[2].highScore, 30);
    EXPECT_TRUE(capture.contains("the table reply holds only 3 of 4 rows")); // once, when first cut
}

TEST_F(ServerEndToEnd, BadInputClosesTheConnectionChangesNothingAndTheServerGoesOn) {
    ServerSettings s;
    // Short, because the silent and the partial cases end only through this time-out.
    s.readTimeoutMs = 200;
    s.warningIntervalMs = 0; // every refusal's own line
    startServer(s);
    auto mine = upload("runner01", 412, 87.25f, -1);
    ASSERT_TRUE(mine.ok);
    const std::string before = tableText();
    const std::string id = std::to_string(mine.id);
    // Differs from the real id and stays positive: 1 gives 2, and 7 gives 6. With a single row
    // stored, no row has it.
    const std::string wrongId = std::to_string(mine.id == 1 ? 2 : mine.id - 1);
    struct Case {
        const char* what;
        std::string bytes;
    };
    // An upload reads z, pseudo, best, average, platform and id, with a dash after each; "null" as
    // the id means a first upload. In the negative score the second dash is the minus sign. Cases
    // about the score carry the valid id, so that the id is not what gets them refused.
    const Case cases[] = {
        {"garbage", "hello"},
        {"malformed upload", "z+runner01-1-1-IOS-null-"},
        {"oversized upload", "z-" + std::string(10000, 'a')},
        {"short pseudo", "z-abcd-1-1-IOS-null-"},
        {"pseudo with %", "z-run%ner1-1-1-IOS-null-"},
        {"negative score", "z-runner01--5-1-IOS-" + id + "-"},
        {"absurd score", "z-runner01-2000000000-1-IOS-" + id + "-"},
        {"unknown id", "z-runner01-999-1-IOS-" + wrongId + "-"},
        {"someone else's id", "z-mallory1-999-1-IOS-" + id + "-"},
        {"pseudo already taken", "z-runner01-999-1-IOS-null-"},
        {"silent client", ""},
        {"partial upload then silence", "z-runner01-999-"},
        {"good request then garbage", "v?"},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(closedAfter(c.bytes)) << c.what;
        // Asked over a new connection after each case, which shows both that the row is unchanged
        // and that the server still answers.
        EXPECT_EQ(tableText(), before) << c.what;
    }
    // An abrupt disconnect in the middle of a request.
    {
        auto c = connect();
        ASSERT_TRUE(c);
        c->send("z-runner01-99", 1000ms);
        c->close();
    }
    EXPECT_EQ(tableText(), before);
    EXPECT_TRUE(capture.contains("the pseudo must have 5 to 16 characters"));
    EXPECT_TRUE(capture.contains("time-out"));
    EXPECT_EQ(fetch().status, FetchStatus::Table);
    // Counts stored uploads, so the one that set up the test is all there may be.
    EXPECT_EQ(server_->counters().uploads.load(), 1u);
}

TEST_F(ServerEndToEnd, RequestsOnOneConnectionAreAnsweredInOrderHoweverTheyArrive) {
    ServerSettings s;
    s.versionText = "2.0";
    startServer(s);
    // Pipelined in one send, and then an upload split across sends.
    auto c = connect();
    ASSERT_TRUE(c);
    c->send("vs", 1000ms);
    std::string bytes;
    // The two replies come back to back without a separator: 3 bytes of version, 6 of "%null%" and
    // 5 of "%end%", 14 in all.
    while (bytes.size() < std::string("2.0%null%%end%").size())
        ASSERT_TRUE(protocol::receiveFromServer(*c, bytes, kReplyWait).ok());
    EXPECT_EQ(bytes, "2.0%null%%end%");
    bytes.clear();
    // Together the parts read "z-runner01-412-87,25-Android-null-", with a decimal comma in the
    // average. The pauses make it likely that they arrive apart, and the request is complete only
    // with the last dash.
    for (std::string_view part : {"z-run", "ner01-4", "12-87,25-Andr", "oid-null", "-"}) {
        c->send(part, 1000ms);
        std::this_thread::sleep_for(5ms);
    }
    ASSERT_TRUE(protocol::receiveFromServer(*c, bytes, kReplyWait).ok());
    EXPECT_GT(protocol::readInteger(bytes).value_or(0), 0);
}

TEST_F(ServerEndToEnd, ConnectionsBeyondTheLimitAreClosed) {
    ServerSettings s;
    s.maxConnections = 2;
    // Long enough that the two idle connections still hold their places when the third one comes.
    s.readTimeoutMs = 5000;
    startServer(s);
    auto a = connect(), b = connect();
    ASSERT_TRUE(a && b);
    // Wait until both are being served, then a third is turned away at once.
    ASSERT_TRUE(eventually([&] { return server_->counters().open.load() == 2; }));
    EXPECT_TRUE(closedAfter(""));
    // A silent client that had been let in would be closed as well, by the read time-out; this
    // counter shows that the third was refused.
    EXPECT_GE(server_->counters().refused.load(), 1u);
    a->close();
    b->close();
    // The server learns of the closes a little later; a fetch sent before that could be turned
    // away.
    ASSERT_TRUE(eventually([&] { return server_->counters().open.load() == 0; }));
    EXPECT_EQ(fetch().status, FetchStatus::EmptyTable);
}

TEST_F(ServerEndToEnd, OneAddressHoldingAllItMayLeavesRoomForEveryOtherAddress) {
    ServerSettings s;
    s.maxConnections = 40; // and the default limit per address, well below it
    startServer(s);
    std::vector<int> held;
    for (int i = 0; i < s.maxConnections; ++i) {
        held.push_back(testing::connectFrom("127.0.0.2", port));
        ASSERT_GE(held.back(), 0);
    }
    const auto& c = server_->counters();
    // Once open and refused add up to 40, the server has decided on all the connections and the
    // open count can be compared. The cast keeps the sum signed.
    ASSERT_TRUE(eventually(
        [&] { return c.open.load() + static_cast<int64_t>(c.refused.load()) >= s.maxConnections; }));
    EXPECT_EQ(c.open.load(), s.maxConnectionsPerAddress);
    EXPECT_TRUE(capture.contains("127.0.0.2 closed: too many connections from this address"));
    EXPECT_EQ(fetch().status, FetchStatus::EmptyTable); // from 127.0.0.1
    EXPECT_TRUE(upload("runner01", 412, 87.25f, -1).ok);
    for (int fd : held)
        ::close(fd);
}

TEST_F(ServerEndToEnd, AClientRefusedOverAndOverCostsTheLogOneLinePerIntervalAndACount) {
    ServerSettings s;
    s.warningIntervalMs = 300;
    startServer(s);
    constexpr int kRefusals = 100;
    for (int i = 0; i < kRefusals; ++i)
        ASSERT_TRUE(closedAfter("x"));
    stopServer(); // tells what was still being counted
    const auto lines = capture.matching("127.0.0.1 closed: unknown request");
    // Each refusal is either written as a line of its own or counted in a later "more warnings
    // dropped" line, so the two must add up to 100: two lines written would leave 98 to be told as
    // dropped.
    EXPECT_GE(lines.size(), 1u);
    EXPECT_LE(lines.size(), 4u); // one per interval that the refusals spanned
    size_t told = lines.size();
    // The colon right after the address picks the lines with the dropped counts and leaves out the
    // "closed:" ones. The number follows the 11 characters of the prefix, and atoi stops at the
    // space after it.
    for (const std::string& l : capture.matching("127.0.0.1: ")) {
        EXPECT_NE(l.find(" more warnings dropped within 0.3 s"), std::string::npos) << l;
        told += static_cast<size_t>(std::atoi(l.c_str() + std::string("127.0.0.1: ").size()));
    }
    EXPECT_EQ(told, static_cast<size_t>(kRefusals));
}

TEST_F(ServerEndToEnd, UploadsBeyondTheRatePerAddressAreRefused) {
    ServerSettings s;
    s.uploadRate = 2;
    startServer(s);
    auto first = upload("runner01", 1, 1.0f, -1);
    ASSERT_TRUE(first.ok);
    EXPECT_TRUE(upload("runner01", 2, 1.0f, first.id).ok);
    // Pseudo and id are right and the score is higher, so the rate is the one reason left to
    // refuse it. The row keeping 2 shows that nothing was stored.
    EXPECT_FALSE(upload("runner01", 3, 1.0f, first.id).ok);
    EXPECT_EQ(server_->counters().rateLimited.load(), 1u);
    auto table = fetch();
    ASSERT_EQ(table.status, FetchStatus::Table);
    EXPECT_EQ(table.rows[0].highScore, 2);
}

TEST_F(ServerEndToEnd, ManyClientsAtOnceOnSeveralEventLoops) {
    ServerSettings s;
    // All 96 uploads come from one address and would run into the limit otherwise.
    s.uploadRate = 100000;
    s.ioThreads = 3;
    s.maxConnectionsPerAddress = 256; // they stand for players at many addresses
    startServer(s);
    constexpr int clients = 48;
    std::atomic<int> good{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < clients; ++i) {
        threads.emplace_back([&, i] {
            auto first = upload("player" + std::to_string(100 + i), 10 + i, 2.5f, -1);
            // A client that fails at any step leaves without raising good, so the count below
            // falls short of 48.
            if (!first.ok)
                return;
            // The lower score of 5 must leave the best at 10 + i, which makes the top row at the
            // end 10 + 47 = 57.
            auto second = upload("player" + std::to_string(100 + i), 5, 3.0f, first.id);
            auto table = fetch();
            if (second.ok && second.id == first.id && table.status == FetchStatus::Table)
                ++good;
        });
    }
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(good.load(), clients);
    auto table = fetch();
    ASSERT_EQ(table.rows.size(), static_cast<size_t>(clients));
    EXPECT_EQ(table.rows.front().highScore, 10 + clients - 1);
}

TEST_F(ServerEndToEnd, AGracefulStopAnswersTheUploadWaitingForItsCommitAndTakesNoNewConnection) {
    ServerSettings s;
    s.ioThreads = 2; // the idle connection and the upload on different loops
    startServer(s, true);
    auto idle = connect(); // between requests: closed at the stop
    ASSERT_TRUE(idle);
    protocol::UploadOutcome outcome;
    std::thread client([&] { outcome = upload("runner01", 412, 87.25f, -1); });
    // Makes sure that the upload has reached its commit before the stop; otherwise the stop could
    // come before the server had even read it.
    ASSERT_TRUE(gate->waitEntered(1));
    server_->stop();
    // At most one open connection means that the idle one is gone while the upload is still held
    // at the gate.
    ASSERT_TRUE(eventually(
        [&] { return server_->counters().open.load() <= 1 && capture.contains("no longer accepting"); }));
    EXPECT_FALSE(network.connect(NetAddress::loopbackV4(), port, 500ms).connection); // not accepting
    gate->open();
    // The client thread writes outcome, so it may be read only after this join.
    client.join();
    ASSERT_TRUE(outcome.ok) << outcome.error;
    EXPECT_GT(outcome.id, 0);
    waitForRun(); // run() returned by itself
    EXPECT_EQ(server_->counters().open.load(), 0);
    EXPECT_TRUE(capture.contains("every connection is finished"));
}

TEST_F(ServerEndToEnd, TheMetricsEndpointServesPrometheusText) {
    ServerSettings s;
    s.metricsBind = "127.0.0.1";
    startServer(s);
    ASSERT_NE(server_->metricsPort(), 0);
    auto mine = upload("runner01", 412, 87.25f, -1);
    ASSERT_TRUE(mine.ok);
    ASSERT_TRUE(upload("runner01", 500, 87.25f, mine.id).ok);
    EXPECT_FALSE(upload("runner01", 1, 1.0f, -1).ok); // the pseudo is taken
    EXPECT_EQ(fetch().status, FetchStatus::Table);

    // A request's time is observed once its reply is written, which the client may see first: the
    // figures are read once the last upload's time is in.
    std::string reply;
    ASSERT_TRUE(eventually([&] {
        reply = http("GET /metrics HTTP/1.1\r\nHost: x\r\n\r\n");
        return reply.find("\ntessaro_request_seconds_count{kind=\"upload\"} 2\n") != std::string::npos;
    })) << reply;
    EXPECT_EQ(reply.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << reply;
    EXPECT_NE(reply.find("Content-Type: text/plain; version=0.0.4"), std::string::npos);
    // The newline in front ties a name to the start of its line, and the one at the end keeps a
    // value of 2 from matching 20. Uploads are sent one after another, each waiting for its reply,
    // so three commits of one upload each are expected; the refused one takes part in a commit too
    // but is not in the timed count of 2.
    for (const char* line :
         {"\ntessaro_uploads_total 2\n", "\ntessaro_refusals_total{reason=\"pseudo_taken\"} 1\n",
          "\ntessaro_requests_total{kind=\"table\"} 1\n", "\ntessaro_requests_total{kind=\"upload\"} 3\n",
          "\ntessaro_connections_refused_total 0\n", "\ntessaro_batch_size_count 3\n",
          "\ntessaro_batch_size_bucket{le=\"1\"} 3\n", "\ntessaro_commit_seconds_bucket{le=\"+Inf\"} 3\n",
          "\ntessaro_request_seconds_count{kind=\"upload\"} 2\n",
          "\n# TYPE tessaro_table_rebuilds_total counter\n"})
        EXPECT_NE(reply.find(line), std::string::npos) << line;
    // The body starts after the 4 characters of the blank line, and Content-Length must match what
    // follows to the byte.
    const size_t body = reply.find("\r\n\r\n") + 4;
    EXPECT_NE(reply.find("Content-Length: " + std::to_string(reply.size() - body) + "\r\n"),
              std::string::npos);

    EXPECT_EQ(http("GET /other HTTP/1.1\r\n\r\n").rfind("HTTP/1.1 404", 0), 0u);
    EXPECT_EQ(http("POST /metrics HTTP/1.1\r\n\r\n").rfind("HTTP/1.1 405", 0), 0u);
    // 9000 bytes without the end of a header go past the size limit for a request.
    EXPECT_EQ(http(std::string(9000, 'x')).rfind("HTTP/1.1 431", 0), 0u);
}

TEST_F(ServerEndToEnd, TheMetricsEndpointStaysAnswerableWhileIdleAndSlowClientsTakeEverySlot) {
    ServerSettings s;
    s.metricsBind = "127.0.0.1";
    s.metricsReadTimeoutMs = 600'000; // only making room frees a slot here
    startServer(s);
    auto open = [&] {
        return std::move(
            network.connect(NetAddress::loopbackV4(), server_->metricsPort(), kReplyWait).connection);
    };
    // Eight silent connections: a scrape still gets its answer.
    std::vector<std::unique_ptr<Connection>> silent;
    for (int i = 0; i < 8; ++i)
        silent.push_back(open());
    EXPECT_EQ(http("GET /metrics HTTP/1.1\r\n\r\n").rfind("HTTP/1.1 200 OK\r\n", 0), 0u);
    EXPECT_EQ(server_->counters().scrapesDropped.load(), 1u); // the oldest silent one made room
    // Closes the first group, so that the clients below compete for the slots among themselves.
    silent.clear();

    // Eight slots held by clients that reopen as soon as they are closed, half of them silent, half
    // sending their request a byte at a time.
    std::atomic<bool> stop{false}, holding{false};
    std::thread holder([&] {
        std::vector<std::unique_ptr<Connection>> held(8);
        const std::string header = "GET /metrics HTTP/1.1\r\nX: ";
        std::vector<size_t> sent(8, 0);
        char byte;
        while (!stop.load()) {
            for (size_t i = 0; i < held.size(); ++i) {
                // A receive with no waiting serves as a poll: Closed means the server dropped this
                // client and it must reopen, while a time-out means it still holds its slot.
                if (!held[i] ||
                    held[i]->receive(&byte, 1, std::chrono::milliseconds(0)).status == NetStatus::Closed) {
                    held[i] = open();
                    sent[i] = 0;
                    continue;
                }
                if (i % 2) {
                    // After the header's text come endless 'a's in the value of X, so the request
                    // never gets its closing blank line.
                    const char next = sent[i] < header.size() ? header[sent[i]] : 'a';
                    if (!held[i]->send(std::string_view(&next, 1), 1000ms).ok())
                        held[i].reset();
                    ++sent[i];
                }
            }
            // Set after a full pass over the eight clients, so the scrapes below start once all
            // have tried to connect.
            holding.store(true);
            std::this_thread::sleep_for(5ms);
        }
    });
    ASSERT_TRUE(eventually([&] { return holding.load(); }));
    for (int i = 0; i < 10; ++i) {
        const std::string reply = http("GET /metrics HTTP/1.1\r\n\r\n");
        EXPECT_EQ(reply.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << i << ": " << reply.substr(0, 200);
    }
    stop.store(true);
    holder.join();
    // One was dropped in the first part, so 2 shows that room was made at least once more against
    // the reopening clients.
    EXPECT_GE(server_->counters().scrapesDropped.load(), 2u);
    EXPECT_NE(http("GET /metrics HTTP/1.1\r\n\r\n").find("\ntessaro_metrics_scrapes_dropped_total "),
              std::string::npos);
}

TEST_F(ServerEndToEnd, AMetricsClientThatDoesNotSendItsRequestInTimeIsClosedUnanswered) {
    ServerSettings s;
    s.metricsBind = "127.0.0.1";
    s.metricsReadTimeoutMs = 200;
    startServer(s);
    for (bool trickles : {false, true}) {
        SCOPED_TRACE(trickles ? "slow" : "silent");
        ConnectResult c = network.connect(NetAddress::loopbackV4(), server_->metricsPort(), kReplyWait);
        ASSERT_TRUE(c.connection) << c.error;
        // A header that never ends, one byte at a time, far below the size limit: only the deadline ends it.
        std::string got;
        char buffer[256];
        for (;;) {
            if (trickles && !c.connection->send("a", 1000ms).ok())
                break;
            // The 20 ms wait paces the trickling client, about ten bytes within the 200 ms
            // allowed. A time-out goes round the loop again, so it takes a close or a failure to
            // end it; a deadline renewed by each byte would never close this client.
            NetResult r = c.connection->receive(buffer, sizeof(buffer), trickles ? 20ms : kReplyWait);
            if (r.ok())
                got.append(buffer, r.bytes);
            else if (r.status != NetStatus::TimedOut)
                break;
        }
        EXPECT_EQ(got, "");
    }
}

TEST_F(ServerEndToEnd, ASummaryLineSumsUpTheTrafficAtEachInterval) {
    ServerSettings s;
    s.summaryIntervalMs = 50;
    startServer(s);
    ASSERT_TRUE(upload("runner01", 412, 87.25f, -1).ok);
    EXPECT_EQ(fetch().status, FetchStatus::Table);
    // Each line tells what happened since the one before, so the traffic may be spread over several
    // lines (an interval may end between the upload and the fetch): their figures add up to it.
    std::array<int, 6> sum{};
    ASSERT_TRUE(eventually([&] {
        // Each try reads all the captured lines again from the first, so the sums must start from
        // zero or earlier lines would count twice.
        sum = {};
        for (const std::string& l : capture.matching("last minute: ")) {
            std::array<int, 6> f{};
            EXPECT_EQ(std::sscanf(l.c_str(),
                                  "last minute: %d uploads stored, %d requests refused, %d tables, "
                                  "%d versions; connections: %d accepted, %d turned away",
                                  &f[0], &f[1], &f[2], &f[3], &f[4], &f[5]),
                      6)
                << l;
            for (size_t i = 0; i < f.size(); ++i)
                sum[i] += f[i];
        }
        // One upload, no refusal, one table and one version, since a fetch asks for both, then two
        // connections, one for the upload and one for the fetch, and none turned away.
        return sum == std::array<int, 6>{1, 0, 1, 1, 2, 0};
    })) << sum[0]
        << " " << sum[1] << " " << sum[2] << " " << sum[3] << " " << sum[4] << " " << sum[5];
    // The single commit held a single upload, an average of 1.0, and must be told in one interval
    // and not repeated in later ones.
    EXPECT_EQ(capture.matching(" commits of 1.0 uploads in ").size(), 1u);
}

} // namespace
} // namespace tessaro::server
