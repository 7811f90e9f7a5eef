// The tessaro-server executable itself: kill -9 while clients upload loses no acknowledged upload, on
// both back ends; SIGTERM lets the request in flight finish and exits 0.
#include <atomic>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iostream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "leaderboard/protocol.hpp"
#include "platform/posix/posix_net.hpp"
#include "server/sqlite_store.hpp"
#include "server/store.hpp"
#include "tests/server/backends.hpp"
#include "tests/server/eventually.hpp"
#include "tests/server/loopback_source.hpp"
#include "tests/server/server_child.hpp"

namespace tessaro::server {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// The real executable on a free port.
class ServerProcess : public testing::ServerChild {
  public:
    // Hides the base class's start and fills in the path of the executable, so each test passes
    // only the server's own options. The base fields port and child, and log(), are what the tests
    // use afterwards.
    bool start(std::vector<std::string> options, std::string* error) {
        return ServerChild::start(TESSARO_SERVER_BIN, std::move(options), error);
    }
};

using Durability = testing::OnEachBackend;
using testing::Backend;
using testing::eventually;

// True once every established TCP connection to the local port has had its bytes read by the process
// holding it (the kernel's receive queue is empty), and there is at least one.
bool everyByteReadOnPort(uint16_t port) {
    // This table lists IPv4 sockets only, which is enough here because the tests connect over IPv4
    // loopback.
    std::ifstream in("/proc/net/tcp");
    std::string line;
    std::getline(in, line); // the column names
    bool any = false;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state, queues;
        fields >> slot >> local >> remote >> state >> queues;
        // Ports stand in hexadecimal after the colon, so port 8080 reads as 1F90 and has to be
        // parsed in base 16.
        const unsigned long localPort = std::stoul(local.substr(local.find(':') + 1), nullptr, 16);
        // A loopback connection has two lines, one for each end. Only the server's end has the
        // wanted port as its local one, so the client's line is skipped, as is the listening
        // socket, whose state is not 01.
        if (localPort != port || state != "01") // 01: established
            continue;
        // The field holds the send queue, a colon and the receive queue, so the part after the
        // colon counts the bytes that have arrived and not yet been read.
        if (std::stoul(queues.substr(queues.find(':') + 1), nullptr, 16) != 0)
            return false;
        any = true;
    }
    // With no matching connection the answer is false, so a caller that polls does not go on
    // before the connection exists.
    return any;
}

INSTANTIATE_TEST_SUITE_P(Backends, Durability, ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         testing::backendName);

// Eight clients upload bests 1, 2 and 3 for one new pseudo after another until the server dies.
// The test then opens the store itself and compares it with what the clients were told.
TEST_P(Durability, KillNineWhileClientsUploadLosesNoAcknowledgedUpload) {
    ServerProcess server;
    std::string error;
    ASSERT_TRUE(server.start({"--db", where, "--upload-rate", "1000000"}, &error)) << error;

    struct Acked {
        int32_t id;
        int32_t best;
    };
    std::mutex mutex;
    // The mutex guards this map while the clients run. After the joins the main thread reads it
    // without the lock.
    std::map<std::string, Acked> acked; // by pseudo: the last acknowledged upload
    std::atomic<bool> stop{false};
    std::atomic<int> count{0};
    std::vector<std::thread> clients;
    for (int c = 0; c < 8; ++c) {
        // c is captured by value because the loop changes it. The rest is captured by reference,
        // so it must outlive the threads, which the joins below ensure.
        clients.emplace_back([&, c] {
            PosixNetwork network;
            for (int k = 0; !stop.load(); ++k) {
                const std::string name = "player" + std::to_string(c) + "x" + std::to_string(k);
                // The first upload of a pseudo carries -1. The id in its answer goes with bests 2
                // and 3, so these count as the same player's.
                int32_t id = -1;
                for (int32_t best = 1; best <= 3 && !stop.load(); ++best) {
                    Log quiet;
                    auto outcome = protocol::uploadScore(
                        network, NetAddress::loopbackV4(), server.port,
                        [&] {
                            return protocol::UploadRequest{name, best, 1.0f, id};
                        },
                        protocol::ClientSettings{}, quiet);
                    // Nothing is recorded for this upload: it may have been stored without its
                    // answer getting through, and the test promises nothing about it.
                    if (!outcome.ok)
                        return; // the server is gone
                    id = outcome.id;
                    // The entry is written only after the answer came, so the map never claims
                    // more than the server acknowledged. A later best replaces the earlier one of
                    // the same pseudo.
                    std::lock_guard lock(mutex);
                    acked[name] = {id, best};
                    ++count;
                }
            }
        });
    }
    // The result is ignored on purpose: on a slow machine the kill comes with fewer uploads, and
    // the check for at least 50 below decides whether the run still means something.
    eventually([&] { return count.load() >= 300; });
    server.child.signal(SIGKILL);
    // A child ended by a signal is reported as 128 plus the signal's number, here 128 + 9 = 137.
    // Any other value would mean the server ended by itself.
    EXPECT_EQ(server.child.wait(testing::kPatience), 128 + SIGKILL);
    stop.store(true);
    // Joined before the next ASSERT, which returns from the test on failure: destroying a thread
    // that is still joinable would terminate the whole test program.
    for (auto& t : clients)
        t.join();
    ASSERT_GE(count.load(), 50);

    // Opened only after the killed process has been waited for, so what is read is what outlived
    // it and not what it still held in memory.
    auto store = ScoreStore::open(where, randomIds(), &error);
    ASSERT_TRUE(store) << error;
    std::vector<TableRow> rows;
    // The limit has to stay above the number of pseudos uploaded, since a row cut off here would
    // look like a lost upload.
    ASSERT_TRUE(store->top(10000, rows, &error)) << error;
    std::map<std::string, int32_t> bests;
    for (const TableRow& row : rows)
        bests[row.pseudo] = row.best;
    std::vector<Upload> checks;
    for (const auto& [name, a] : acked) {
        // Checked before bests[name] is used, because that operator would insert a 0 for a missing
        // pseudo and blur a lost row into a low best.
        ASSERT_TRUE(bests.count(name)) << name << " was acknowledged but is not stored";
        // The stored best may be higher than the acknowledged one: if best 2 was answered and best
        // 3 was committed just before the kill, the map says 2 and the store says 3.
        EXPECT_GE(bests[name], a.best) << name;
        checks.push_back({name, 0, 0, "check", a.id});
    }
    // Each acknowledged id still names its own pseudo's row.
    std::vector<StoreOutcome> outcomes;
    // Outcomes come back in the order of the uploads, so outcomes[i] belongs to checks[i]. An id
    // that no longer matched its pseudo would not be answered with Stored.
    store->commit(checks, outcomes);
    for (size_t i = 0; i < checks.size(); ++i)
        EXPECT_EQ(outcomes[i].result, StoreResult::Stored) << checks[i].pseudo << ": " << outcomes[i].error;
}

