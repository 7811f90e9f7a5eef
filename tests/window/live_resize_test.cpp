// A window resized while the game runs (a landscape window dragged into a portrait one, then back): the
// game lays its screens out for the new size at once and a click lands on the button drawn there. Real
// window under a private Xvfb, SDL's own resize and mouse events.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>

#include "content/sample_scene.hpp"
#include "foundations/keys.hpp"
#include "foundations/names.hpp"
#include "platform/bullet/bullet_physics.hpp"
#include "platform/runtime.hpp"
#include "platform/sdl/sdl_window.hpp"
#include "platform/sdl/window_input.hpp"
#include "platform/ui_layout.hpp"
#include "run/deplacemennt.hpp"
#include "tests/window/xvfb_display.hpp"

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

} // namespace

TEST(LiveResize, TheScreensFollowTheWindowAsItIsResizedAndClicksLandOnWhatIsDrawn) {
    tessaro::testing::XvfbDisplay x("1920x1920x24");
    if (!x.ok())
        GTEST_SKIP() << "no X server for the window test: " << x.whyNot();
    setenv("DISPLAY", x.name().c_str(), 1);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    std::string err;
    auto window = sdl::Window::open("resize", 1280, 720, &err);
    ASSERT_TRUE(window) << err;
    {
        MemoryPreferencesStorage storage;
        Preferences prefs(&storage);
        prefs.setInt(keys::Tuto, 1); // a returning player's: no direction screen, no tutorial
        prefs.setInt(keys::reverse, 1);
        prefs.setString(keys::Name, "Resizer");
        EventInput events;
        Runtime::Services s;
        s.prefs = &prefs;
        s.physics = [] { return makeBulletPhysicsWorld(); };
        Runtime rt(s);
        sdl::WindowInput input(*window, events);
        rt.setInputSource(&input);
        content::registerScenes(rt);
        rt.loadScene(names::SampleScene);
        rt.runFrames(100);
        Widget* play = rt.scene().findAny("Play")->getComponent<Widget>();
        ASSERT_NE(play, nullptr);
        const ScreenRect landscape = widgetRect(*play, 1280, 720);

        // Resized as a window manager does it: the game sees the new size within a few frames.
        auto resize = [&](int w, int h) {
            SDL_SetWindowSize(window->handle(), w, h);
            for (int i = 0; i < 200 && (rt.input().screenWidth() != w || rt.input().screenHeight() != h);
                 ++i) {
                SDL_Delay(5);
                rt.frame();
            }
            EXPECT_EQ(rt.input().screenWidth(), w);
            EXPECT_EQ(rt.input().screenHeight(), h);
            int dw = 0, dh = 0;
            window->drawableSize(dw, dh);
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
        click(window->handle(), static_cast<int>(at.x), 1280 - static_cast<int>(at.y));
        for (int i = 0; i < 1000 && !p->Strt; ++i)
            rt.frame();
        EXPECT_TRUE(p->Strt) << "the click at " << at.x << "," << at.y << " missed PLAY";
        rt.shutdown();
    }
    window.reset();
    SDL_Quit();
}
