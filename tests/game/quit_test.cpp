// Back (Escape, B) in the main menu asks whether to quit; the question answers the keyboard, a gamepad
// and a press alike. QUIT ends the game loop, which then saves and closes as a closed window does.
#include <gtest/gtest.h>

#include <functional>

#include "foundations/names.hpp"
#include "tests/game/game_fixture.hpp"

using namespace tessaro;
using test::GameFixture;

namespace {

bool shown(GameFixture& g, const char* name) {
    GameObject* o = g.rt.scene().findAny(name);
    return o && o->activeInHierarchy();
}

std::string focused(GameFixture& g) {
    GameObject* o = g.rt.scene().get(g.rt.navigation().focused());
    return o ? o->name() : "";
}

} // namespace

TEST(Quit, BackInTheMenuAsksAndEachControlAnswersTheQuestion) {
    struct Case {
        const char* how;
        const char* ask; // the key that asks
        std::function<void(GameFixture&)> answer;
        bool quits;
    } cases[] = {
        {"Return", "escape", [](GameFixture& g) { g.tapKey("return"); }, true},
        {"Space", "escape", [](GameFixture& g) { g.tapKey("space"); }, true},
        {"the pad's A", "pad_b", [](GameFixture& g) { g.tapKey("pad_a"); }, true},
        {"a press on QUIT", "escape", [](GameFixture& g) { g.press(names::object::QuitYes); }, true},
        {"Escape again", "escape", [](GameFixture& g) { g.tapKey("escape"); }, false},
        {"the pad's B again", "pad_b", [](GameFixture& g) { g.tapKey("pad_b"); }, false},
        {"a press on CANCEL", "pad_b", [](GameFixture& g) { g.press(names::object::QuitNo); }, false},
        {"Right to CANCEL, then Return", "escape",
         [](GameFixture& g) {
             g.tapKey("right"); // the first key shows the focus on QUIT
             g.tapKey("right");
             EXPECT_EQ(focused(g), names::object::QuitNo);
             g.tapKey("return");
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        GameFixture g;
        g.rt.runFrames(60);
        ASSERT_TRUE(shown(g, names::object::Play));
        g.tapKey(c.ask);
        g.rt.runFrames(30);
        ASSERT_TRUE(shown(g, names::object::QuitConfirm));
        // Under the question the menu takes nothing: a press on PLAY starts no run.
        g.press(names::object::Play);
        EXPECT_FALSE(g.player().Strt);
        c.answer(g);
        g.rt.frame();
        EXPECT_EQ(g.rt.quitRequested(), c.quits);
        EXPECT_EQ(g.log.has("quit from the menu"), c.quits);
        if (!c.quits) {
            EXPECT_FALSE(shown(g, names::object::QuitConfirm));
            g.tapKey("return"); // the menu answers again: PLAY
            EXPECT_TRUE(g.runUntil([&] { return g.player().Strt; }, 1000));
        }
    }
}

TEST(Quit, OnlyTheStandingMenuAsksBackElsewhereGoesBackOrPauses) {
    GameFixture g;
    g.rt.runFrames(60);
    // From a screen, back goes back to the menu; a second press while the menu slides in asks nothing.
    g.press(names::object::SettingsButton);
    ASSERT_TRUE(g.runUntil([&] { return shown(g, names::object::HUD_Settings); }, 300));
    g.rt.runFrames(60);
    g.tapKey("escape");
    EXPECT_FALSE(shown(g, names::object::HUD_Settings));
    g.rt.runFrames(20); // half way in
    g.tapKey("escape");
    g.rt.runFrames(200);
    EXPECT_FALSE(shown(g, names::object::QuitConfirm));
    g.tapKey("escape"); // the menu stands: now it asks
    EXPECT_TRUE(g.runUntil([&] { return shown(g, names::object::QuitConfirm); }, 10));
    g.tapKey("escape");
    // During a run back pauses, and never asks.
    g.startRun();
    g.tapKey("escape");
    EXPECT_TRUE(g.player().isPaused);
    g.rt.runFrames(30);
    EXPECT_FALSE(shown(g, names::object::QuitConfirm));
    EXPECT_FALSE(g.rt.quitRequested());
}
