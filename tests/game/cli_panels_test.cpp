// tessaro's options for the game's own panels, from outside: --settings through the settings screen.
#include <gtest/gtest.h>

#include "foundations/keys.hpp"
#include "platform/sqlite/sqlite_preferences.hpp"
#include "platform/util/log.hpp"
#include "tests/game/cli_fixture.hpp"

using namespace tessaro;
using namespace tessaro::test;

namespace {

// The saved progress a run left in its data folder.
std::map<std::string, PrefValue, std::less<>> savedIn(const std::filesystem::path& dir) {
    Log log;
    auto storage = openPreferencesStorage(dir, &log);
    PrefRows rows = storage ? storage->load() : PrefRows{};
    return {rows.begin(), rows.end()};
}

TEST_F(Cli, SettingsAreWrittenThroughTheScreenBeforeTheFirstGameAndTheGamesGoOn) {
    std::string rec = (dir / "run.rec").string();
    Result r = run("--headless --autopilot --games 2 --seed 2 --settings "
                   "\"sensivity=2.5,sound=0,pausefinger=1,reverse=2,showfps=1\" --record " +
                   rec + " " + data());
    ASSERT_EQ(r.status, 0) << r.err;
    // Hold-to-play is on, so the bot kept a finger down: both games ended.
    EXPECT_NE(r.out.find("\"game\":2,"), std::string::npos) << r.out;
    auto saved = savedIn(dir / "data");
    EXPECT_EQ(std::get<float>(saved.at(std::string(keys::sensivity))), 2.5f);
    EXPECT_EQ(std::get<int32_t>(saved.at(std::string(keys::Mute))), 0);
    EXPECT_EQ(std::get<int32_t>(saved.at(std::string(keys::offfingers))), 1);
    EXPECT_EQ(std::get<int32_t>(saved.at(std::string(keys::reverse))), 2);
    EXPECT_EQ(std::get<int32_t>(saved.at(std::string(keys::ShowFps))), 1);
    // They were presses: the recording carries them and replays the same games.
    Result replay = run("--headless --games 2 --input " + rec + " " + data("replay"));
    EXPECT_EQ(withoutWall(replay.out), withoutWall(r.out));

    for (const char* bad : {"sensivity=9", "sound=2", "reverse=0", "showfps=2", "volume=1", ""})
        EXPECT_EQ(run(std::string("--headless --settings \"") + bad + "\"").status, 2) << bad;
}

} // namespace

namespace {

std::string sceneLine(const std::string& out, int scene) {
    for (const std::string& l : lines(out))
        if (l.starts_with("{\"scene\":" + std::to_string(scene) + ","))
            return l;
    return {};
}

TEST_F(Cli, AFreshStoreGoesThroughTheTutorialWithItOrSkipsItAndTheGamesGoOn) {
    std::string rec = (dir / "tutorial.rec").string();
    Result full =
        run("--headless --autopilot --games 2 --seed 2 --tutorial --record " + rec + " " + data("a"));
    ASSERT_EQ(full.status, 0) << full.err;
    EXPECT_NE(full.out.find("\"game\":2,"), std::string::npos) << full.out;
    EXPECT_NE(sceneLine(full.out, 1).find("\"tutorial\":true"), std::string::npos) << full.out;
    EXPECT_NE(sceneLine(full.out, 2).find("\"tutorial\":false"), std::string::npos) << full.out;
    // The direction, the finger, NEXT and GOT IT are touches; the go-right hint wanted a swipe.
    EXPECT_NE(slurp(rec).find("touch moved"), std::string::npos);
    auto saved = savedIn(dir / "a");
    EXPECT_EQ(std::get<int32_t>(saved.at(std::string(keys::reverse))), 1);

    Result skipped = run("--headless --autopilot --games 2 --seed 2 " + data("b"));
    ASSERT_EQ(skipped.status, 0) << skipped.err;
    EXPECT_NE(skipped.out.find("\"game\":2,"), std::string::npos) << skipped.out;
    EXPECT_NE(sceneLine(skipped.out, 1).find("\"tutorial\":true"), std::string::npos) << skipped.out;
    EXPECT_NE(withoutWall(full.out), withoutWall(skipped.out)); // the skipped tutorial held nothing
}

} // namespace

namespace {

TEST_F(Cli, TheReviewPromptAfterElevenGamesIsPutOffAndTheGamesGoOn) {
    Result r = run("--headless --autopilot --games 12 --seed 3 " + data());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("\"game\":12,"), std::string::npos) << r.out;
    EXPECT_EQ(std::get<int32_t>(savedIn(dir / "data").at(std::string(keys::Review))), 1); // it showed
}

} // namespace
