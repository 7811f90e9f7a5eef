// The client's workers against a scripted server that can hold its replies: reloads in the middle of an
// exchange, uploads without an id, the id reset, time-outs, a slow server.
#include <filesystem>

#include "tests/leaderboard/client_fixture.hpp"

namespace tessaro::testing {
namespace {

class ClientThreads : public ClientFixture {};

TEST_F(ClientThreads, AReloadDuringAHeldExchangeNeitherWaitsNorTakesTheOldResults) {
    net.table = "old7-500-1-IOS-%end%";
    givePlayer("me", 12, 5);
    net.hold();
    load(&net);
    rt->frame();
    ASSERT_TRUE(net.waitHeld(1)); // the first fetch waits for its version reply
    client().ConnectAndSendHighScore();
    ASSERT_TRUE(net.waitHeld(2));
    // Two reloads while both workers are held: the frame loop goes on, and the new clients' fetches wait
    // for the one in flight.
    reload();
    rt->runFrames(5);
    reload();
    rt->runFrames(5);
    EXPECT_EQ(workers.running(), 2);
    // The new client holds nothing of the old one's; once the server answers, every client gets its own
    // table and the old ones' results are dropped with them.
    EXPECT_TRUE(client().week.empty());
    EXPECT_FALSE(client().online());
    net.table = "new7-600-1-IOS-%end%";
    net.release();
    ASSERT_TRUE(settle());
    ASSERT_EQ(client().week.size(), 1u);
    EXPECT_EQ(client().week[0].Name, "new7");
    EXPECT_EQ(client().playerId(), 5);
}

TEST_F(ClientThreads, ARefreshWaitsForTheFetchInFlightSoTheNewestTableComesLast) {
    givePlayer("me", 12, 5);
    net.tableFor[0] = "old7-500-1-IOS-%end%"; // the first fetch ...
    net.table = "new7-600-1-IOS-me-10-1-IOS-%end%";
    net.holdConnection(0);
    load(&net);
    rt->frame();
    ASSERT_TRUE(net.waitHeld(1)); // ... waits for its version reply
    // An upload's id asks for a refresh, which waits for the first fetch.
    client().ConnectAndSendHighScore();
    ASSERT_TRUE(
        runUntil([&] { return capture->has("a table fetch is still under way: this one follows it"); }));
    rt->runFrames(5);
    EXPECT_TRUE(client().week.empty());
    net.releaseConnection(0);
    ASSERT_TRUE(settle());
    ASSERT_EQ(client().week.size(), 2u);
    EXPECT_EQ(client().week[0].Name, "new7");
    EXPECT_EQ(client().rankText(), "#2");
    EXPECT_EQ(net.connects(), 3); // fetch, upload, refresh
}

TEST_F(ClientThreads, AnUploadWithoutAnIdStartsNoOtherUntilItsIdIsBack) {
    givePlayer("me", 12, -1);
    net.id = "77";
    load(&net);
    ASSERT_TRUE(settle());
    net.hold();
    client().ConnectAndSendHighScore(); // the game over ...
    client().TryConnect();              // ... and the leaderboard entry, while the first is in flight
    client().ConnectAndSendHighScore();
    ASSERT_TRUE(net.waitHeld(1));
    net.release();
    ASSERT_TRUE(settle());
    EXPECT_EQ(net.uploads(), 1);
    EXPECT_EQ(prefs.getInt(keys::id), 77);
    // From now on the id goes with every upload.
    client().ConnectAndSendHighScore();
    ASSERT_TRUE(settle());
    auto requests = net.requests();
    ASSERT_EQ(net.uploads(), 2);
    std::vector<std::string> uploads;
    for (auto& r : requests)
        if (r[0] == 'z')
            uploads.push_back(r);
    EXPECT_EQ(uploads[0], "z-me-0-0-invalid platform-null-");
    EXPECT_EQ(uploads[1], "z-me-0-0-invalid platform-77-");
    EXPECT_EQ(capture->count("Son nouvelle id est : 77"), 1u);
}

TEST_F(ClientThreads, AnIdThatArrivesAfterAReloadGoesToTheNextClientOfThatPseudo) {
    givePlayer("me", 12, -1);
    net.id = "88";
    load(&net);
    ASSERT_TRUE(settle());
    net.hold();
    client().ConnectAndSendHighScore();
    ASSERT_TRUE(net.waitHeld(1));
    reload();
    rt->runFrames(3);
    // The new client has no id yet and must not ask for a second one.
    client().ConnectAndSendHighScore();
    net.release();
    ASSERT_TRUE(settle());
    EXPECT_EQ(client().playerId(), 88);
    EXPECT_EQ(prefs.getInt(keys::id), 88);
    EXPECT_EQ(net.uploads(), 1);
}

TEST_F(ClientThreads, ResetIdClearsTheIdAndThePseudoSoNoUploadGoesUnderIt) {
    givePlayer("me", 12, 17);
    load(&net);
    ASSERT_TRUE(settle());
    client().resetId();
    EXPECT_EQ(prefs.getInt(keys::id), -1);
    EXPECT_EQ(client().playerId(), -1);
    EXPECT_EQ(client().pseudo(), "");
    EXPECT_FALSE(prefs.hasKey(keys::Name));
    // The server still holds "me" for id 17: no upload without an id goes out under it.
    client().ConnectAndSendHighScore();
    ASSERT_TRUE(settle());
    EXPECT_EQ(net.uploads(), 0);
    // The next scene asks for a pseudo; the new one gets its own id.
    reload();
    rt->frame();
    EXPECT_TRUE(object(names::object::Pseudo).activeSelf());
    client().newPseudo->setText("fresh01");
    client().CreatePseudo();
    net.id = "18";
    client().ConnectAndSendHighScore();
    ASSERT_TRUE(settle());
    auto requests = net.requests();
    EXPECT_EQ(std::count(requests.begin(), requests.end(), "z-fresh01-0-0-invalid platform-null-"), 1);
    EXPECT_EQ(prefs.getInt(keys::id), 18);
}

TEST_F(ClientThreads, AnUploadWithoutAnIdThatGetsNoIdBackRefusesThePseudoANetworkFailureDoesNot) {
    // refused: the server took the request and closed, or answered no id, and did so again to the same
    // upload sent at once after (a server that stored it and went down would give the id then).
    // Otherwise the pseudo stays.
    struct Case {
        const char* what;
        std::function<void(ScriptedNetwork&)> server;
        bool refused;
        int sent; // uploads that reach the server, with the next game over's
    } cases[] = {
        {"closed without a byte", [](ScriptedNetwork& n) { n.id = ""; }, true, 2},
        {"no id", [](ScriptedNetwork& n) { n.id = "oops"; }, true, 2},
        {"connect refused", [](ScriptedNetwork& n) { n.refuse = true; }, false, 1},
        {"silent", [](ScriptedNetwork& n) { n.hold(); }, false, 2},
    };
    tweak = [](ConnexionServer& c) {
        c.limits.receiveTimeout = 50ms;
        c.limits.exchangeTimeout = 200ms;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        net.release();
        net.refuse = false;
        net.id = "17";
        givePlayer("taken1", 12, -1);
        load(&net);
        ASSERT_TRUE(settle());
        const int before = net.uploads();
        c.server(net);
        client().ConnectAndSendHighScore(); // a game over
        ASSERT_TRUE(settle());
        net.release();
        EXPECT_EQ(client().pseudo(), c.refused ? "" : "taken1");
        EXPECT_EQ(prefs.hasKey(keys::Name), !c.refused);
        EXPECT_EQ(object(names::object::Pseudo).activeSelf(), c.refused);
        EXPECT_EQ(object(names::object::MustHave).activeSelf(), c.refused);
        EXPECT_EQ(object("Basique").activeSelf(), !c.refused);
        EXPECT_EQ(prefs.getInt(keys::id), -1);
        // Refused: the next game over sends nothing until a new pseudo is chosen.
        net.refuse = false;
        net.id = "17";
        client().ConnectAndSendHighScore();
        ASSERT_TRUE(settle());
        EXPECT_EQ(net.uploads() - before, c.sent);
    }
}

TEST_F(ClientThreads, AFirstUploadWhoseReplyWasLostIsSentAgainAsItWasAndItsIdTaken) {
    // The server stored the first upload and went down before answering it (connection 1, after the
    // first fetch). The same upload again gets the id; a server still down for it leaves the pseudo, and
    // the next game over sends the same values again, then the newer best under the id.
    struct Case {
        const char* what;
        std::set<int> downFor; // connections refused: the server is still down
        std::vector<std::string> uploads;
    } cases[] = {
        {"at once", {}, {"z-lost01-40-2-invalid platform-null-", "z-lost01-40-2-invalid platform-null-"}},
        {"at the next game over",
         {2},
         {"z-lost01-40-2-invalid platform-null-", "z-lost01-40-2-invalid platform-null-",
          "z-lost01-55-2-invalid platform-17-"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        net.clear();
        net.idFor[1] = ""; // closed without a byte
        net.refuseConnections = c.downFor;
        givePlayer("lost01", 12, -1);
        prefs.setInt(keys::HighScore, 40);
        prefs.setFloat(keys::Moyenne, 2);
        load(&net);
        ASSERT_TRUE(settle());
        client().ConnectAndSendHighScore(); // a game over
        ASSERT_TRUE(settle());
        if (!c.downFor.empty()) {
            EXPECT_EQ(prefs.getInt(keys::id), -1);
            EXPECT_EQ(client().pseudo(), "lost01");
            EXPECT_FALSE(object(names::object::MustHave).activeSelf());
            prefs.setInt(keys::HighScore, 55); // a better game meanwhile
            client().ConnectAndSendHighScore();
            ASSERT_TRUE(settle());
        }
        EXPECT_EQ(prefs.getInt(keys::id), 17);
        EXPECT_EQ(prefs.getStringCopy(keys::Name), "lost01");
        EXPECT_FALSE(object(names::object::Pseudo).activeSelf());
        std::vector<std::string> uploads;
        for (const std::string& r : net.requests())
            if (r[0] == 'z')
                uploads.push_back(r);
        EXPECT_EQ(uploads, c.uploads);
    }
}

TEST_F(ClientThreads, ASilentServerTimesTheExchangeOutAsAFailure) {
    givePlayer("me", 12, 5);
    tweak = [](ConnexionServer& c) {
        c.limits.receiveTimeout = 50ms;
        c.limits.exchangeTimeout = 200ms;
    };
    net.hold();
    load(&net);
    ASSERT_TRUE(settle());
    EXPECT_FALSE(client().online());
    EXPECT_TRUE(capture->contains("the version reply") || capture->contains("no version reply"));
    client().ConnectAndSendHighScore();
    ASSERT_TRUE(settle());
    EXPECT_TRUE(capture->has(LogLevel::Warning, "La connection n'a pas pu être établie"));
    EXPECT_EQ(prefs.getInt(keys::id), 5);
}

TEST_F(ClientThreads, ARefusedConnectionLogsTheConnectFailureAndSetsNothing) {
    givePlayer("me", 12, 5);
    net.refuse = true;
    load(&net);
    ASSERT_TRUE(settle());
    EXPECT_TRUE(capture->has("Connexion echoué !"));
    EXPECT_FALSE(client().online());
    EXPECT_FALSE(object("ButtonScoreBoard").activeSelf());
}

int processThreads() {
    auto tasks = std::filesystem::directory_iterator("/proc/self/task");
    return static_cast<int>(std::distance(std::filesystem::begin(tasks), std::filesystem::end(tasks)));
}

TEST_F(ClientThreads, ASlowServerKeepsOneFetchAndOneUploadInFlightWhateverTheGames) {
    // Every reply comes one byte per pause, so each exchange lasts until its deadline while games go by:
    // a game over uploads, the restart's new scene fetches.
    net.trickle = 20ms;
    tweak = [](ConnexionServer& c) {
        c.limits.receiveTimeout = 1000ms;
        c.limits.exchangeTimeout = 400ms;
    };
    givePlayer("me", 12, 5);
    load(&net);
    const int threadsAtStart = processThreads(); // the first fetch's included
    int peakWorkers = 0, peakThreads = 0;
    for (int game = 0; game < 200; ++game) {
        client().ConnectAndSendHighScore();
        reload();
        rt->frame();
        peakWorkers = std::max(peakWorkers, workers.running());
        peakThreads = std::max(peakThreads, processThreads());
    }
    EXPECT_EQ(peakWorkers, 2);
    // A thread per lane, and one per lane on its way out: never one per game.
    EXPECT_LE(peakThreads, threadsAtStart + 3);
    // The exit drops what waits and waits only for the exchanges in flight: one per kind at most.
    const int connectsBefore = net.connects();
    workers.stop();
    EXPECT_EQ(workers.running(), 0);
    EXPECT_LE(net.connects(), connectsBefore + 2);
}

} // namespace
} // namespace tessaro::testing
