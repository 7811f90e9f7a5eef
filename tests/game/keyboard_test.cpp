// The whole game without a mouse: every screen's keys on the real scene, headless, as --input plays them.
#include <gtest/gtest.h>

#include "foundations/keys.hpp"
#include "platform/key_bindings.hpp"
#include "tests/game/game_fixture.hpp"

using namespace tessaro;
using test::GameFixture;

namespace {

bool shown(Scene& s, const char* name) {
    for (auto& o : s.objects())
        if (o->name() == name)
            return o->activeInHierarchy();
    return false;
}

Widget* focusedWidget(GameFixture& g) {
    GameObject* o = g.rt.scene().get(g.rt.navigation().focused());
    return o ? o->getComponent<Widget>() : nullptr;
}

std::string focusedName(GameFixture& g) {
    Widget* w = focusedWidget(g);
    return w ? w->gameObject().name() : "";
}

} // namespace

TEST(Keyboard, ReturnPlaysArrowsSteerEscapeAndPPauseAndResumeReturnRestarts) {
    GameFixture g;
    g.rt.runFrames(5);
    g.tapKey("return"); // PLAY, the menu's default
    ASSERT_TRUE(g.runUntil([&] { return g.player().Strt; }, 1000));
    Deplacemennt& p = g.player();

    // The arrows steer during a run, as "q" and "d" do (towards +z and -z).
    g.holdKey("left", true);
    g.rt.runFrames(10);
    EXPECT_GT(p.rb->velocity().z, 1.f);
    g.holdKey("left", false);
    g.holdKey("right", true);
    g.rt.runFrames(20);
    EXPECT_LT(p.rb->velocity().z, -1.f);
    g.holdKey("right", false);

    struct Case {
        const char* pause;
        const char* resume;
    };
    for (Case c :
         {Case{"escape", "escape"}, Case{"p", "p"}, Case{"p", "return"}, Case{"pad_start", "pad_b"}}) {
        g.tapKey(c.pause);
        EXPECT_TRUE(p.isPaused) << c.pause;
        EXPECT_TRUE(shown(g.rt.scene(), "Hud_Pause")) << c.pause;
        EXPECT_EQ(g.rt.time().timeScale(), 0.f);
        g.tapKey(c.resume);
        EXPECT_FALSE(shown(g.rt.scene(), "Hud_Pause")) << c.resume;
        // The game goes on after the resume's three-second countdown.
        EXPECT_TRUE(g.runUntil([&] { return !p.isPaused; }, 320)) << c.resume;
        EXPECT_EQ(g.rt.time().timeScale(), 1.f);
    }

    // Off the track: the game-over screen takes Return as RESTART, and the scene reloads to the menu.
    Vec3 at = p.transform().position();
    p.transform().setPosition({at.x, at.y, 11});
    ASSERT_TRUE(g.runUntil([&] { return shown(g.rt.scene(), "HUD_GameOver") && g.player().GameOvers; }, 800));
    g.tapKey("return");
    EXPECT_TRUE(g.runUntil([&] { return g.rt.sceneLoads() == 2; }, 200));
}

TEST(Keyboard, TabAndTheArrowsMoveAShownFocusAndConfirmPressesIt) {
    GameFixture g;
    g.rt.runFrames(5);
    EXPECT_EQ(g.rt.navigation().focused(), 0u); // hidden until a key moves it
    g.tapKey("tab");
    EXPECT_EQ(focusedName(g), "Play"); // it shows where it starts: the default button
    ASSERT_TRUE(focusedWidget(g)->keyboardFocus);
    g.tapKey("down");
    EXPECT_NE(focusedName(g).find(" button"), std::string::npos) << focusedName(g); // the row of entries
    std::string below = focusedName(g);
    g.tapKey("right");
    std::string right = focusedName(g);
    EXPECT_NE(right, below);
    g.tapKey("left");
    EXPECT_EQ(focusedName(g), below);
    g.tapKey("up");
    EXPECT_EQ(focusedName(g), "Play");
    // Tab runs in reading order (PLAY, then the row from the left) and shift+Tab back.
    g.tapKey("tab");
    EXPECT_EQ(focusedName(g), "SKINS button");
    g.tapKey("tab");
    EXPECT_EQ(focusedName(g), "ROULETTE button");
    g.holdKey("left_shift", true);
    g.tapKey("tab");
    g.holdKey("left_shift", false);
    EXPECT_EQ(focusedName(g), "SKINS button");
    // Only one widget is ringed.
    int ringed = 0;
    for (Component* c : g.rt.scene().componentList())
        if (auto* w = dynamic_cast<Widget*>(c))
            ringed += w->keyboardFocus;
    EXPECT_EQ(ringed, 1);

    // Confirm presses the focused entry, not PLAY; its screen comes, Escape goes back.
    for (int i = 0; i < 4; ++i)
        g.tapKey("right"); // SKINS -> ROULETTE -> UPGRADES -> DECOR -> MISSIONS
    EXPECT_EQ(focusedName(g), "MISSIONS button");
    g.tapKey("space");
    EXPECT_FALSE(g.player().Strt);
    ASSERT_TRUE(g.runUntil([&] { return shown(g.rt.scene(), "HUD_Mission"); }, 10));
    EXPECT_EQ(focusedName(g), "HUD_Mission back"); // the focus follows to the new screen
    g.tapKey("escape");
    EXPECT_FALSE(shown(g.rt.scene(), "HUD_Mission"));
    g.rt.runFrames(150); // the menu slides back

    // A mouse press hides the focus; the next key shows it again.
    g.press("SETTINGS button");
    EXPECT_EQ(g.rt.navigation().focused(), 0u);
    ASSERT_TRUE(g.runUntil([&] { return shown(g.rt.scene(), "HUD_Settings"); }, 10));
    g.tapKey("tab");
    EXPECT_EQ(focusedName(g), "HUD_Settings back");
}

