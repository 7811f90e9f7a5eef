// A fresh store's first game played from an --input file of key lines only, headless: the steering
// question, PLAY, the finger hint, both panels, every obstacle's hold and the go-right hint.
#include <fstream>

#include "foundations/keys.hpp"
#include "platform/preferences.hpp"
#include "platform/sqlite/sqlite_preferences.hpp"
#include "tests/game/cli_fixture.hpp"

namespace {

using tessaro::test::field;
using tessaro::test::Result;

std::string firstLine(const Result& r, const char* prefix) {
    for (const std::string& l : tessaro::test::lines(r.out))
        if (l.rfind(prefix, 0) == 0)
            return l;
    return {};
}

// Return for NORMAL, Escape to put the pseudo prompt off, Return for PLAY; then every 0.4 s Return (the
// finger hint, NEXT, GOT IT; nothing during the run) and, between two, a tap of a steering key, q and d in
// turn: during the run they cancel out, at a hold and under the go-right hint they pass it.
std::string keyScript(uint64_t seed, bool steer) {
    std::string s = "seed " + std::to_string(seed) + "\nclock 2027-01-03 09:00:00\n";
    auto tap = [&](int frame, const char* key) {
        s += std::to_string(frame) + " key down " + key + "\n" + std::to_string(frame + 1) + " key up " +
             key + "\n";
    };
    tap(5, "return");
    tap(70, "escape");
    tap(140, "return");
    bool left = true;
    for (int f = 260; f < 4000; f += 40) {
        tap(f, "return");
        if (steer)
            tap(f + 20, (left = !left) ? "q" : "d");
    }
    return s;
}

struct KeysOnly : tessaro::test::Cli {
    Result play(uint64_t seed, bool steer, const char* sub) {
        std::filesystem::create_directories(dir);
        std::filesystem::path file = dir / (std::string(sub) + ".txt");
        std::ofstream(file) << keyScript(seed, steer);
        return run("--headless --frames 4000 --input " + file.string() + " " + data(sub));
    }
};

TEST_F(KeysOnly, AnInputFileOfKeyLinesPlaysTheWholeTutorial) {
    EXPECT_EQ(keyScript(1, true).find("touch"), std::string::npos);
    for (uint64_t seed : {1, 2, 3}) {
        SCOPED_TRACE(seed);
        std::string sub = "seed" + std::to_string(seed);
        Result r = play(seed, true, sub.c_str());
        ASSERT_EQ(r.status, 0) << r.err;
        std::string scene = firstLine(r, "{\"scene\":1");
        EXPECT_EQ(field(scene, "tutorial"), "true") << r.out;
        // The first game ran past the tutorial's stretch (its holds end at 500) before it ended, if it has.
        std::string game = firstLine(r, "{\"game\":1");
        EXPECT_GT(std::stof(field(game.empty() ? scene : game, "x")), 520.f) << r.out;
        auto storage = tessaro::openPreferencesStorage(dir / sub, nullptr);
        tessaro::Preferences prefs(storage.get());
        EXPECT_EQ(prefs.getInt(tessaro::keys::Tuto), 1);
        EXPECT_EQ(prefs.getInt(tessaro::keys::reverse), 1);
    }
}

// The same keys without the steering taps: the first hold keeps the cube standing to the end, so the
// run above passed its holds by the steering keys, not by the others.
TEST_F(KeysOnly, WithoutASteeringKeyTheHoldWaits) {
    Result r = play(3, false, "still");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(firstLine(r, "{\"game\":"), "") << r.out;
    std::string scene = firstLine(r, "{\"scene\":1");
    EXPECT_EQ(field(scene, "strt"), "false") << r.out;
    EXPECT_EQ(field(scene, "speed"), "0") << r.out;
    EXPECT_LT(std::stof(field(scene, "x")), 500.f) << r.out;
    EXPECT_GT(std::stof(field(scene, "x")), 20.f) << r.out; // past the panels, held at an obstacle
}

} // namespace
