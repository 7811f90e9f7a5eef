// Two server instances on one PostgreSQL database, spoken to by the game's own protocol code: what a
// load balancer in front of them must not change.
#include <atomic>
#include <cstdlib>
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <thread>

#include "leaderboard/protocol.hpp"
#include "platform/posix/posix_net.hpp"
#include "server/server.hpp"
#include "tests/server/eventually.hpp"
#include "tests/server/postgres_cluster.hpp"
#include "tests/server/proof_client.hpp"

namespace tessaro::server {
namespace {

using namespace std::chrono_literals;
using protocol::FetchStatus;

class TwoInstances : public ::testing::Test {
  protected:
    static constexpr int refreshMs = 100;
    static constexpr int loops = 3;

    void SetUp() override {
        TESSARO_POSTGRES_URI(found);
        uri_ = found;
        for (int i = 0; i < 2; ++i) {
            std::string error;
            stores_[i] = ScoreStore::open(uri_, randomIds(), &error);
            ASSERT_TRUE(stores_[i]) << error;
            ServerSettings s;
            s.port = 0;
            s.uploadRate = 100000;
            s.tableRefreshMs = refreshMs;
            s.ioThreads = loops;              // a writer and a store connection for each loop
            s.maxConnectionsPerAddress = 256; // the test's threads stand for players at many addresses
            s.verifiers = {{"", TESSARO_VERIFIER_STANDIN}};
            servers_[i] = std::make_unique<ScoreServer>(s, *stores_[i], log_);
            ASSERT_TRUE(servers_[i]->start(&error)) << error;
            threads_[i] = std::thread([this, i] { servers_[i]->run(); });
        }
    }
    void TearDown() override {
        for (int i = 0; i < 2; ++i) {
            if (!servers_[i])
                continue;
            servers_[i]->stop();
            threads_[i].join();
            servers_[i].reset();
        }
    }

    protocol::UploadOutcome upload(int instance, const std::string& name, int32_t best, int32_t id) {
        Log quiet;
        return protocol::uploadScore(
            network_, NetAddress::loopbackV4(), servers_[instance]->port(),
            [&] {
                return protocol::UploadRequest{name, best, 2.5f, id};
            },
            protocol::ClientSettings{}, quiet);
    }
    std::unique_ptr<Connection> connectTo(int instance) {
        return network_.connect(NetAddress::loopbackV4(), servers_[instance]->port(), 2000ms).connection;
    }
    std::string tableText(int instance) {
        ConnectResult c = network_.connect(NetAddress::loopbackV4(), servers_[instance]->port(), 2000ms);
        if (!c.connection)
            return {};
        c.connection->send("s", 1000ms);
        std::string bytes;
        while (bytes.find("%end%") == std::string::npos)
            if (!protocol::receiveFromServer(*c.connection, bytes, 2000ms).ok())
                break;
        return bytes;
    }
    testing::ProofClient client(int instance) { return testing::ProofClient(servers_[instance]->port()); }
    std::vector<TableRow> rows() {
        std::string error;
        auto store = ScoreStore::open(uri_, randomIds(), &error);
        std::vector<TableRow> out;
        EXPECT_TRUE(store && store->top(100, out, &error)) << error;
        return out;
    }

    // Connections the servers hold to the database.
    int storeConnections() {
        PGconn* admin = PQconnectdb(uri_.c_str());
        PGresult* r =
            PQexec(admin, "SELECT count(*) FROM pg_stat_activity WHERE application_name = 'tessaro-server'");
        const int n = PQresultStatus(r) == PGRES_TUPLES_OK ? std::atoi(PQgetvalue(r, 0, 0)) : -1;
        PQclear(r);
        PQfinish(admin);
        return n;
    }

  private:
    std::string uri_;
    Log log_;
    PosixNetwork network_;
    std::unique_ptr<ScoreStore> stores_[2];
    std::unique_ptr<ScoreServer> servers_[2];
    std::thread threads_[2];
};

TEST_F(TwoInstances, APlayerKeepsOneRowAndOneIdWhicheverInstanceItReaches) {
    auto first = upload(0, "runner01", 100, -1);
    ASSERT_TRUE(first.ok) << first.error;
    int32_t best = 100;
    for (int round = 1; round <= 6; ++round) {
        best = round % 2 ? best + 50 : best; // some higher, some lower
        auto next = upload(round % 2, "runner01", round % 2 ? best : 10, first.id);
        ASSERT_TRUE(next.ok) << round << ": " << next.error;
        EXPECT_EQ(next.id, first.id) << round;
    }
    // A first upload of the same pseudo through the other instance is refused.
    EXPECT_FALSE(upload(1, "runner01", 999, -1).ok);
    auto all = rows();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].best, best);
}