TEST(Keyboard, ThePromptTakesTypingWithoutAClickSpaceTypesReturnConfirmsEscapeDefers) {
    GameFixture g;
    g.rt.runFrames(3);
    // The prompt as the leaderboard client shows it to a player without a pseudo.
    auto showPrompt = [&] {
        g.rt.scene().find("HUD_Principale")->setActive(false);
        for (auto& o : g.rt.scene().objects())
            if (o->name() == "Pseudo")
                o->setActive(true);
        g.rt.runFrames(2);
    };
    showPrompt();
    GameObject* field = g.rt.scene().find("newPseudo");
    ASSERT_NE(field, nullptr);
    EXPECT_TRUE(field->getComponent<InputField>()->focused); // its caret shows at once
    g.input.push({g.frame() + 1, InputEvent::Kind::Text, "run", 0, {}});
    g.input.push({g.frame() + 1, InputEvent::Kind::KeyDown, "space", 0, {}}); // types, presses nothing
    g.input.push({g.frame() + 2, InputEvent::Kind::KeyUp, "space", 0, {}});
    g.input.push({g.frame() + 2, InputEvent::Kind::Text, "ner p", 0, {}});
    g.input.push({g.frame() + 2, InputEvent::Kind::KeyDown, "p", 0, {}}); // types, pauses nothing
    g.rt.runFrames(2);
    EXPECT_EQ(field->getComponent<InputField>()->text(), "runner p");
    EXPECT_TRUE(shown(g.rt.scene(), "Pseudo"));
    g.tapKey("backspace");
    g.tapKey("backspace");
    g.tapKey("return"); // ends the edit and presses OK
    EXPECT_FALSE(shown(g.rt.scene(), "Pseudo"));
    EXPECT_EQ(g.prefs.getStringCopy(keys::Name), "runner");

    // Escape is LATER: the prompt goes and the menu is back.
    showPrompt();
    g.tapKey("escape");
    EXPECT_FALSE(shown(g.rt.scene(), "Pseudo"));
    EXPECT_TRUE(shown(g.rt.scene(), "HUD_Principale"));
}

// Backspace held on goes on erasing, as in any text box: one letter at the press, then, past a short
// while, one after another until it is let go.
TEST(Keyboard, BackspaceHeldInThePromptErasesOneLetterAfterAnother) {
    GameFixture g;
    g.rt.runFrames(3);
    g.rt.scene().find("HUD_Principale")->setActive(false);
    g.rt.scene().findAny(names::object::Pseudo)->setActive(true);
    g.rt.runFrames(2);
    InputField* field = g.rt.scene().find("newPseudo")->getComponent<InputField>();
    g.input.push({g.frame() + 1, InputEvent::Kind::Text, "runner player", 0, {}});
    g.rt.runFrames(1);
    ASSERT_EQ(field->text(), "runner player");
    g.holdKey("backspace", true);
    g.rt.runFrames(40); // 0.41 s: not repeating yet
    EXPECT_EQ(field->text(), "runner playe");
    g.rt.runFrames(60); // 1.01 s: 0.45 s, then one letter every 0.08 s: seven more
    EXPECT_EQ(field->text(), "runne");
    g.holdKey("backspace", false);
    g.rt.runFrames(60);
    EXPECT_EQ(field->text(), "runne");
}

