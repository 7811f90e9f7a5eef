// The client against the real score server on a loopback port chosen at run time.
#include <filesystem>
#include <thread>
#include <unistd.h>

#include "server/listener.hpp"
#include "server/server.hpp"
#include "tests/leaderboard/client_fixture.hpp"
#include "tests/server/gated_store.hpp"

namespace tessaro::testing {
namespace {

class ClientAgainstServer : public ClientFixture {
  protected:
    void SetUp() override {
        std::string error;
        store_ = server::ScoreStore::open(":memory:", server::randomIds(), &error);
        ASSERT_TRUE(store_) << error;
        server::ServerSettings settings;
        settings.port = 0;
        server_ = std::make_unique<server::ScoreServer>(settings, *store_, serverLog_);
        ASSERT_TRUE(server_->start(&error)) << error;
        port = server_->port();
        thread_ = std::thread([this] { server_->run(); });
    }
    void TearDown() override {
        server_->stop();
        thread_.join();
    }
    // Another player's row, straight through the protocol.
    void otherPlayer(const std::string& name, int32_t best) {
        Log quiet;
        auto outcome = protocol::uploadScore(
            posix, NetAddress::loopbackV4(), static_cast<uint16_t>(port),
            [&] {
                return protocol::UploadRequest{name, best, 1.0f, -1};
            },
            protocol::ClientSettings{}, quiet);
        ASSERT_TRUE(outcome.ok) << outcome.error;
    }

    int port = 0;

  private:
    Log serverLog_;
    std::unique_ptr<server::ScoreStore> store_;
    std::unique_ptr<server::ScoreServer> server_;
    std::thread thread_;
};

TEST_F(ClientAgainstServer, TheFirstUploadGetsAnIdLaterOnesKeepItAndTheRankAppears) {
    otherPlayer("alpha7", 900);
    givePlayer("runner01", 12, -1);
    prefs.setInt(keys::HighScore, 412);
    prefs.setFloat(keys::Moyenne, 87.25f);
    load(&posix, port);
    ASSERT_TRUE(runUntil([&] { return client().online(); }));
    EXPECT_EQ(client().week.size(), 1u);

    client().ConnectAndSendHighScore(); // a game over
    ASSERT_TRUE(runUntil([&] { return prefs.getInt(keys::id) > 0 && client().week.size() == 2; }));
    const int id = prefs.getInt(keys::id);
    EXPECT_EQ(client().playerId(), id);
    EXPECT_EQ(client().rankText(), "#2");
    EXPECT_EQ(prefs.getInt(keys::Classement), 2);
    EXPECT_EQ(client().week[1].highScore, 412);
    EXPECT_TRUE(capture->has("Son nouvelle id est : " + std::to_string(id)));

    // Next scene: a better score goes up under the same id and the refreshed table replaces the old one.
    prefs.setInt(keys::HighScore, 1000);
    reload();
    ASSERT_TRUE(runUntil([&] { return client().online(); }));
    EXPECT_EQ(client().playerId(), id);
    client().ConnectAndSendHighScore();
    ASSERT_TRUE(runUntil([&] { return client().rankText() == "#1"; }));
    ASSERT_TRUE(settle());
    EXPECT_EQ(prefs.getInt(keys::id), id);
    ASSERT_EQ(client().week.size(), 2u);
    EXPECT_EQ(client().week[0].Name, "runner01");
    EXPECT_EQ(client().week[0].highScore, 1000);
    EXPECT_EQ(capture->count("Son nouvelle id est : " + std::to_string(id)), 1u);
}

TEST_F(ClientAgainstServer, APseudoTheServerHoldsIsForgottenAndANewOneGetsAnId) {
    // Chosen before the table arrived (or held outside the top rows): the server refuses it by closing.
    otherPlayer("alpha7", 900);
    givePlayer("alpha7", 12, -1);
    load(&posix, port);
    ASSERT_TRUE(runUntil([&] { return client().online(); }));
    client().ConnectAndSendHighScore();
    ASSERT_TRUE(runUntil([&] { return object(names::object::Pseudo).activeSelf(); }));
    EXPECT_FALSE(prefs.hasKey(keys::Name));
    EXPECT_TRUE(object(names::object::MustHave).activeSelf());
    EXPECT_FALSE(object("Basique").activeSelf());
    EXPECT_TRUE(capture->has(LogLevel::Warning, "the server refused the pseudo alpha7: choose another"));
    client().newPseudo->setText("alpha8");
    client().CreatePseudo();
    client().ConnectAndSendHighScore();
    ASSERT_TRUE(runUntil([&] { return prefs.getInt(keys::id) > 0; }));
    EXPECT_EQ(prefs.getStringCopy(keys::Name), "alpha8");
    ASSERT_TRUE(settle());
}

TEST_F(ClientAgainstServer, TheLeaderboardButtonShowsOnceATableArrivedWithTenGames) {
    otherPlayer("alpha7", 900);
    for (int games : {9, 10}) {
        SCOPED_TRACE(games);
        givePlayer("alpha7", games, -1);
        load(&posix, port);
        ASSERT_TRUE(runUntil([&] { return client().online(); }));
        rt->frame();
        EXPECT_EQ(object("ButtonScoreBoard").activeSelf(), games >= 10);
        EXPECT_EQ(client().rankText(), games >= 10 ? "#1" : "1 more games");
        ASSERT_TRUE(settle());
    }
}

// A server on a SQLite file that can go down and come back on the same port, as a crashed server that
// its service manager restarts does.
class ClientAgainstAServerThatGoesDown : public ClientFixture {
  protected:
    void SetUp() override {
        file_ = std::filesystem::temp_directory_path() /
                ("tessaro-goes-down-" + std::to_string(::getpid()) + ".db");
        removeFiles();
    }
    void TearDown() override {
        stopServer();
        removeFiles();
    }
    // Its commits wait at the gate when gated.
    void startServer(bool gated) {
        std::string error;
        auto store = server::ScoreStore::open(file_.string(), server::randomIds(), &error);
        ASSERT_TRUE(store) << error;
        if (gated) {
            auto g = std::make_unique<server::testing::GatedStore>(std::move(store));
            gate = g.get();
            store = std::move(g);
        }
        store_ = std::move(store);
        server::ServerSettings settings;
        settings.ioThreads = 1; // every connection closes with the listening socket
        const int listening = server::listenOn(settings.bind, static_cast<uint16_t>(port), &error);
        ASSERT_GE(listening, 0) << error;
        server_ = std::make_unique<server::ScoreServer>(settings, *store_, serverLog_);
        ASSERT_TRUE(server_->start(&error, listening)) << error;
        port = server_->port();
        thread_ = std::thread([this] { server_->run(); });
    }
    void stopServer() {
        if (!server_)
            return;
        if (gate)
            gate->open();
        server_->stop();
        thread_.join();
        server_.reset();
        store_.reset();
        gate = nullptr;
    }
    int64_t rows() {
        auto store = server::ScoreStore::open(file_.string(), server::randomIds(), nullptr);
        return store ? store->rowCount() : -1;
    }

