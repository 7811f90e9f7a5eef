// A window resized while the game runs (a landscape window dragged into a portrait one, then back): the
// game lays its screens out for the new size at once and a click lands on the button drawn there. Real
// window under a private Xvfb, SDL's own resize and mouse events.
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>

#include "platform/ui/ui_layout.hpp"
#include "run/deplacemennt.hpp"
#include "tests/window/game_window.hpp"

using namespace tessaro;

namespace {

void click(SDL_Window* window, int x, int y) {
    for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
        SDL_Event e{};
        e.type = type;
        e.button.windowID = SDL_GetWindowID(window);
        e.button.which = 0;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        e.button.x = x;
        e.button.y = y;
        SDL_PushEvent(&e);
    }
}

// A screen that a portrait window fits in.
struct LiveResize : tessaro::testing::SdlEventsGameTest {
    LiveResize() : SdlEventsGameTest(1280, 720, "1920x1920x24") {
        game.name = "Resizer";
        game.highScore = 0;
    }
};

} // namespace

TEST_F(LiveResize, TheScreensFollowTheWindowAsItIsResizedAndClicksLandOnWhatIsDrawn) {
    Runtime& rt = *game.rt;
    rt.runFrames(100);
    Widget* play = rt.scene().findAny("Play")->getComponent<Widget>();
    ASSERT_NE(play, nullptr);
    const ScreenRect landscape = widgetRect(*play, 1280, 720);

    // Resized as a window manager does it: the game sees the new size within a few frames.
    auto resize = [&](int w, int h) {
        SDL_SetWindowSize(game.window->handle(), w, h);
        for (int i = 0; i < 200 && (rt.input().screenWidth() != w || rt.input().screenHeight() != h); ++i) {
            SDL_Delay(5);
            rt.frame();
        }
        EXPECT_EQ(rt.input().screenWidth(), w);
        EXPECT_EQ(rt.input().screenHeight(), h);
        int dw = 0, dh = 0;
        game.window->drawableSize(dw, dh);
        EXPECT_EQ(dw, w); // what the next frame is drawn at
        EXPECT_EQ(dh, h);
    };
    resize(720, 1280);
    const ScreenRect portrait = widgetRect(*play, 720, 1280);
    // The portrait layout puts PLAY elsewhere than the landscape one: a click where the landscape
    // button was must miss it, one on the portrait button must press it.
    ASSERT_FALSE(portrait.contains(landscape.center()));
    resize(1280, 720);
    resize(720, 1280);
    Deplacemennt* p = content::player(rt.scene());
    const Vec2 at = portrait.center(); // bottom-left origin; SDL's y grows downwards
    click(game.window->handle(), static_cast<int>(at.x), 1280 - static_cast<int>(at.y));
    for (int i = 0; i < 1000 && !p->Strt; ++i)
        rt.frame();
    EXPECT_TRUE(p->Strt) << "the click at " << at.x << "," << at.y << " missed PLAY";
}
