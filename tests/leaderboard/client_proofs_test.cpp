// The client and the run proofs: the table with marks (and an older server's table without them), the
// proof of the best sent once the server holds that best, and a verified row's WATCH.
#include "tests/leaderboard/table_fixture.hpp"

using namespace tessaro;
using namespace tessaro::testing;

namespace {

std::vector<std::string> fetches(ScriptedNetwork& net) {
    std::vector<std::string> out;
    for (const std::string& r : net.requests())
        if (r == "v" || r == "s" || r == "t")
            out.push_back(r);
    return out;
}

} // namespace

// Against an older server (it closes on "t") the client falls back to the Parts' table at once, and
// asks for it directly for the rest of the session; a server with marks gives each row its own.
TEST_F(ClientFixture, AnOlderServerGivesThePartsTableForTheRestOfTheSession) {
    net.marks = false;
    net.table = "alpha7-120-35,5-Android-runner01-90-40,25-IOS-%end%";
    givePlayer("runner01", 12, 17);
    load(&net);
    ASSERT_TRUE(runUntil([&] { return client().week.size() == 2; }));
    EXPECT_EQ(fetches(net), (std::vector<std::string>{"v", "t", "v", "s"}));
    EXPECT_FALSE(client().week[0].verified);
    EXPECT_TRUE(capture->contains("the server has no table with marks"));
    reload();
    ASSERT_TRUE(settle());
    EXPECT_EQ(fetches(net), (std::vector<std::string>{"v", "t", "v", "s", "v", "s"}));
}

TEST_F(ClientFixture, ATableWithMarksMarksItsVerifiedRows) {
    net.markedTable = "alpha7-120-35,5-Android-1-runner01-90-40,25-IOS-0-%end%";
    givePlayer("runner01", 12, 17);
    load(&net);
    ASSERT_TRUE(runUntil([&] { return client().week.size() == 2; }));
    EXPECT_EQ(fetches(net), (std::vector<std::string>{"v", "t"}));
    EXPECT_TRUE(client().week[0].verified);
    EXPECT_FALSE(client().week[1].verified);
}

// The proof offered goes with the player's id once an upload carried its best, and only then; the
// server's answer ends it (verified, stored, refused, or an older server's silence), while a busy or
// unreachable server gets it again from a later scene, five times at most.
TEST_F(ClientFixture, TheBestsProofGoesOnceTheServerHoldsThatBestAndItsAnswerEndsIt) {
    struct Case {
        const char* reply;
        int sends; // over six scenes
        const char* logged;
    };
    const Case cases[] = {
        {"verified-42-", 1, "the proof of the best of 42 is verified: the table marks it"},
        {"stored-42-", 1, "but the table holds another best: no mark"},
        {"refused-score differs-", 1, "the server refused the proof of the best of 42: score differs"},
        {"", 1, "the server takes no proofs (an older server)"},
        {"busy-", 5, "the proof of the best of 42 is given up after 5 attempts"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        ThreadWorkers own; // a session of its own
        net.proofReply = c.reply;
        givePlayer("runner01", 12, 17);
        prefs.setInt(keys::HighScore, 42);
        capture.reset();
        rt.reset();
        Runtime::Services services;
        services.prefs = &prefs;
        services.network = &net;
        services.workers = &own;
        rt = std::make_unique<Runtime>(services);
        capture = std::make_unique<test::CaptureLog>(rt->log());
        rt->registerScene("Client", buildClientScene);
        ASSERT_TRUE(rt->loadScene("Client"));
        const int before = net.count('p');
        leaderboard::offerProof(own, "tessaro-proof 1\nscore 42\n", 42);
        for (int i = 0; i < 20; ++i)
            rt->frame();
        EXPECT_EQ(net.count('p'), before) << "not before an upload carried the best";
        for (int scene = 0; scene < 6; ++scene) {
            client().ConnectAndSendHighScore();
            for (int i = 0; i < 4000 && (own.running() > 0 || i < 20); ++i) {
                rt->frame();
                std::this_thread::sleep_for(100us);
            }
            rt->loadSceneAsync("Client");
            rt->frame();
        }
        EXPECT_EQ(net.count('p') - before, c.sends);
        EXPECT_TRUE(capture->contains(c.logged));
        const std::vector<std::string> all = net.requests();
        EXPECT_NE(std::find(all.begin(), all.end(), "p-17-25-tessaro-proof 1\nscore 42\n"), all.end());
        capture.reset();
        rt.reset();
        own.stop();
    }
}

// A verified row shows its mark and WATCH, the others neither; WATCH downloads that row's run and hands
// it to the viewer, or says why there is nothing to watch; the JSON's table tells the mark too.
TEST_F(TableFixture, AVerifiedRowShowsItsMarkAndItsWatchPlaysTheRunDownloaded) {
    struct Viewer : RunViewer {
        std::vector<std::pair<std::string, std::string>> watched;
        void watch(std::string proof, std::string whose) override { watched.emplace_back(proof, whose); }
    } shown;
    viewer = &shown;
    net.markedTable = "alpha7-120-35,5-Android-1-BIGALPHA-300-12,5-IOS-0-%end%";
    net.watchReply = "12-tessaro-proo";
    loadSample(kFivePlayers);
    open();
    newPlayerScore& verified = row("alpha7");
    newPlayerScore& other = row("BIGALPHA");
    EXPECT_TRUE(verified.verified());
    EXPECT_TRUE(verified.verifiedMark->activeSelf());
    EXPECT_TRUE(verified.buttonWatch->gameObject().activeSelf());
    EXPECT_FALSE(other.verifiedMark->activeSelf());
    EXPECT_FALSE(other.buttonWatch->gameObject().activeSelf());

    verified.buttonWatch->click();
    EXPECT_EQ(client().watchStatus->text, "Downloading alpha7's run...");
    ASSERT_TRUE(runUntil([&] { return !shown.watched.empty(); }));
    EXPECT_EQ(shown.watched[0], (std::pair<std::string, std::string>{"tessaro-proo", "alpha7"}));
    EXPECT_EQ(client().watchStatus->text, "");
    EXPECT_EQ(net.count('w'), 1);

    net.watchReply = "none-";
    row("alpha7").Watch();
    ASSERT_TRUE(settle());
    EXPECT_EQ(client().watchStatus->text, "alpha7's run cannot be watched");
    EXPECT_EQ(shown.watched.size(), 1u);
}
