// A game controller plays the whole game: SDL's virtual controller, plugged in and out while the game
// runs in a real window under a private Xvfb, through SDL's own event queue: it moves the focus through
// the menu, opens a screen and goes back, starts, steers, pauses and resumes.
#include <gtest/gtest.h>

#include <SDL.h>

#include <set>
#include <string>

#include "foundations/keys.hpp"
#include "foundations/names.hpp"
#include "run/deplacemennt.hpp"
#include "run/tutoriel.hpp"
#include "tests/window/game_window.hpp"
#include "tests/window/virtual_pad.hpp"

using namespace tessaro;

namespace {

using Pad = tessaro::testing::VirtualPad;

bool shown(Scene& s, const char* name) {
    for (auto& o : s.objects())
        if (o->name() == name)
            return o->activeInHierarchy();
    return false;
}

// A player without a name or a best yet.
struct Gamepad : tessaro::testing::SdlEventsGameTest {
    Gamepad() : SdlEventsGameTest(640, 360) {
        game.name = "";
        game.highScore = 0;
    }
    // A button pressed for two frames, then let go for two.
    void press(Pad& pad, SDL_GameControllerButton b) {
        pad.button(b, true);
        game.rt->runFrames(2);
        pad.button(b, false);
        game.rt->runFrames(2);
    }
    std::string focused() {
        GameObject* o = game.rt->scene().get(game.rt->navigation().focused());
        return o ? o->name() : std::string();
    }
};

// A new player, with a pad only: the steering question and the tutorial come first.
struct GamepadFirstGame : Gamepad {
    GamepadFirstGame() { game.firstGame = true; }
};

} // namespace

TEST_F(Gamepad, MovesTheFocusConfirmsGoesBackSteersPausesAndComesAndGoesWhileTheGameRuns) {
    Runtime& rt = *game.rt;
    auto push = [&](Pad& pad, SDL_GameControllerAxis a, Sint16 v) {
        pad.axis(a, v);
        rt.runFrames(2);
        pad.axis(a, 0);
        rt.runFrames(2);
    };

    Pad pad;
    ASSERT_TRUE(pad.plug()) << SDL_GetError();
    rt.runFrames(3); // plugged in while the game runs: it is opened at the next frames
    // The d-pad and the stick move the focus; A presses the entry focused, B goes back from its screen.
    press(pad, SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    EXPECT_EQ(focused(), "Play"); // the first move shows the focus where it starts
    press(pad, SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    const std::string entry = focused();
    EXPECT_NE(entry.find(" button"), std::string::npos) << entry; // the row of the menu's entries
    press(pad, SDL_CONTROLLER_BUTTON_A);
    for (int i = 0; i < 200 && focused() == entry; ++i)
        rt.frame();
    const std::string opened = focused(); // the focus follows to the entry's screen
    EXPECT_NE(opened.find(" back"), std::string::npos) << entry << " opened " << opened;
    const std::string screen = opened.substr(0, opened.find(" back"));
    EXPECT_TRUE(shown(rt.scene(), screen.c_str())) << screen;
    press(pad, SDL_CONTROLLER_BUTTON_B);
    rt.runFrames(150); // the menu slides back
    EXPECT_FALSE(shown(rt.scene(), screen.c_str())) << screen;
    push(pad, SDL_CONTROLLER_AXIS_LEFTY, -30000); // the stick up: PLAY
    EXPECT_EQ(focused(), "Play");
    press(pad, SDL_CONTROLLER_BUTTON_A); // PLAY
    Deplacemennt* p = content::player(rt.scene());
    for (int i = 0; i < 1000 && !p->Strt; ++i)
        rt.frame();
    ASSERT_TRUE(p->Strt);

    pad.axis(SDL_CONTROLLER_AXIS_LEFTX, -30000); // the stick steers (left is +z, as "q")
    rt.runFrames(10);
    EXPECT_GT(p->rb->velocity().z, 1.f);
    pad.axis(SDL_CONTROLLER_AXIS_LEFTX, 0);
    pad.button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true); // and so does the d-pad
    rt.runFrames(20);
    EXPECT_LT(p->rb->velocity().z, -1.f);
    pad.button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, false);

    press(pad, SDL_CONTROLLER_BUTTON_START); // pauses
    EXPECT_TRUE(p->isPaused);
    EXPECT_TRUE(shown(rt.scene(), "Hud_Pause"));
    press(pad, SDL_CONTROLLER_BUTTON_B); // back: resumes, after the three-second countdown
    EXPECT_FALSE(shown(rt.scene(), "Hud_Pause"));
    for (int i = 0; i < 320 && p->isPaused; ++i)
        rt.frame();
    EXPECT_FALSE(p->isPaused);

    // Unplugged while the d-pad is held: nothing stays held; plugged in again, it plays on.
    pad.button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
    rt.runFrames(2);
    EXPECT_TRUE(rt.input().getKey("q"));
    pad.unplug();
    rt.runFrames(2);
    EXPECT_FALSE(rt.input().getKey("q"));
    Pad again;
    ASSERT_TRUE(again.plug());
    rt.runFrames(3);
    press(again, SDL_CONTROLLER_BUTTON_START);
    EXPECT_TRUE(p->isPaused);
    again.unplug();
}

