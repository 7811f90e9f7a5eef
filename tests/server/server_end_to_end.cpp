// The server on a loopback port picked at run time, spoken to by the game's own protocol code and by
// raw sockets sending bad input.
#include <atomic>
#include <filesystem>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>
#include <unistd.h>

#include "leaderboard/protocol.hpp"
#include "platform/posix/posix_net.hpp"
#include "server/server.hpp"

namespace tessaro::server {
namespace {

using namespace std::chrono_literals;
using protocol::FetchStatus;

// The server's thread writes lines while the test's thread searches them, so both take the lock.
// Lines are copied, because the view passed in need not outlive the call.
class LockedCapture final : public LogSink {
  public:
    void write(LogLevel, std::string_view line) override {
        std::lock_guard lock(mutex_);
        lines_.emplace_back(line);
    }
    bool contains(std::string_view part) {
        std::lock_guard lock(mutex_);
        for (const std::string& l : lines_)
            if (l.find(part) != std::string::npos)
                return true;
        return false;
    }

  private:
    std::mutex mutex_;
    std::vector<std::string> lines_;
};

// Each test calls startServer() with its own settings, which opens a fresh database and runs the
// server in a second thread; the test then speaks to it over real sockets. TearDown stops it even
// when an assertion ended the test early.
class ServerEndToEnd : public ::testing::Test {
  protected:
    void TearDown() override { stopServer(); }

    void startServer(ServerSettings settings = {}) {
        // Port 0 lets the system pick a free one, whatever the caller's settings say; the real
        // number is read back after start().
        settings.port = 0;
        // The process id and the serial keep the files of parallel programs, and of successive
        // tests in this one, apart.
        path_ = std::filesystem::temp_directory_path() /
                ("tessaro-e2e-" + std::to_string(::getpid()) + "-" + std::to_string(serial_++) + ".db");
        removeFiles();
        std::string error;
        store_ = ScoreStore::open(path_.string(), randomIds(), &error);
        ASSERT_TRUE(store_) << error;
        log_.addSink(&capture);
        server_ = std::make_unique<ScoreServer>(settings, *store_, log_);
        ASSERT_TRUE(server_->start(&error)) << error;
        port = server_->port();
        ASSERT_NE(port, 0);
        // The port is already known at this point, so the test can connect without waiting for
        // this thread.
        thread_ = std::thread([this] { server_->run(); });
    }

    void stopServer() {
        if (!server_)
            return;
        // The order matters: stop() lets run() return, the join waits for that, and only then is
        // the server destroyed, followed by the store it refers to. The database files go last,
        // once nothing has them open.
        server_->stop();
        thread_.join();
        server_.reset();
        store_.reset();
        log_.removeSink(&capture);
        removeFiles();
    }

    void removeFiles() {
        // SQLite in WAL mode keeps its journal and shared memory beside the database under these
        // suffixes.
        for (const char* suffix : {"", "-wal", "-shm"})
            std::filesystem::remove(path_.string() + suffix);
    }

    std::unique_ptr<Connection> connect() {
        ConnectResult c = network.connect(NetAddress::loopbackV4(), port, 2000ms);
        EXPECT_TRUE(c.connection) << c.error;
        return std::move(c.connection);
    }

    protocol::FetchOutcome fetch(const std::string& appliVersion = "1.0") {
        auto c = connect();
        if (!c)
            return {};
        // A copy, so that the version chosen for this fetch does not stay in the fixture's
        // settings.
        protocol::ClientSettings s = settings;
        s.AppliVersion = appliVersion;
        Log quiet;
        return protocol::version(*c, s, quiet);
    }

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
        // The server leaves the connection open after a reply, so the end marker, not a close,
        // tells that the table is complete. On a time-out the partial text is returned and the
        // caller's comparison fails.
        while (bytes.find("%end%") == std::string::npos) {
            if (!protocol::receiveFromServer(*c, bytes, 2000ms).ok())
                break;
        }
        return bytes;
    }

