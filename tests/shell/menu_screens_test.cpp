/*
 * Walks through the main menu's routes: pressing an entry must open its screen after the right
 * number of frames, and pressing back must restore the main menu. The fixture builds one scene
 * from the kMenuRoutes table and wires MenuScreens to GestionHUD, GestionAnimation and two
 * animators. A single test then takes the routes in table order within that same scene, so each
 * one starts from the state the previous back button left.
 */
#include <gtest/gtest.h>

#include "platform/runtime/runtime.hpp"
#include "shell/menu_screens.hpp"

using namespace tessaro;

namespace {

// The menu's routes on bare objects: a main menu with its state machine, a camera state machine, and for
// each route an entry, a hidden screen and a back button.
struct Menu : ::testing::Test {
    Runtime rt{{}};
    MenuScreens* menu = nullptr;
    Animator* mainMenuAnimator = nullptr;
    Animator* camera = nullptr;
    void SetUp() override {
        rt.registerScene("T", [this](Scene& s) {
            GameObject& mainMenu = s.create("main menu");
            mainMenuAnimator = &mainMenu.addComponent<Animator>();
            // Starts true, the state in which the main menu is in place; opening a screen from it
            // is expected to turn this false.
            mainMenuAnimator->addParameter(names::param::Active, true);
            camera = &s.create("camera").addComponent<Animator>();
            camera->addParameter(names::param::Skin);
            camera->addParameter(names::param::Amélioration);
            GameObject& manager = s.create("manager");
            auto& hud = manager.addComponent<GestionHUD>();
            auto& animations = manager.addComponent<GestionAnimation>();
            animations.animatorHUDPrincipale = mainMenuAnimator;
            hud.HUD_Basique = &mainMenu;
            menu = &manager.addComponent<MenuScreens>();
            menu->mainMenu = &mainMenu;
            menu->hud = &hud;
            menu->animations = &animations;
            menu->cameraAnimator = camera;
            // screens[i] belongs to kMenuRoutes[i]; the test relies on both having the same order.
            for (size_t i = 0; i < kMenuRouteCount; ++i) {
                GameObject& screen = s.create(kMenuRoutes[i].screen);
                screen.setActive(false);
                menu->screens[i] = {&s.create(kMenuRoutes[i].entry).addComponent<Button>(), &screen,
                                    &s.create("back").addComponent<Button>()};
                // These two screens are shown by GestionHUD after its wait, so it needs its own
                // pointer to the same object that MenuScreens holds.
                if (kMenuRoutes[i].arrival == Arrival::SkinShop)
                    hud.HUD_Skin = &screen;
                if (kMenuRoutes[i].arrival == Arrival::Roulette)
                    hud.HUD_roullette = &screen;
            }
        });
        rt.loadScene("T");
        rt.frame();
    }
};

TEST_F(Menu, EachEntryOpensItsScreenAndItsBackButtonReturnsToTheMainMenu) {
    struct Case {
        const char* entry;
        int frames;             // until the screen shows (0: at once; -1: the entry's owner opens it)
        const char* cameraView; // held true while the screen is open
    };
    const Case cases[] = {
        {names::object::SkinsButton, 120, names::param::Skin},            // GestionHUD's 1.2 s transition
        {names::object::RouletteButton, 100, names::param::Amélioration}, // its 1.0 s transition
        {names::object::UpgradesButton, 0, names::param::Amélioration},
        {names::object::DecorButton, 0, nullptr},
        {names::object::MissionsButton, 0, nullptr},
        {names::object::RankingButton, -1, nullptr}, // the leaderboard client's entry
        {names::object::SettingsButton, 0, nullptr},
    };
    // A route added to the table without a case here stops the test, before the loop could read
    // past the end of cases.
    ASSERT_EQ(std::size(cases), kMenuRouteCount);
    for (size_t i = 0; i < kMenuRouteCount; ++i) {
        const Case& c = cases[i];
        ASSERT_STREQ(kMenuRoutes[i].entry, c.entry);
        MenuScreens::Screen& route = menu->screens[i];
        route.entry->click();
        // For -1 the click must leave the main menu where it is, with Active still true; for 0 or
        // more it must have slid away at once, even when the screen itself comes later.
        bool slidAway = c.frames >= 0;
        EXPECT_EQ(mainMenuAnimator->getBool(names::param::Active), !slidAway) << c.entry;
        if (c.cameraView) {
            EXPECT_TRUE(camera->getBool(c.cameraView)) << c.entry;
        }
        // A screen already active right after the click counts as 0 and skips the loop. The skin
        // screen is still hidden, so the loop runs until it shows at f = 120. With 200 frames as
        // the limit, a screen that stays hidden leaves -1.
        int shownAfter = route.screen->activeSelf() ? 0 : -1;
        for (int f = 1; f <= 200 && shownAfter < 0; ++f) {
            rt.frame();
            if (route.screen->activeSelf())
                shownAfter = f;
        }
        EXPECT_EQ(shownAfter, c.frames) << c.entry;

        // Puts each route in the same open state before going back. The ranking screen was never
        // opened by its entry, so without this its back button would have nothing to undo.
        route.screen->setActive(true);
        menu->mainMenu->setActive(false);
        route.back->click();
        EXPECT_FALSE(route.screen->activeSelf()) << c.entry;
        EXPECT_TRUE(menu->mainMenu->activeSelf()) << c.entry;
        EXPECT_TRUE(mainMenuAnimator->getBool(names::param::Active)) << c.entry;
        // Both camera views must be off whichever route was open, or the next route would begin
        // with the camera turned away.
        EXPECT_FALSE(camera->getBool(names::param::Skin) || camera->getBool(names::param::Amélioration))
            << c.entry;
    }
}

} // namespace