TEST_P(Durability, KillNineLocksNoPlayerOutOfTheFirstUploadItWasMaking) {
    // Players making their first upload when the server is killed: whether it was stored before the kill
    // or not, the same upload sent again to the restarted server gets an id, never "taken".
    int inFlight = 0, storedBeforeTheKill = 0;
    // The rounds share one database, so the round number is part of each pseudo, as in new0x3x17.
    // Without it a later round would reuse names that already have rows.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        ServerProcess server;
        std::string error;
        ASSERT_TRUE(server.start({"--db", where, "--upload-rate", "1000000"}, &error)) << error;
        std::mutex mutex;
        // Each client adds at most one request, since its thread ends at the first failure. A
        // round therefore leaves at most 8, and the three rounds 24.
        std::vector<protocol::UploadRequest> unanswered;
        std::atomic<int> count{0};
        std::vector<std::thread> clients;
        for (int c = 0; c < 8; ++c) {
            clients.emplace_back([&, c] {
                PosixNetwork network;
                // There is no stop flag: only a failed upload ends this loop, so the kill below is
                // what lets the joins return.
                for (int k = 0;; ++k) {
                    // The id is -1 every time, so each request is a first upload for a pseudo
                    // nobody has used.
                    const protocol::UploadRequest request{"new" + std::to_string(round) + "x" +
                                                              std::to_string(c) + "x" + std::to_string(k),
                                                          10 + k, 1.0f, -1};
                    Log quiet;
                    auto outcome = protocol::uploadScore(
                        network, NetAddress::loopbackV4(), server.port, [&] { return request; },
                        protocol::ClientSettings{}, quiet);
                    if (!outcome.ok) {
                        std::lock_guard lock(mutex);
                        // The request is kept whole, so that the restarted server receives exactly
                        // what the killed one did, with the same pseudo, best and id of -1.
                        unanswered.push_back(request);
                        return; // the server is gone
                    }
                    ++count;
                }
            });
        }
        eventually([&] { return count.load() >= 200; });
        server.child.signal(SIGKILL);
        EXPECT_EQ(server.child.wait(testing::kPatience), 128 + SIGKILL);
        for (auto& t : clients)
            t.join();
        // Read before the restart, because the repeated uploads would add the very names it is
        // meant to tell apart. The inner scope closes the store before the new server opens the
        // same database.
        std::set<std::string> stored;
        {
            auto store = ScoreStore::open(where, randomIds(), &error);
            ASSERT_TRUE(store) << error;
            std::vector<TableRow> rows;
            ASSERT_TRUE(store->top(100000, rows, &error)) << error;
            for (const TableRow& row : rows)
                stored.insert(row.pseudo);
        }
        ServerProcess restarted;
        ASSERT_TRUE(restarted.start({"--db", where, "--upload-rate", "1000000"}, &error)) << error;
        PosixNetwork network;
        for (const protocol::UploadRequest& request : unanswered) {
            ++inFlight;
            // Whether a row was there already only feeds the counts and the failure text. The
            // upload has to succeed in both cases.
            storedBeforeTheKill += stored.count(request.Name) ? 1 : 0;
            Log quiet;
            auto outcome = protocol::uploadScore(
                network, NetAddress::loopbackV4(), restarted.port, [&] { return request; },
                protocol::ClientSettings{}, quiet);
            EXPECT_TRUE(outcome.ok) << request.Name
                                    << (stored.count(request.Name) ? " (stored before the kill)" : "") << ": "
                                    << outcome.error;
        }
    }
    // How many uploads fall on each side of the kill depends on timing, so the numbers are printed
    // for the reader and not checked.
    std::cout << inFlight << " first uploads in flight at the kills, " << storedBeforeTheKill
              << " of them stored before it\n";
}