    // Sends the bytes, then reads until the server closes; true when it did close within the time-out.
    bool closedAfter(std::string_view bytes, std::string* reply = nullptr) {
        auto c = connect();
        if (!c)
            return false;
        // Empty bytes make a client that connects and says nothing. A failed send means that the
        // server has already closed the connection.
        if (!bytes.empty() && !c->send(bytes, 1000ms).ok())
            return true;
        std::string got;
        for (;;) {
            NetResult r = protocol::receiveFromServer(*c, got, 3000ms);
            if (r.status == NetStatus::Ok)
                continue;
            if (reply)
                *reply = got;
            // A reset shows up as Failed and counts as closed too; a time-out does not. Each
            // receive has its own 3 seconds, so replies sent before the close do not use up the
            // wait.
            return r.status == NetStatus::Closed || r.status == NetStatus::Failed;
        }
    }

    PosixNetwork network;
    protocol::ClientSettings settings;
    LockedCapture capture;
    uint16_t port = 0;
    std::unique_ptr<ScoreServer> server_;

  private:
    Log log_;
    std::unique_ptr<ScoreStore> store_;
    std::thread thread_;
    std::filesystem::path path_;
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

TEST_F(ServerEndToEnd, UploadsGetAnIdKeepItAndKeepTheHigherScore) {
    startServer();
    auto first = upload("runner01", 412, 87.25f, -1);
    ASSERT_TRUE(first.ok) << first.error;
    EXPECT_GT(first.id, 0);
    // The score is lower than 412 but the average is new: the table below must keep 412 and yet
    // show 90.5. That value is exact in a float, so comparing it with a double is sound.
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
    EXPECT_EQ(table.rows[1].scoreMoyen, 90.5);
    EXPECT_EQ(table.rows[1].OperatingSystem, "invalid platform");
}

TEST_F(ServerEndToEnd, TableHoldsTheTopRowsUpToItsSize) {
    ServerSettings s;
    s.tableSize = 3;
    startServer(s);
    // Uploaded out of order, so the expected 60, 50, 40 shows both the sorting and the dropping of
    // 30 and 10.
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
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(upload("player" + std::to_string(i), 10 * (i + 1), 1.5f, -1).ok);
    const std::string text = tableText();
    EXPECT_LE(text.size(), s.maxTableBytes);
    // The client gets the same cap as the server, so the fetch succeeds only if the shortened
    // reply is within it and still well formed.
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
    // Short, so that the silent and the half-sent requests below are closed well within the 3
    // seconds that closedAfter() waits.
    s.readTimeoutMs = 200;
    startServer(s);
    auto mine = upload("runner01", 412, 87.25f, -1);
    ASSERT_TRUE(mine.ok);
    const std::string before = tableText();
    const std::string id = std::to_string(mine.id);
    // Only one player exists, so any other id is unknown. The choice avoids 0: id 1 gives 2, id 7
    // gives 6.
    const std::string wrongId = std::to_string(mine.id == 1 ? 2 : mine.id - 1);
    struct Case {
        const char* what;
        std::string bytes;
    };
    // Several cases carry the valid id, so that only the field under test is wrong. In
    // "runner01--5" the first dash separates the fields and the second is the minus sign.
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
        // Asking for the table after every case proves two things: nothing was stored, and the
        // server still answers new connections.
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
    // Only the first, valid upload may have been counted.
    EXPECT_EQ(server_->counters().uploads.load(), 1u);
}

TEST_F(ServerEndToEnd, RequestsOnOneConnectionAreAnsweredInOrderHoweverTheyArrive) {
    ServerSettings s;
    s.versionText = "2.0";
    startServer(s);
    // Pipelined in one send, and then an upload split across sends.
    auto c = connect();
    ASSERT_TRUE(c);
    // Two requests in one send, "v" for the version and "s" for the table; the replies must come
    // back joined in that order, 3 bytes and then 11.
    c->send("vs", 1000ms);
    std::string bytes;
    while (bytes.size() < std::string("2.0%null%%end%").size())
        ASSERT_TRUE(protocol::receiveFromServer(*c, bytes, 2000ms).ok());
    EXPECT_EQ(bytes, "2.0%null%%end%");
    bytes.clear();
    // The parts join to "z-runner01-412-87,25-Android-null-", with cuts inside the name, the score
    // and the platform. The pauses make it likely that the server reads them separately.
    for (std::string_view part : {"z-run", "ner01-4", "12-87,25-Andr", "oid-null", "-"}) {
        c->send(part, 1000ms);
        std::this_thread::sleep_for(5ms);
    }
    ASSERT_TRUE(protocol::receiveFromServer(*c, bytes, 2000ms).ok());
    EXPECT_GT(protocol::readInteger(bytes).value_or(0), 0);
}

TEST_F(ServerEndToEnd, ConnectionsBeyondTheLimitAreClosed) {
    ServerSettings s;
    s.maxConnections = 2;
    // Longer than the 3 seconds closedAfter() waits, so the third connection's close can't be
    // mistaken for a read time-out, and the two idle ones stay open meanwhile.
    s.readTimeoutMs = 5000;
    startServer(s);
    auto a = connect(), b = connect();
    ASSERT_TRUE(a && b);
    // Wait until both are being served, then a third is turned away at once.
    for (int i = 0; i < 200 && server_->counters().open.load() < 2; ++i)
        std::this_thread::sleep_for(5ms);
    EXPECT_TRUE(closedAfter(""));
    EXPECT_GE(server_->counters().refused.load(), 1u);
    a->close();
    b->close();
    // The places must be free again before the fetch, or it would be refused as well.
    for (int i = 0; i < 200 && server_->counters().open.load() > 0; ++i)
        std::this_thread::sleep_for(5ms);
    EXPECT_EQ(fetch().status, FetchStatus::EmptyTable);
}

TEST_F(ServerEndToEnd, UploadsBeyondTheRatePerAddressAreRefused) {
    ServerSettings s;
    s.uploadRate = 2;
    startServer(s);
    auto first = upload("runner01", 1, 1.0f, -1);
    ASSERT_TRUE(first.ok);
    EXPECT_TRUE(upload("runner01", 2, 1.0f, first.id).ok);
    // The third upload exceeds the rate of 2, and the table must still show the second one's
    // score.
    EXPECT_FALSE(upload("runner01", 3, 1.0f, first.id).ok);
    EXPECT_EQ(server_->counters().rateLimited.load(), 1u);
    auto table = fetch();
    ASSERT_EQ(table.status, FetchStatus::Table);
    EXPECT_EQ(table.rows[0].highScore, 2);
}

TEST_F(ServerEndToEnd, ManyClientsAtOnce) {
    ServerSettings s;
    // All clients share one loopback address, so their 96 uploads count against a single limit.
    s.uploadRate = 100000;
    startServer(s);
    constexpr int clients = 48;
    std::atomic<int> good{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < clients; ++i) {
        threads.emplace_back([&, i] {
            auto first = upload("player" + std::to_string(100 + i), 10 + i, 2.5f, -1);
            if (!first.ok)
                return;
            // A score of 5 is below every first score (10 to 57), so the bests must stay as first
            // uploaded.
            auto second = upload("player" + std::to_string(100 + i), 5, 3.0f, first.id);
            auto table = fetch();
            // A client counts only when its id was kept and it got a table while the others were
            // still writing; one that fails leaves the total short of 48.
            if (second.ok && second.id == first.id && table.status == FetchStatus::Table)
                ++good;
        });
    }
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(good.load(), clients);
    auto table = fetch();
    // One row per client, which needs a default table size of at least 48. The highest score is 10
    // + 48 - 1 = 57.
    ASSERT_EQ(table.rows.size(), static_cast<size_t>(clients));
    EXPECT_EQ(table.rows.front().highScore, 10 + clients - 1);
}

} // namespace
} // namespace tessaro::server