TEST_F(TwoInstances, AFirstUploadWhoseReplyWasLostThroughOneGetsItsIdThroughTheOther) {
    // Sent through the first instance, its connection gone before the reply (the player's network
    // dropped): the row is stored all the same.
    {
        auto text = protocol::composeUpload({"runner01", 412, 2.5f, -1}, protocol::ClientSettings{}.isBuiled,
                                            protocol::ClientSettings{}.platform);
        ASSERT_TRUE(text);
        auto c = connectTo(0);
        ASSERT_TRUE(c);
        ASSERT_TRUE(c->send(*text, 1000ms).ok());
        c->close();
    }
    ASSERT_TRUE(testing::eventually([&] { return rows().size() == 1; }));
    // The same upload through the other instance gets that row's id; a different one is still refused.
    EXPECT_FALSE(upload(1, "runner01", 413, -1).ok);
    auto again = upload(1, "runner01", 412, -1);
    ASSERT_TRUE(again.ok) << again.error;
    auto next = upload(0, "runner01", 500, again.id);
    ASSERT_TRUE(next.ok) << next.error;
    EXPECT_EQ(next.id, again.id);
    auto all = rows();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].best, 500);
    // Its owner has used the id: nobody gets it by sending the first upload again.
    EXPECT_FALSE(upload(1, "runner01", 412, -1).ok);
}

TEST_F(TwoInstances, TwoPlayersRacingForOnePseudoThroughBothInstancesGetOneWinner) {
    constexpr int races = 12;
    for (int race = 0; race < races; ++race) {
        const std::string name = "racer" + std::to_string(100 + race);
        std::atomic<bool> go{false};
        protocol::UploadOutcome outcomes[2];
        std::thread runners[2];
        for (int i = 0; i < 2; ++i)
            runners[i] = std::thread([&, i] {
                while (!go.load())
                    std::this_thread::yield();
                outcomes[i] = upload(i, name, 10 + i, -1);
            });
        go.store(true);
        for (auto& t : runners)
            t.join();
        EXPECT_NE(outcomes[0].ok, outcomes[1].ok) << name;
    }
    EXPECT_EQ(rows().size(), static_cast<size_t>(races));
}

// Each loop brings a writer with a connection of its own, and the writers share one queue and one
// table: whichever writer committed the upload, the fetch that follows it finds the row, whichever loop
// serves that fetch.
TEST_F(TwoInstances, EveryAcknowledgedUploadIsInItsInstancesTableAtOnceWhicheverLoopsServeIt) {
    EXPECT_EQ(storeConnections(), 2 * loops);
    constexpr int players = 24;
    std::atomic<int> found{0};
    std::vector<std::thread> threads;
    for (int p = 0; p < players; ++p)
        threads.emplace_back([&, p] {
            const std::string name = "player" + std::to_string(100 + p);
            int32_t id = -1;
            for (int best = 10 + p; best < 400; best += 150) {
                auto stored = upload(0, name, best, id);
                if (!stored.ok || (id >= 0 && stored.id != id))
                    return;
                id = stored.id;
                if (tableText(0).find(name + "-" + std::to_string(best) + "-") == std::string::npos)
                    return;
            }
            ++found;
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(found.load(), players);
}

TEST_F(TwoInstances, TheirTableRepliesAgreeWithinTheRefreshInterval) {
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(upload(0, "player" + std::to_string(i), 10 * (i + 1), -1).ok);
    // The instance that stored the rows serves them at once...
    const std::string mine = tableText(0);
    EXPECT_EQ(mine.rfind("player4-50-2,5-", 0), 0u) << mine;
    // ...and the other one after its next refresh.
    std::string theirs;
    EXPECT_TRUE(testing::eventually([&] { return (theirs = tableText(1)) == mine; })) << theirs;
    ASSERT_TRUE(upload(1, "player9", 999, -1).ok);
    std::string again;
    EXPECT_TRUE(testing::eventually([&] { return (again = tableText(0)).rfind("player9-999", 0) == 0; }))
        << again;
    EXPECT_EQ(again, tableText(1));
}

TEST_F(TwoInstances, AProofVerifiedThroughOneMarksTheRowThroughTheOtherAndAnUnprovenBestThroughItClearsIt) {
    auto first = upload(0, "runner01", 412, -1);
    ASSERT_TRUE(first.ok) << first.error;
    const std::string proof = testing::proofText("runner01", 412);
    EXPECT_EQ(client(0).prove(first.id, proof), "verified-412-");
    std::string marked;
    EXPECT_TRUE(testing::eventually([&] {
        return (marked = client(1).table()) == "runner01-412-2,5-invalid platform-1%end%";
    })) << marked;
    EXPECT_EQ(client(1).watch("runner01"), std::to_string(proof.size()) + "-" + proof);
    // The same proof for another instance's row with the other player's id is still another player's.
    auto other = upload(1, "walker02", 300, -1);
    ASSERT_TRUE(other.ok);
    EXPECT_EQ(client(1).prove(other.id, proof), "refused-pseudo mismatch-");
    ASSERT_TRUE(upload(1, "runner01", 500, first.id).ok);
    EXPECT_TRUE(testing::eventually([&] {
        return (marked = client(0).table()).rfind("runner01-500-2,5-invalid platform-0", 0) == 0;
    })) << marked;
    EXPECT_EQ(client(0).watch("runner01"), "none-");
}

} // namespace
} // namespace tessaro::server