    int port = 0;
    server::testing::GatedStore* gate = nullptr;
    std::unique_ptr<server::ScoreServer> server_;

  private:
    void removeFiles() {
        for (const char* suffix : {"", "-wal", "-shm"})
            std::filesystem::remove(file_.string() + suffix);
    }
    std::filesystem::path file_;
    Log serverLog_;
    std::unique_ptr<server::ScoreStore> store_;
    std::thread thread_;
};

TEST_F(ClientAgainstAServerThatGoesDown, AFirstUploadStoredAsTheServerWentDownGetsItsIdOnceItIsBack) {
    startServer(true);
    givePlayer("runner01", 12, -1);
    prefs.setInt(keys::HighScore, 412);
    prefs.setFloat(keys::Moyenne, 87.25f);
    load(&posix, port);
    ASSERT_TRUE(runUntil([&] { return client().online(); }));
    client().ConnectAndSendHighScore(); // a game over
    ASSERT_TRUE(gate->waitEntered(1));
    // Down before its reply: its connection closes without an id, the one sent again finds no server,
    // and the commit lands all the same.
    server_->stopNow();
    ASSERT_TRUE(settle());
    stopServer();
    ASSERT_EQ(rows(), 1);
    EXPECT_EQ(prefs.getInt(keys::id), -1);
    EXPECT_EQ(client().pseudo(), "runner01");
    EXPECT_FALSE(object(names::object::MustHave).activeSelf());

    startServer(false);
    prefs.setInt(keys::HighScore, 500); // the next game was better
    client().ConnectAndSendHighScore();
    ASSERT_TRUE(runUntil([&] { return prefs.getInt(keys::id) > 0 && client().week.size() == 1; }));
    ASSERT_TRUE(settle());
    EXPECT_EQ(rows(), 1);
    EXPECT_EQ(client().week[0].Name, "runner01");
    EXPECT_EQ(client().week[0].highScore, 500); // the newer best, under the id that came back
    EXPECT_EQ(prefs.getStringCopy(keys::Name), "runner01");
    EXPECT_FALSE(object(names::object::MustHave).activeSelf());
}

} // namespace
} // namespace tessaro::testing