TEST(ServerProcessStop, SigtermLetsTheRequestInFlightFinishThenExitsZero) {
    // The process id in the name keeps test programs running at the same time out of each other's
    // database.
    const fs::path file =
        fs::temp_directory_path() / ("tessaro-sigterm-" + std::to_string(::getpid()) + ".db");
    ServerProcess server;
    std::string error;
    ASSERT_TRUE(server.start({"--db", file.string()}, &error)) << error;
    // The version is taken from the last entry of the schema list, so adding a schema step needs
    // no change here.
    EXPECT_NE(server.log().find("store: SQLite " + file.string() + ", schema at version " +
                                std::to_string(sqliteSchema().back().version)),
              std::string::npos)
        << server.log();
    PosixNetwork network;
    // A raw connection is used because the request has to stop halfway, inside the word Android,
    // which uploadScore would not do.
    ConnectResult c = network.connect(NetAddress::loopbackV4(), server.port, 2000ms);
    ASSERT_TRUE(c.connection) << c.error;
    ASSERT_TRUE(c.connection->send("z-runner01-412-87,25-And", 1000ms).ok());
    ASSERT_TRUE(
        eventually([&] { return everyByteReadOnPort(server.port); })); // the server has the first part
    // Sent only once the first half has been read. Otherwise the signal could overtake bytes still
    // in the kernel's queue, and no request would be in flight.
    server.child.signal(SIGTERM);
    ASSERT_TRUE(eventually([&] {
        return server.log().find("stopping: no longer accepting") != std::string::npos;
    })) << server.log();
    // Tried only after the log line has appeared, since a connection made earlier could still be
    // accepted.
    EXPECT_FALSE(network.connect(NetAddress::loopbackV4(), server.port, 500ms).connection);
    ASSERT_TRUE(c.connection->send("roid-null-", 1000ms).ok());
    std::string reply;
    ASSERT_TRUE(protocol::receiveFromServer(*c.connection, reply, 30s).ok());
    // An answer that is no number becomes 0 and fails like an id of 0 would.
    EXPECT_GT(protocol::readInteger(reply).value_or(0), 0) << reply;
    EXPECT_EQ(server.child.wait(testing::kPatience), 0);
    EXPECT_NE(server.log().find("[info] stopped"), std::string::npos) << server.log();
    for (const char* suffix : {"", "-wal", "-shm"})
        fs::remove(file.string() + suffix);
}

TEST(ServerProcessStop, APasswordInThePostgresUriNeverReachesTheLog) {
    TESSARO_POSTGRES_URI(uri);
    const std::string withPassword = "postgresql://tessaro:s3cret@" + uri.substr(uri.find('@') + 1);
    ServerProcess server;
    std::string error;
    ASSERT_TRUE(server.start({"--db", withPassword}, &error)) << error;
    server.child.signal(SIGTERM);
    EXPECT_EQ(server.child.wait(testing::kPatience), 0);
    // Taken after the exit, so the lines written while stopping are searched too.
    const std::string log = server.log();
    // Finding the masked form first shows that the line was written. Without it, an empty log
    // would pass the search for the password.
    EXPECT_NE(log.find("store: PostgreSQL postgresql://tessaro:***@"), std::string::npos) << log;
    EXPECT_EQ(log.find("s3cret"), std::string::npos) << log;
}

