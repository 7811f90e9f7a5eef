// The window closed, or its focus lost and then the game killed, in the middle of a roulette draw and of a
// daily reward: SDL's own close and focus events reach the game as the window's loop hands them on (a close
// shuts the game down, which saves; a focus loss saves). The next launch finds the store before or after
// the step, never between.
#include <gtest/gtest.h>

#include <SDL.h>

#include <functional>
#include <string>
#include <vector>

#include "collection/skin.hpp"
#include "foundations/names.hpp"
#include "platform/headless/fixed_calendar.hpp"
#include "tests/game/game_fixture.hpp"
#include "tests/support/store_figures.hpp"
#include "tests/window/game_window.hpp"

using namespace tessaro;

namespace {

enum class Ending { Closed, FocusLostThenKilled };

bool shown(Scene& s, const char* name) {
    GameObject* o = s.findAny(name);
    return o && o->activeInHierarchy();
}

void click(Scene& s, const char* name) {
    GameObject* o = s.findAny(name);
    ASSERT_NE(o, nullptr) << name;
    o->getComponent<Button>()->click();
}

struct Moment {
    const char* name;
    // Plays up to the moment (from the scene's first frame on).
    std::function<void(Runtime&)> playTo;
};

struct StoreQuitWindow : tessaro::testing::WindowTest {
    FixedCalendar calendar{{2026, 3, 1, 8, 0, 0}};

    // One game in a window, from `saved` (nothing: a first launch), played to the moment and ended there;
    // returns what it left saved.
    std::map<std::string, PrefValue, std::less<>>
    endAt(const std::map<std::string, PrefValue, std::less<>>& saved, const Moment& m, Ending ending) {
        tessaro::testing::GameWindow game;
        game.sdlInput = true;
        game.drawing = false;
        game.storage.saved = saved;
        game.prefs = Preferences(&game.storage);
        std::string err;
        EXPECT_TRUE(game.openWindow(640, 360, &err)) << err;
        game.services.calendar = &calendar;
        EXPECT_TRUE(game.start(&err)) << err;
        if (!game.rt)
            return {};
        Runtime& rt = *game.rt;
        m.playTo(rt);
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = SDL_GetWindowID(game.window->handle());
        e.window.event = ending == Ending::Closed ? SDL_WINDOWEVENT_CLOSE : SDL_WINDOWEVENT_FOCUS_LOST;
        SDL_PushEvent(&e);
        // What the window's loop does with the signals after a frame.
        for (int i = 0; i < 10; ++i) {
            rt.frame();
            sdl::WindowSignals s = game.windowInput->takeSignals();
            if (s.suspend == 1) {
                rt.setSuspended(true);
                break; // and the game is killed: nothing more is saved
            }
            if (s.quit) {
                rt.shutdown();
                break;
            }
        }
        auto left = game.storage.saved;
        game.close();
        return left;
    }
};

struct Case {
    const char* moment;
    Ending ending;
};

TEST_F(StoreQuitWindow, ADrawClosedOrKilledAtAnyMomentIsBeforeOrAfterAtTheNextLaunch) {
    auto openAndLaunch = [](Runtime& rt) {
        rt.runFrames(5);
        click(rt.scene(), names::object::RouletteButton);
        for (int i = 0; i < 400 && !shown(rt.scene(), names::object::Launch); ++i)
            rt.frame();
        rt.runFrames(60);
        click(rt.scene(), names::object::Launch);
    };
    const Moment moments[] = {
        {"before the push",
         [&](Runtime& rt) {
             openAndLaunch(rt);
             rt.runFrames(150);
         }},
        {"just paid",
         [&](Runtime& rt) {
             openAndLaunch(rt);
             rt.runFrames(205);
         }},
        {"6 s into the draw",
         [&](Runtime& rt) {
             openAndLaunch(rt);
             rt.runFrames(600);
         }},
        {"the skin shown",
         [&](Runtime& rt) {
             openAndLaunch(rt);
             for (int i = 0; i < 3000 && !shown(rt.scene(), names::object::HUD_Récompense); ++i)
                 rt.frame();
         }},
    };
    std::map<std::string, PrefValue, std::less<>> fresh;
    {
        tessaro::testing::GameWindow first; // a first launch, with 10000 gems
        std::string err;
        ASSERT_TRUE(first.openWindow(640, 360, &err)) << err;
        first.services.calendar = &calendar;
        ASSERT_TRUE(first.start(&err)) << err;
        first.rt->runFrames(2);
        first.prefs.setInt(keys::Coin, 10000);
        first.rt->shutdown();
        fresh = first.storage.saved;
    }
    const std::vector<std::string> skins =
        content::skinShop(tessaro::test::GameFixture(fresh).rt.scene())->catalogueNames();
    for (const Moment& m : moments)
        for (Ending ending : {Ending::Closed, Ending::FocusLostThenKilled}) {
            SCOPED_TRACE(std::string(m.name) +
                         (ending == Ending::Closed ? ", closed" : ", focus lost, killed"));
            tessaro::test::GameFixture next(endAt(fresh, m, ending));
            const Preferences& p = next.prefs;
            const int won = tessaro::test::ownedSkins(p, skins) - 1; // besides the free skin
            EXPECT_FALSE(p.hasKey(keys::DrawPaid));
            const bool before = p.getInt(keys::Coin) == 10000 && p.getInt(keys::SkinPrix) == 0 && won == 0;
            const bool after = p.getInt(keys::Coin) == 9995 && p.getInt(keys::SkinPrix) == 1 && won == 1;
            EXPECT_TRUE(before || after) << "wallet " << p.getInt(keys::Coin) << ", draws paid "
                                         << p.getInt(keys::SkinPrix) << ", skins won " << won;
            EXPECT_EQ(after, std::string_view(m.name) != "before the push");
        }
}

TEST_F(StoreQuitWindow, ADailyRewardClosedOrKilledWithThePanelUpIsPaidAtTheNextLaunch) {
    const Moment moments[] = {
        {"the panel up", [](Runtime& rt) { rt.runFrames(3); }},
        {"the panel closed",
         [](Runtime& rt) {
             rt.runFrames(3);
             click(rt.scene(), names::object::DailyClose);
             rt.runFrames(2);
         }},
    };
    // A returning player, the last reward 13 hours ago.
    const std::map<std::string, PrefValue, std::less<>> saved = {
        {std::string(keys::firstLaunch), 1},
        {std::string(keys::Coin), 100},
        {std::string(keys::CoinAll), 0},
        {std::string(keys::GemmesM), 1},
        {std::string(keys::Tuto), 1},
        {std::string(keys::reverse), 1},
        {std::string(keys::Time), formatDateTime(calendar.now().plusSeconds(-13 * 3600))}};
    for (const Moment& m : moments)
        for (Ending ending : {Ending::Closed, Ending::FocusLostThenKilled}) {
            SCOPED_TRACE(std::string(m.name) +
                         (ending == Ending::Closed ? ", closed" : ", focus lost, killed"));
            tessaro::test::GameFixture next(endAt(saved, m, ending));
            const Preferences& p = next.prefs;
            EXPECT_FALSE(p.hasKey(keys::DailyRewardOwed));
            EXPECT_EQ(p.getInt(keys::Day), 1);
            EXPECT_EQ(p.getString(keys::Time), formatDateTime(calendar.now()));
            EXPECT_EQ(p.getInt(keys::Coin), 150);
            EXPECT_EQ(p.getInt(keys::CoinAll), 50);
        }
}

} // namespace