// The pad passes every wait of the tutorial, through SDL's own events: A answers the steering question
// and presses PLAY, B puts the pseudo prompt off; A is the finger under its hint, the stick moves the
// held cube on the panels and A presses NEXT and GOT IT; the d-pad takes the cube round an obstacle's
// hold and the stick thaws the go-right hint. The prompts name the pad's buttons all along.
TEST_F(GamepadFirstGame, PassesEveryWaitOfTheTutorial) {
    Runtime& rt = *game.rt;
    Scene& s = rt.scene();
    auto text = [&](const std::string& object) { return s.findAny(object)->getComponent<Text>()->text; };
    Pad pad;
    ASSERT_TRUE(pad.plug()) << SDL_GetError();
    rt.runFrames(3);
    ASSERT_TRUE(shown(s, names::object::HUD_CHooseMode));
    press(pad, SDL_CONTROLLER_BUTTON_A); // NORMAL
    EXPECT_EQ(game.prefs.getInt(keys::reverse), 1);
    rt.runFrames(60);
    if (shown(s, names::object::Pseudo))
        press(pad, SDL_CONTROLLER_BUTTON_B); // later
    rt.runFrames(60);
    press(pad, SDL_CONTROLLER_BUTTON_A); // PLAY
    Deplacemennt* p = content::player(s);
    auto* t = p->gameObject().getComponent<Tutoriel>();
    for (int i = 0; i < 1000 && !t->tuto; ++i)
        rt.frame();
    ASSERT_TRUE(shown(s, names::object::FingerOnscreen));
    EXPECT_EQ(text(std::string(names::object::FingerOnscreen) + " text"),
              "PRESS A (THE FINGER ON THE SCREEN)");
    press(pad, SDL_CONTROLLER_BUTTON_A);
    ASSERT_TRUE(shown(s, names::object::Tuto1));
    EXPECT_EQ(t->text_tuto1->text, "press D-PAD \u2192 or STICK \u2192 to go to the right");
    float z = p->transform().position().z;
    pad.axis(SDL_CONTROLLER_AXIS_LEFTX, 30000);
    rt.runFrames(10);
    pad.axis(SDL_CONTROLLER_AXIS_LEFTX, 0);
    rt.runFrames(2);
    EXPECT_LT(p->transform().position().z, z - 0.1f); // the held cube went right
    press(pad, SDL_CONTROLLER_BUTTON_A);
    ASSERT_TRUE(shown(s, names::object::Tuto2));
    press(pad, SDL_CONTROLLER_BUTTON_A);
    ASSERT_TRUE(t->firstPartTuto);

    // An obstacle's hold: nothing ahead but one obstacle, straight in front.
    for (GameObject* o : s.findAllWithTag(names::tag::Obstacle))
        o->transform().setPosition({-1000, -50, 0});
    Vec3 c = p->transform().position();
    s.findWithTag(names::tag::Obstacle)->transform().setPosition({c.x + 10.6f, c.y, c.z});
    for (int i = 0; i < 5 && !t->holding(); ++i)
        rt.frame();
    ASSERT_TRUE(t->holding());
    EXPECT_EQ(text(std::string(names::object::AvoidObject) + " text"),
              "PRESS D-PAD \u2190 / \u2192 OR STICK \u2190 / \u2192\nTO GET AROUND THE OBSTACLE");
    press(pad, SDL_CONTROLLER_BUTTON_DPAD_LEFT);
    for (int i = 0; i < 200 && t->holding(); ++i)
        rt.frame();
    EXPECT_FALSE(t->holding());
    EXPECT_TRUE(p->Strt);

    // The go-right hint.
    auto* hint = s.findAny(names::object::Gotoright)->getComponent<Gotoright>();
    for (GameObject* o : s.findAllWithTag(names::tag::Obstacle))
        o->setActive(false);
    Vec3 at = hint->transform().position();
    p->transform().setPosition({at.x - 3, p->transform().position().y, 0});
    for (int i = 0; i < 50 && !hint->shown; ++i)
        rt.frame();
    ASSERT_NE(hint->shown, 0u);
    rt.runFrames(20);
    EXPECT_EQ(rt.time().timeScale(), 0.f);
    pad.axis(SDL_CONTROLLER_AXIS_LEFTX, 30000);
    rt.runFrames(3);
    pad.axis(SDL_CONTROLLER_AXIS_LEFTX, 0);
    EXPECT_EQ(hint->shown, 0u);
    EXPECT_EQ(rt.time().timeScale(), 1.f);
    EXPECT_FALSE(p->gameOverRan());
    pad.unplug();
}

