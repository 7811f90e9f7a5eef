// A new player's first minutes with one control in hand, the keyboard or a gamepad, in a real window
// through SDL's own events (no pointer, no touch): the steering question, the pseudo prompt, the whole
// tutorial, ten games one after the other by PLAY AGAIN (the daily reward coming up between two), back to
// the menu, every menu screen and back (SKINS and its viewer, ROULETTE, UPGRADES, DECOR, MISSIONS,
// SETTINGS, and RANKING, which ten games and a table bring), and the question whether to quit, cancelled.
// Each step waits for the state it leads to and fails naming itself when that state does not come: a
// state the control in hand cannot leave fails the test where it happens.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "foundations/keys.hpp"
#include "foundations/names.hpp"
#include "platform/headless/fixed_calendar.hpp"
#include "platform/posix/posix_net.hpp"
#include "platform/threads/thread_workers.hpp"
#include "platform/ui/ui_navigation.hpp"
#include "run/deplacemennt.hpp"
#include "run/game_over_choice.hpp"
#include "run/tutoriel.hpp"
#include "shell/menu_screens.hpp"
#include "tests/support/fake_score_server.hpp"
#include "tests/support/table_rows.hpp"
#include "tests/window/game_window.hpp"
#include "tests/window/virtual_pad.hpp"

using namespace tessaro;

namespace {

// What a player does with the control in hand; each press is held for two frames, then let go for two.
struct Hands {
    Runtime* rt = nullptr;
    SDL_Window* window = nullptr;
    virtual ~Hands() = default;
    virtual const char* name() const = 0;
    virtual void confirm() = 0;                     // Return, A
    virtual void back() = 0;                        // Escape, B
    virtual void next() = 0;                        // the focus to the next control: Tab, RB
    virtual void finger() = 0;                      // the finger on the screen: Space, A
    virtual void steer(bool right, int frames) = 0; // held that long: D or Q, the d-pad
    virtual bool types() const { return false; }
    virtual void type(const char*) {}
    virtual void erase() {} // one character back
};

struct Keyboard : Hands {
    const char* name() const override { return "the keyboard"; }
    void key(SDL_Keycode k, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.windowID = SDL_GetWindowID(window);
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.sym = k;
        SDL_PushEvent(&e);
    }
    void tap(SDL_Keycode k) {
        key(k, true);
        rt->runFrames(2);
        key(k, false);
        rt->runFrames(2);
    }
    void confirm() override { tap(SDLK_RETURN); }
    void back() override { tap(SDLK_ESCAPE); }
    void next() override { tap(SDLK_TAB); }
    void finger() override { tap(SDLK_SPACE); }
    void steer(bool right, int frames) override {
        key(right ? SDLK_d : SDLK_q, true);
        rt->runFrames(frames);
        key(right ? SDLK_d : SDLK_q, false);
        rt->runFrames(2);
    }
    bool types() const override { return true; }
    void type(const char* text) override {
        for (const char* c = text; *c; ++c) {
            SDL_Event e{};
            e.type = SDL_TEXTINPUT;
            e.text.windowID = SDL_GetWindowID(window);
            e.text.text[0] = *c;
            SDL_PushEvent(&e);
            rt->runFrames(2);
        }
    }
    void erase() override { tap(SDLK_BACKSPACE); }
};

struct Gamepad : Hands {
    tessaro::testing::VirtualPad pad;
    const char* name() const override { return "a gamepad"; }
    void press(SDL_GameControllerButton b) {
        pad.button(b, true);
        rt->runFrames(2);
        pad.button(b, false);
        rt->runFrames(2);
    }
    void confirm() override { press(SDL_CONTROLLER_BUTTON_A); }
    void back() override { press(SDL_CONTROLLER_BUTTON_B); }
    void next() override { press(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER); }
    void finger() override { press(SDL_CONTROLLER_BUTTON_A); }
    void steer(bool right, int frames) override {
        auto b = right ? SDL_CONTROLLER_BUTTON_DPAD_RIGHT : SDL_CONTROLLER_BUTTON_DPAD_LEFT;
        pad.button(b, true);
        rt->runFrames(frames);
        pad.button(b, false);
        rt->runFrames(2);
    }
};

// A fresh store's first launch, the next day's reward to come, a score server with a table of a hundred.
struct FirstMinutes : tessaro::testing::SdlEventsGameTest {
    tessaro::testing::FakeScoreServer server{tessaro::testing::tableReply(100)};
    PosixNetwork network;
    ThreadWorkers workers; // the game is gone before them (TearDown)
    FixedCalendar calendar{{2027, 1, 3, 9, 0, 0}};
    FirstMinutes() : SdlEventsGameTest(640, 360) {
        game.firstGame = true;
        game.name = "";
        game.highScore = 0;
        game.services.calendar = &calendar;
        game.services.network = &network;
        game.services.workers = &workers;
        game.services.settings.leaderboardPort = server.port();
    }