// A "-" or "%" typed into the pseudo goes at once (the protocol's separator and marker): the prompt says
// why the key seemed to do nothing, and a pseudo typed on is kept.
TEST(Keyboard, ASeparatorTypedIntoThePromptIsRefusedWithItsReason) {
    GameFixture g;
    g.rt.runFrames(3);
    g.rt.scene().find("HUD_Principale")->setActive(false);
    g.rt.scene().findAny(names::object::Pseudo)->setActive(true);
    g.rt.runFrames(2);
    GameObject* line = g.rt.scene().findAny(names::object::MustHave);
    auto type = [&](const char* text) {
        g.input.push({g.frame() + 1, InputEvent::Kind::Text, text, 0, {}});
        g.rt.runFrames(1);
    };
    type("run");
    EXPECT_FALSE(line->activeInHierarchy());
    type("-");
    EXPECT_EQ(g.rt.scene().find(names::object::newPseudo)->getComponent<InputField>()->text(), "run");
    EXPECT_TRUE(line->activeInHierarchy());
    EXPECT_EQ(line->getComponent<Text>()->text, "Not allowed: - or %, invisible characters, or spaces alone");
    type("ner");
    g.tapKey("return");
    EXPECT_EQ(g.prefs.getStringCopy(keys::Name), "runner");
    EXPECT_FALSE(line->activeInHierarchy());
}

TEST(Keyboard, TheFingerKeyHoldsHoldToPlayAndTheSlowMotionKeyPlaysTheDoubleTap) {
    GameFixture g;
    g.prefs.setInt(keys::offfingers, 1); // hold-to-play
    g.startRun();
    Deplacemennt& p = g.player();
    g.rt.runFrames(3);
    EXPECT_EQ(g.rt.time().timeScale(), 0.f); // no finger: time stands
    EXPECT_TRUE(shown(g.rt.scene(), "ScreenPause"));
    EXPECT_EQ(g.rt.scene().findAny("Hold hint")->getComponent<Text>()->text, "KEEP A FINGER ON THE SCREEN");
    g.holdKey("space", true);
    g.rt.runFrames(3);
    EXPECT_EQ(g.rt.time().timeScale(), 1.f);
    EXPECT_FALSE(shown(g.rt.scene(), "ScreenPause"));
    float x = p.transform().position().x;
    g.rt.runFrames(20);
    EXPECT_GT(p.transform().position().x, x);
    g.holdKey("space", false);
    g.rt.runFrames(2);
    EXPECT_EQ(g.rt.time().timeScale(), 0.f);
    // The hint names the key to a player of the keys (PLAY was a touch: it first spoke of a finger).
    EXPECT_EQ(g.rt.scene().findAny("Hold hint")->getComponent<Text>()->text,
              "HOLD SPACE (THE FINGER ON THE SCREEN)");

    // Slow motion without hold-to-play: one press of its key, and time slows, as after a double tap.
    GameFixture s;
    s.startRun();
    s.rt.runFrames(5);
    s.tapKey("s");
    s.rt.runFrames(8);
    EXPECT_TRUE(s.player().isSlowing || s.rt.time().timeScale() < 1.f);
    s.rt.runFrames(100);
    EXPECT_LT(s.rt.time().timeScale(), 0.5f);
    EXPECT_TRUE(s.log.has(LogLevel::Error, "Double tap"));
}

// The run's PHOTO takes no focus (the arrows steer there): its key presses it, and only while it shows.
TEST(Keyboard, COrYTakesTheRunsPhotoOnlyDuringARun) {
    for (const char* key : {"c", "pad_y"}) {
        SCOPED_TRACE(key);
        GameFixture g;
        g.rt.runFrames(5);
        g.tapKey(key); // in the menu: no photo to take
        EXPECT_FALSE(g.log.contains("no screen to read"));
        g.startRun();
        g.tapKey(key);
        g.rt.frame();
        EXPECT_TRUE(g.log.contains("no screen to read")); // asked for, as PHOTO asks (no screen here)
        EXPECT_TRUE(g.player().Strt);                     // and the run goes on
    }
}

TEST(Keyboard, RemappedKeysReplaceTheDefaults) {
    KeyBindings keys;
    std::vector<std::string> problems;
    keys.apply("steer_left = a\nconfirm = g\n", problems);
    ASSERT_TRUE(problems.empty());
    GameFixture g;
    g.rt.input().setBindings(&keys);
    g.rt.runFrames(3);
    g.tapKey("return"); // no longer confirms
    g.rt.runFrames(5);
    EXPECT_FALSE(shown(g.rt.scene(), "Hud_Pause"));
    EXPECT_TRUE(g.rt.scene().find("Play"));
    g.tapKey("g");
    ASSERT_TRUE(g.runUntil([&] { return g.player().Strt; }, 1000));
    Deplacemennt& p = g.player();
    float z = p.transform().position().z;
    g.holdKey("q", true); // the letter no longer steers
    g.rt.runFrames(10);
    g.holdKey("q", false);
    EXPECT_NEAR(p.transform().position().z, z, 0.01f);
    g.holdKey("a", true);
    g.rt.runFrames(10);
    g.holdKey("a", false);
    EXPECT_GT(p.transform().position().z, z + 0.1f);
}