// A port already taken is told, with the address and the port, before the database is created.
TEST(ServerProcessStart, ATakenPortIsNamedAndNoDatabaseIsCreated) {
    ServerProcess first;
    std::string error;
    const fs::path firstDb =
        fs::temp_directory_path() / ("tessaro-first-" + std::to_string(::getpid()) + ".db");
    ASSERT_TRUE(first.start({"--db", firstDb.string()}, &error)) << error;
    const fs::path db = fs::temp_directory_path() / ("tessaro-taken-" + std::to_string(::getpid()) + ".db");
    const std::string out =
        (fs::temp_directory_path() / ("tessaro-taken-" + std::to_string(::getpid()))).string();
    // Runs the second server until it ends by itself, as it has to when its port is held by the
    // first one.
    int status = testing::runToEnd(
        {TESSARO_SERVER_BIN, "--port", std::to_string(first.port), "--db", db.string()}, out);
    EXPECT_EQ(status, 1);
    const std::string text = testing::readFile(out);
    EXPECT_NE(text.find("cannot bind 127.0.0.1 port " + std::to_string(first.port)), std::string::npos)
        << text;
    EXPECT_FALSE(fs::exists(db));
    fs::remove(out);
    first.child.signal(SIGTERM);
    EXPECT_EQ(first.child.wait(testing::kPatience), 0);
    for (const char* suffix : {"", "-wal", "-shm"})
        fs::remove(firstDb.string() + suffix);

    const std::string version = out + ".version";
    EXPECT_EQ(testing::runToEnd({TESSARO_SERVER_BIN, "--version"}, version), 0);
    // rfind with position 0 tests for a prefix: it can match at the very start only.
    EXPECT_EQ(testing::readFile(version).rfind("tessaro-server ", 0), 0u) << testing::readFile(version);
    fs::remove(version);
}

// Clients that ask for a big table and never read it: each connection holds the one reply text its
// loop built, not a copy of its own.
TEST(ServerProcessMemory, ClientsHoldingTheTableReplyShareOneText) {
    const fs::path file = fs::temp_directory_path() / ("tessaro-held-" + std::to_string(::getpid()) + ".db");
    for (const char* suffix : {"", "-wal", "-shm"})
        fs::remove(file.string() + suffix);
    std::string error;
    // Returns the size of the whole table reply. The check after it also makes sure the reply is
    // big enough for 100 copies to stand out, at about 29 MiB or more.
    const size_t replyBytes = testing::fillWithLongRows(file.string(), 10000, &error);
    ASSERT_GT(replyBytes, 300'000u) << error;
    ServerProcess server;
    ASSERT_TRUE(server.start({"--db", file.string(), "--table-size", "10000"}, &error)) << error;
    // Gives the server time to settle, so that memory taken while starting is not counted as the
    // clients' share.
    std::this_thread::sleep_for(200ms);
    const long before = server.residentKiB();
    constexpr int kClients = 100;
    std::vector<int> clients;
    for (int i = 0; i < kClients; ++i) {
        // Spreads the clients over eight loopback addresses, so no address holds more than 13 of
        // the 100 connections.
        const std::string source = "127.0.1." + std::to_string(1 + i % 8);
        int fd = testing::connectFrom(source.c_str(), server.port, 4096);
        ASSERT_GE(fd, 0) << i;
        // MSG_NOSIGNAL turns a connection closed by the server into a failed check. A plain send
        // could end the test program with SIGPIPE.
        ASSERT_EQ(::send(fd, "s", 1, MSG_NOSIGNAL), 1);
        clients.push_back(fd);
    }
    std::this_thread::sleep_for(500ms);
    const long grown = server.residentKiB() - before;
    // A copy each would be kClients times the reply; shared, a connection costs a few KiB beside it
    // (more under a sanitizer, whose shadow memory and allocator take their share).
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    constexpr long kOverhead = 4;
#else
    constexpr long kOverhead = 1;
#endif
    // For a reply of 400 KiB the bound is 400 + 100 * 32 = 3600 KiB, or 14400 under a sanitizer,
    // while a copy for each client would take 40000.
    EXPECT_LT(grown, kOverhead * (static_cast<long>(replyBytes / 1024) + kClients * 32)) << grown << " KiB";
    // What they are sent is the whole table.
    std::string got;
    char buffer[65536];
    // The marker is looked for in all the text received so far, since it may be split between two
    // reads.
    while (got.find("%end%") == std::string::npos) {
        ssize_t n = ::recv(clients.front(), buffer, sizeof(buffer), 0);
        ASSERT_GT(n, 0);
        got.append(buffer, static_cast<size_t>(n));
    }
    EXPECT_EQ(got.size(), replyBytes);
    EXPECT_EQ(got.rfind("tablereader19999-1069993-123456,75-Android-", 0), 0u) << got.substr(0, 80);
    for (int fd : clients)
        ::close(fd);
    server.child.signal(SIGTERM);
    EXPECT_EQ(server.child.wait(testing::kPatience), 0);
    for (const char* suffix : {"", "-wal", "-shm"})
        fs::remove(file.string() + suffix);
}

} // namespace
} // namespace tessaro::server
