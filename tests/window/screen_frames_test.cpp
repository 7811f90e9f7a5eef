// Whole frames of the game in a real window under a private Xvfb, read back from the pixels: the game
// over fades out into the reload, and the frame drawn right after the reload is the finished menu
// (nothing of the run over it, nothing still laid out for the run), the same as the menu a second later.
#include <gtest/gtest.h>

#include <cstdlib>

#include "content/values.hpp"
#include "foundations/names.hpp"
#include "platform/ui_layout.hpp"
#include "run/game_over.hpp"
#include "tests/window/game_window.hpp"

using namespace tessaro;

namespace {

using GameWindow = tessaro::testing::GameWindowTest;

// The largest mean difference of one colour channel over the 40x40 blocks of two frames.
double worstBlock(const Image24& a, const Image24& b, int* bx, int* by) {
    double worst = 0;
    for (int y0 = 0; y0 + 40 <= a.h; y0 += 40)
        for (int x0 = 0; x0 + 40 <= a.w; x0 += 40) {
            long sum = 0;
            for (int y = y0; y < y0 + 40; ++y)
                for (int x = x0; x < x0 + 40; ++x)
                    for (int c = 0; c < 3; ++c) {
                        size_t i =
                            (static_cast<size_t>(y) * static_cast<size_t>(a.w) + static_cast<size_t>(x)) * 3 +
                            static_cast<size_t>(c);
                        sum += std::abs(a.rgb[i] - b.rgb[i]);
                    }
            double mean = static_cast<double>(sum) / (40 * 40 * 3);
            if (mean > worst) {
                worst = mean;
                *bx = x0;
                *by = y0;
            }
        }
    return worst;
}

TEST_F(GameWindow, TheGameOverFadesIntoTheFinishedMenu) {
    Runtime* rt = game.rt.get();
    auto player = [&]() -> Deplacemennt& { return game.player(); };
    rt->runFrames(100);
    ASSERT_TRUE(game.startRun());
    rt->runFrames(100);
    Vec3 at = player().transform().position();
    player().transform().setPosition({at.x, at.y, 11}); // over the track's edge: the cube falls
    for (int i = 0; i < 1000 && !player().gameOverRan(); ++i)
        rt->frame();
    ASSERT_TRUE(player().gameOverRan());

    // The game-over screen, then the exit fade, which ends just before the reload: no blank screen
    // held while the game's figures are banked.
    game.widgetsOnly = true;
    int64_t loads = rt->sceneLoads();
    auto* fade = rt->scene().findAny(names::object::ExitFade)->getComponent<Widget>();
    double fadeFrom = -1, blankFrom = -1;
    while (rt->sceneLoads() == loads && rt->time().realTimePrecise() < 60) {
        float a = fade->gameObject().activeInHierarchy() ? widgetAlpha(*fade) : 0;
        double now = rt->time().realTimePrecise();
        if (a > 0.01f && fadeFrom < 0)
            fadeFrom = now;
        if (a > 0.99f && blankFrom < 0)
            blankFrom = now;
        rt->frame();
    }
    ASSERT_NE(rt->sceneLoads(), loads) << "no reload after the game over";
    double reloadAt = rt->time().realTimePrecise();
    ASSERT_GE(fadeFrom, 0) << "no exit fade";
    ASSERT_GE(blankFrom, 0) << "the exit fade never covered the run";
    EXPECT_NEAR(blankFrom - fadeFrom, content::kExitFadeSeconds, 0.1) << "the fade's own length";
    EXPECT_LE(reloadAt - blankFrom, rewind::kExitSeconds - content::kExitFadeSeconds + 0.05)
        << "the blank screen is held before the reload";
    EXPECT_GE(fadeFrom, 0.5) << "the game-over screen did not show before the fade";
    Image24 first = game.shot("reload_first_frame.png");
    ASSERT_EQ(first.w, 1280);
    ASSERT_EQ(first.h, 720);

    // Logically: the run's widgets hidden, the menu at its place, whole.
    Scene& s = rt->scene();
    Deplacemennt& p = player();
    EXPECT_FALSE(p.Strt);
    EXPECT_FALSE(p.Score->isActiveAndEnabled()) << "the run's score over the menu";
    EXPECT_FALSE(p.ButtonPause->activeInHierarchy()) << "the pause button over the menu";
    auto* menu = s.find(names::object::HUD_Principale)->getComponent<Widget>();
    EXPECT_EQ(widgetAlpha(*menu), 1);
    EXPECT_EQ(menu->rect.offset, (Vec2{0, 0}));
    for (GameObject* o : {s.findAny(names::object::HUD_Decor), s.findAny(names::object::HUD_GameOver),
                          s.findAny(names::object::ExitFade)})
        EXPECT_TRUE(!o->activeInHierarchy() || widgetAlpha(*o->getComponent<Widget>()) < 0.01f) << o->name();

    // On the pixels: the same picture as the menu a second later, block by block.
    rt->runFrames(100);
    Image24 later = game.shot("reload_menu_later.png");
    int bx = 0, by = 0;
    double worst = worstBlock(first, later, &bx, &by);
    EXPECT_LT(worst, 2) << "the first frame differs from the settled menu around " << bx << "," << by
                        << " (from the top left)";
}

} // namespace