    Runtime& rt() { return *game.rt; }
    Scene& scene() { return game.rt->scene(); }
    GameObject* object(const char* name) { return scene().findAny(name); }
    bool shown(const char* name) {
        GameObject* o = object(name);
        return o && o->activeInHierarchy();
    }
    // The screen that answers the keys now is this one (or a panel of it).
    bool inFront(const char* name) {
        GameObject* o = object(name);
        for (GameObject* at = scene().get(rt().navigation().currentScreen()); o && at; at = at->parent())
            if (at == o)
                return true;
        return false;
    }
    // Shown, and done fading in: a screen that stands.
    bool standing(const char* name) {
        GameObject* o = object(name);
        const Widget* w = o ? o->getComponent<Widget>() : nullptr;
        return inFront(name) && (!w || widgetAlpha(*w) > 0.99f);
    }
    std::string focused() {
        GameObject* o = scene().get(rt().navigation().focused());
        return o ? o->name() : std::string();
    }
    // Runs frames until the step's state comes, at most `limit` of them; the server's replies come
    // within the frame that asked, as on the game's simulated clock.
    bool reach(const std::function<bool()>& state, int limit = 600) {
        for (int i = 0; i < limit && !state(); ++i) {
            rt().frame();
            for (int wait = 0; wait < 2000 && workers.running() > 0; ++wait)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return state();
    }
    // Moves the focus by the control's next key until it is on that control.
    bool focusOn(Hands& h, const char* control) {
        for (int i = 0; i < 24 && focused() != control; ++i)
            h.next();
        return focused() == control;
    }
    Deplacemennt& player() { return *content::player(scene()); }
    GameOverChoice* choice() {
        GameObject* over = object(names::object::HUD_GameOver);
        return over ? over->getComponent<GameOverChoice>() : nullptr;
    }

    void answerTheQuestions(Hands& h);
    void playTheTutorial(Hands& h);
    void playTenGames(Hands& h);
    void visitEveryScreen(Hands& h);
    void play(Hands& h) {
        h.rt = game.rt.get();
        h.window = game.window->handle();
        rt().runFrames(3);
        SCOPED_TRACE(h.name());
        answerTheQuestions(h);
        if (HasFatalFailure())
            return;
        playTheTutorial(h);
        if (HasFatalFailure())
            return;
        playTenGames(h);
        if (HasFatalFailure())
            return;
        visitEveryScreen(h);
    }
};

void FirstMinutes::answerTheQuestions(Hands& h) {
    using namespace names::object;
    ASSERT_TRUE(reach([&] { return inFront(HUD_CHooseMode); })) << "the steering question";
    h.confirm(); // NORMAL
    ASSERT_TRUE(reach([&] { return rt().prefs().getInt(keys::reverse) == 1 && !shown(HUD_CHooseMode); }))
        << "the question answered: normal steering";
    ASSERT_TRUE(reach([&] { return inFront(Pseudo); })) << "the pseudo prompt";
    if (!h.types()) {
        h.back(); // LATER: a pad has nothing to type with
        ASSERT_TRUE(reach([&] { return !shown(Pseudo) && inFront(HUD_Principale); }))
            << "the prompt put off, the menu";
        return;
    }
    auto says = [&](const char* start) {
        GameObject* o = object(MustHave);
        Text* t = o ? o->getComponent<Text>() : nullptr;
        return shown(MustHave) && t && t->text.rfind(start, 0) == 0;
    };
    h.type("abc");
    h.confirm();
    ASSERT_TRUE(reach([&] { return says("Too short"); })) << "a short pseudo refused, saying why";
    h.type("de-fg"); // the filter drops "-" and what follows, and says so
    ASSERT_TRUE(reach([&] { return says("Not allowed"); })) << "a character not allowed, said at once";
    h.erase();
    h.type("player");
    h.confirm();
    ASSERT_TRUE(reach([&] { return !shown(Pseudo) && inFront(HUD_Principale); })) << "the pseudo taken";
    EXPECT_EQ(rt().prefs().getString(keys::Name), "abcdefplayer"); // the "-" dropped as it came
}

void FirstMinutes::playTheTutorial(Hands& h) {
    using namespace names::object;
    h.confirm(); // PLAY
    ASSERT_TRUE(reach([&] { return shown(FingerOnscreen); }, 1000)) << "the finger hint";
    h.finger();
    ASSERT_TRUE(reach([&] { return shown(Tuto1); })) << "the first panel";
    const float z = player().transform().position().z;
    h.steer(true, 10);
    EXPECT_LT(player().transform().position().z, z - 0.1f) << "the held cube goes right";
    h.confirm(); // NEXT
    ASSERT_TRUE(reach([&] { return shown(Tuto2); })) << "the second panel";
    h.steer(false, 10);
    EXPECT_NEAR(player().transform().position().z, z, 0.5f) << "the held cube back on the left";
    h.confirm(); // GOT IT
    auto* t = player().gameObject().getComponent<Tutoriel>();
    ASSERT_TRUE(reach([&] { return t->firstPartTuto && player().Strt; })) << "the run going on";

    // The tutorial's stretch: each obstacle's hold and the go-right hint give way to one press.
    auto* hint = object(names::object::Gotoright)->getComponent<tessaro::Gotoright>();
    int holds = 0, hints = 0;
    bool right = false;
    for (int i = 0; i < 6000 && player().transform().position().x < 520 && !player().gameOverRan(); ++i) {
        if (t->holding()) {
            h.steer(right = !right, 3);
            ASSERT_TRUE(reach([&] { return !t->holding(); }, 400))
                << "held at x = " << player().transform().position().x << " after a steering press";
            ++holds;
        } else if (hint->shown) {
            h.steer(true, 3);
            ASSERT_TRUE(reach([&] { return !hint->shown && rt().time().timeScale() == 1.f; }, 100))
                << "the go-right hint after a steering press";
            ++hints;
        }
        rt().frame();
    }
    EXPECT_GT(holds, 0);
    EXPECT_EQ(hints, 1);
    EXPECT_GE(player().transform().position().x, 520.f) << "the tutorial's stretch run through";
    EXPECT_EQ(rt().prefs().getInt(keys::Tuto), 1);
}

void FirstMinutes::playTenGames(Hands& h) {
    using namespace names::object;
    for (int game = 1; game <= 10; ++game) {
        SCOPED_TRACE("game " + std::to_string(game));
        ASSERT_TRUE(reach([&] { return player().gameOverRan(); }, 30000)) << "the game's end";
        ASSERT_TRUE(reach([&] { return choice() && choice()->choosing(); }, 1500))
            << "PLAY AGAIN and MENU offered";
        EXPECT_TRUE(standing(HUD_GameOver));
        if (game == 1)
            calendar.advanceMinutes(13 * 60); // the player is back the next morning: a daily reward
        const int64_t loads = rt().sceneLoads();
        const int coins = rt().prefs().getInt(keys::Coin);
        if (game == 10)
            h.back(); // MENU
        else
            h.confirm(); // PLAY AGAIN
        ASSERT_TRUE(reach([&] { return rt().sceneLoads() == loads + 1; })) << "the scene reloaded";
        if (game == 1) {
            ASSERT_TRUE(reach([&] { return inFront(PanelDailyRecompense); })) << "the daily reward";
            h.confirm(); // COLLECT
            ASSERT_TRUE(reach([&] { return !shown(PanelDailyRecompense); })) << "the daily reward collected";
            EXPECT_GT(rt().prefs().getInt(keys::Coin), coins);
        }
        // A player without a pseudo is asked again at every scene start: put off, the game goes on.
        if (!h.types()) {
            ASSERT_TRUE(reach([&] { return inFront(Pseudo); })) << "the pseudo prompt again";
            h.back();
        }
        if (game == 10) {
            ASSERT_TRUE(reach([&] { return standing(HUD_Principale); })) << "the menu after MENU";
            EXPECT_FALSE(player().Strt);
        } else {
            ASSERT_TRUE(reach([&] { return player().Strt; }, 1000)) << "the next run, by PLAY AGAIN alone";
        }
    }
    EXPECT_EQ(rt().prefs().getInt(keys::nbrParties), 10);
}

void FirstMinutes::visitEveryScreen(Hands& h) {
    using namespace names::object;
    ASSERT_TRUE(reach([&] { return shown(RankingButton); }, 1000)) << "RANKING after ten games";
    for (const MenuRoute& route : kMenuRoutes) {
        SCOPED_TRACE(route.entry);
        ASSERT_TRUE(reach([&] { return standing(HUD_Principale); })) << "the menu standing";
        ASSERT_TRUE(focusOn(h, route.entry)) << "the entry reached by the focus";
        h.confirm();
        ASSERT_TRUE(reach([&] { return inFront(route.screen); })) << route.screen << " open";
        if (route.screen == std::string(HUD_Skin)) {
            ASSERT_TRUE(reach([&] { return standing(HUD_Skin); }));
            ASSERT_TRUE(focusOn(h, MySkinsButton));
            h.confirm();
            ASSERT_TRUE(reach([&] { return inFront(HUD_MySkin); })) << "the skin viewer";
            h.back();
            ASSERT_TRUE(reach([&] { return inFront(HUD_Skin) && !shown(HUD_MySkin); })) << "back to SKINS";
        }
        h.back();
        ASSERT_TRUE(reach([&] { return !shown(route.screen) && inFront(HUD_Principale); }))
            << "back to the menu from " << route.screen;
    }
    ASSERT_TRUE(reach([&] { return standing(HUD_Principale); }));
    h.back();
    ASSERT_TRUE(reach([&] { return inFront(QuitConfirm); })) << "the question whether to quit";
    h.back(); // CANCEL
    ASSERT_TRUE(reach([&] { return !shown(QuitConfirm) && inFront(HUD_Principale); }))
        << "quitting cancelled";
    EXPECT_FALSE(rt().quitRequested());
}

TEST_F(FirstMinutes, TheKeyboardAloneTakesANewPlayerEverywhere) {
    ASSERT_NE(server.port(), 0);
    Keyboard keys;
    play(keys);
}

TEST_F(FirstMinutes, AGamepadAloneTakesANewPlayerEverywhere) {
    ASSERT_NE(server.port(), 0);
    Gamepad pad;
    ASSERT_TRUE(pad.pad.plug()) << SDL_GetError();
    play(pad);
    pad.pad.unplug();
}

} // namespace
