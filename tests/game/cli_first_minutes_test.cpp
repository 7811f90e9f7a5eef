// A new player's first minutes, headless, from an --input file of key lines only: the steering question,
// the pseudo typed, the whole tutorial, three games one after the other by PLAY AGAIN (with the daily
// reward at each scene's start, the clock moving 13 hours at each load), MENU, then every menu screen by
// Tab and back by Escape (SKINS and its viewer, ROULETTE, UPGRADES, DECOR, MISSIONS, SETTINGS), and the
// question whether to quit, cancelled. The screens the game reports in front of the keys show each step
// reached, in order.
#include <fstream>
#include <map>

#include "foundations/keys.hpp"
#include "foundations/names.hpp"
#include "platform/preferences.hpp"
#include "platform/sqlite/sqlite_preferences.hpp"
#include "tests/game/cli_fixture.hpp"

namespace {

using tessaro::test::field;
using tessaro::test::lines;
using tessaro::test::Result;
namespace object = tessaro::names::object;

struct Script {
    std::multimap<int, std::string> events; // by frame
    void tap(int frame, const char* key) {
        events.insert({frame, "key down " + std::string(key)});
        events.insert({frame + 1, "key up " + std::string(key)});
    }
    std::string text(uint64_t seed) const {
        std::string s = "seed " + std::to_string(seed) + "\nclock 2027-01-03 09:00:00\nadvance-hours 13\n";
        for (const auto& [frame, what] : events)
            s += std::to_string(frame) + " " + what + "\n";
        return s;
    }
    // Only what comes before that frame.
    Script before(int frame) const {
        Script cut;
        for (const auto& [f, what] : events)
            if (f < frame)
                cut.events.insert({f, what});
        return cut;
    }
};

// The question, the pseudo, PLAY; then every 0.4 s Return (the finger hint, NEXT, GOT IT, PLAY AGAIN, the
// daily reward; nothing during a run) and between two a steering key, q and d in turn (a hold passed).
Script playingOn(int until) {
    Script s;
    s.tap(5, "return"); // NORMAL
    s.events.insert({70, "text keysplayer"});
    s.tap(80, "return");  // OK
    s.tap(140, "return"); // PLAY
    bool left = true;
    for (int f = 260; f < until; f += 40) {
        s.tap(f, "return");
        s.tap(f + 20, (left = !left) ? "q" : "d");
    }
    return s;
}

struct Shown {
    std::string screen;
    int frame;
};

std::vector<Shown> screens(const Result& r) {
    std::vector<Shown> out;
    for (const std::string& l : lines(r.out))
        if (l.rfind("{\"screen\":", 0) == 0) {
            std::string name = field(l, "screen");
            out.push_back({name.substr(1, name.size() - 2), std::stoi(field(l, "frame"))});
        }
    return out;
}

std::vector<std::string> linesOf(const Result& r, const char* prefix) {
    std::vector<std::string> out;
    for (const std::string& l : lines(r.out))
        if (l.rfind(prefix, 0) == 0)
            out.push_back(l);
    return out;
}

struct FirstMinutes : tessaro::test::Cli {
    Result play(const Script& s, uint64_t seed, int frames, const char* sub) {
        std::filesystem::create_directories(dir);
        std::filesystem::path file = dir / (std::string(sub) + ".txt");
        std::ofstream(file) << s.text(seed);
        return run("--headless --screens --frames " + std::to_string(frames) + " --input " + file.string() +
                   " " + data(sub));
    }
};

TEST_F(FirstMinutes, AnInputFileOfKeyLinesTakesANewPlayerThroughTheGameAndEveryMenuScreen) {
    const uint64_t seed = 2;
    // Played on by Return and the steering keys, to learn when the third game ends.
    Result probe = play(playingOn(40000), seed, 40000, "probe");
    ASSERT_EQ(probe.status, 0) << probe.err;
    int overs = 0, thirdOver = -1;
    for (const Shown& s : screens(probe))
        if (s.screen == object::HUD_GameOver && ++overs == 3)
            thirdOver = s.frame;
    ASSERT_GT(thirdOver, 0) << "three games by PLAY AGAIN\n" << probe.out;

    // The same up to the third game's end, then MENU, and the menu's screens one by one by the keys.
    Script s = playingOn(thirdOver).before(thirdOver);
    int f = thirdOver + 250;
    s.tap(f, "escape");        // MENU
    s.tap(f += 300, "return"); // the daily reward of the menu's scene
    struct Visit {
        int tabs;                        // from PLAY, where the focus starts again on the menu
        std::vector<std::string> inside; // the keys pressed on the screen before Escape ("": a wait)
    };
    const Visit visits[] = {{1, {"tab", "return", "", "escape", ""}}, // SKINS: MY SKINS (BACK has the focus)
                            {2, {}},
                            {3, {}},
                            {4, {}},
                            {5, {}},
                            {6, {}}};
    bool focusShown = false; // the first Tab shows where the focus is, on PLAY; the next ones move it
    for (const Visit& v : visits) {
        f += 150;
        if (!focusShown)
            s.tap(f += 10, "tab");
        focusShown = true;
        for (int i = 0; i < v.tabs; ++i)
            s.tap(f += 10, "tab");
        s.tap(f += 10, "return");
        f += 200;
        for (const std::string& key : v.inside)
            if (key.empty())
                f += 200;
            else
                s.tap(f += 20, key.c_str());
        s.tap(f += 20, "escape");
        f += 200;
    }
    s.tap(f += 100, "escape"); // the question whether to quit
    s.tap(f += 100, "escape"); // CANCEL
    f += 100;
    Result r = play(s, seed, f, "keys");
    ASSERT_EQ(r.status, 0) << r.err;

    // Each step's screen came, in this order.
    const char* steps[] = {
        object::HUD_CHooseMode, object::Pseudo,        object::HUD_Principale, object::Tuto1,
        object::Tuto2,          object::HUD_GameOver,  object::HUD_GameOver,   object::HUD_GameOver,
        object::HUD_Principale, object::HUD_Skin,      object::HUD_MySkin,     object::HUD_Skin,
        object::HUD_Principale, object::HUD_roullette, object::HUD_Principale, object::HUD_Upgrades,
        object::HUD_Principale, object::HUD_Decor,     object::HUD_Principale, object::HUD_Mission,
        object::HUD_Principale, object::HUD_Settings,  object::HUD_Principale, object::QuitConfirm,
        object::HUD_Principale};
    std::vector<Shown> shown = screens(r);
    size_t at = 0;
    for (const char* step : steps) {
        while (at < shown.size() && shown[at].screen != step)
            ++at;
        ASSERT_LT(at, shown.size()) << "never reached " << step << "\n" << r.out;
        ++at;
    }

    std::vector<std::string> games = linesOf(r, "{\"game\":");
    ASSERT_EQ(games.size(), 3u) << r.out;
    EXPECT_GT(std::stof(field(games[0], "x")), 520.f) << "the tutorial's stretch run through";
    EXPECT_EQ(field(linesOf(r, "{\"scene\":1,")[0], "tutorial"), "true");
    EXPECT_EQ(linesOf(r, "{\"daily\":").size(), 3u) << r.out; // the three scenes after the first
    std::string last = linesOf(r, "{\"scene\":").back();
    EXPECT_EQ(field(last, "strt"), "false") << last; // in the menu at the end, not quitted
    auto storage = tessaro::openPreferencesStorage(dir / "keys", nullptr);
    tessaro::Preferences prefs(storage.get());
    EXPECT_EQ(prefs.getString(tessaro::keys::Name), "keysplayer");
    EXPECT_EQ(prefs.getInt(tessaro::keys::reverse), 1);
    EXPECT_EQ(prefs.getInt(tessaro::keys::Tuto), 1);
}

} // namespace
