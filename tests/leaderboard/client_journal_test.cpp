// The leaderboard in a run's journal: what the client took from its server's replies is noted with the
// frame that took it, and a replay with no server at all takes the same from the journal, frame for
// frame; the journal never holds the player's id.
#include "platform/headless/memory_preferences_storage.hpp"
#include "tests/leaderboard/client_fixture.hpp"

using namespace tessaro;
using namespace tessaro::testing;

namespace {

// What the player sees of the leaderboard, and what the client keeps of it.
std::string seen(ConnexionServer& c, Scene& s) {
    std::string out = c.online() ? "online" : "offline";
    for (const PlayerScore& row : c.week)
        out += " " + row.Name + ":" + std::to_string(row.highScore);
    out += " rank=" + c.rankText();
    out += c.playerId() >= 0 ? " id" : " no-id";
    for (const char* name : {"ButtonScoreBoard", names::object::Classement, names::object::Pseudo})
        out += std::string(" ") + name + "=" + (s.findAny(name)->activeSelf() ? "1" : "0");
    return out;
}

} // namespace

TEST_F(ClientFixture, AReplayTakesFromTheJournalWhatTheServerBroughtFrameForFrame) {
    net.table = "alpha7-120-35,5-Android-runner01-90-40,25-IOS-%end%";
    net.id = "987654";
    givePlayer("runner01", 12); // no id yet: the upload brings one
    prefs.flush();
    const auto startingValues = storage.saved;
    FrameJournal recorded(false);
    journal = &recorded;
    load(&net);
    recorded.follow(&rt->time());

    // The table comes, the entry opens the board, an upload brings the id and a second table.
    std::vector<std::string> frames;
    int64_t pressedAt = -1, uploadedAt = -1;
    auto frame = [&] {
        rt->frame();
        frames.push_back(seen(client(), rt->scene()));
    };
    for (int i = 0; i < 4000 && client().week.empty(); ++i) {
        frame();
        std::this_thread::sleep_for(1ms);
    }
    ASSERT_EQ(client().week.size(), 2u);
    pressedAt = rt->time().frameCount();
    client().TryConnect();
    frame();
    uploadedAt = rt->time().frameCount();
    client().ConnectAndSendHighScore();
    for (int i = 0; i < 4000 && (client().playerId() < 0 || workers.running() > 0); ++i) {
        frame();
        std::this_thread::sleep_for(1ms);
    }
    for (int i = 0; i < 5; ++i)
        frame();
    ASSERT_GE(client().playerId(), 0);
    EXPECT_EQ(frames.back(),
              "online alpha7:120 runner01:90 rank=#2 id ButtonScoreBoard=1 Classement=1 Pseudo=0");
    for (const FrameJournal::Entry& e : recorded.entries)
        EXPECT_EQ(e.text.find("987654"), std::string::npos) << e.text;

    // The replay: the same saved values, no network, no worker, the journal's notes.
    MemoryPreferencesStorage replayStorage;
    replayStorage.saved = startingValues;
    Preferences replayPrefs(&replayStorage);
    FrameJournal replayed(true);
    replayed.entries = recorded.entries;
    Runtime::Services services;
    services.prefs = &replayPrefs;
    services.journal = &replayed;
    Runtime replay(services);
    replayed.follow(&replay.time());
    replay.registerScene("Client", buildClientScene);
    ASSERT_TRUE(replay.loadScene("Client"));
    ConnexionServer& c = *client(replay.scene());
    for (size_t i = 0; i < frames.size(); ++i) {
        if (replay.time().frameCount() == pressedAt)
            c.TryConnect();
        if (replay.time().frameCount() == uploadedAt)
            c.ConnectAndSendHighScore();
        replay.frame();
        ASSERT_EQ(seen(c, replay.scene()), frames[i]) << "frame " << i + 1;
    }
}