// SETTINGS and the question whether to quit, by the pad alone through SDL's events: RB walks every
// setting, the d-pad moves the sensitivity, A switches a toggle, B goes back; B in the menu asks and A
// quits.
TEST_F(Gamepad, SetsTheSettingsAndQuitsFromTheMenu) {
    Runtime& rt = *game.rt;
    Pad pad;
    ASSERT_TRUE(pad.plug()) << SDL_GetError();
    rt.runFrames(3);
    for (int i = 0; i < 12 && focused() != names::object::SettingsButton; ++i)
        press(pad, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER);
    ASSERT_EQ(focused(), names::object::SettingsButton);
    press(pad, SDL_CONTROLLER_BUTTON_A);
    for (int i = 0; i < 300 && !shown(rt.scene(), names::object::HUD_Settings); ++i)
        rt.frame();
    ASSERT_TRUE(shown(rt.scene(), names::object::HUD_Settings));
    std::set<std::string> reached;
    bool moved = false, switched = false;
    for (int i = 0; i < 12; ++i) {
        press(pad, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER);
        reached.insert(focused());
        if (focused() == names::object::Sensitivity && !moved) {
            const float before = rt.prefs().getFloat(keys::sensivity);
            press(pad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
            EXPECT_NEAR(rt.prefs().getFloat(keys::sensivity), before + 0.1f, 1e-4);
            moved = true;
        }
        if (focused() == names::object::SettingsSound && !switched) {
            const int before = rt.prefs().getInt(keys::Mute, -1);
            press(pad, SDL_CONTROLLER_BUTTON_A);
            EXPECT_EQ(rt.prefs().getInt(keys::Mute, -1), before == 0 ? 1 : 0);
            switched = true;
        }
    }
    EXPECT_TRUE(moved && switched);
    for (const char* control :
         {names::object::Sensitivity, names::object::SettingsSound, names::object::HoldToPlay,
          names::object::InvertedSteering, names::object::ShowFps, names::object::MusicVolume,
          names::object::EffectsVolume, names::object::EraseProgress})
        EXPECT_TRUE(reached.count(control)) << control;
    press(pad, SDL_CONTROLLER_BUTTON_B);
    rt.runFrames(150); // the menu slides back
    EXPECT_FALSE(shown(rt.scene(), names::object::HUD_Settings));
    press(pad, SDL_CONTROLLER_BUTTON_B);
    rt.runFrames(30);
    EXPECT_TRUE(shown(rt.scene(), names::object::QuitConfirm));
    press(pad, SDL_CONTROLLER_BUTTON_A);
    EXPECT_TRUE(rt.quitRequested());
    pad.unplug();
}
