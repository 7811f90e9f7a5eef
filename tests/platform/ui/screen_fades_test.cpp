// Screens as drawn: one that shows while another slides away waits for it to go, so no frame draws both;
// one that shows alone fades in; each within a few tenths of a second; a new scene's screens are drawn
// whole from its first frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/runtime/runtime.hpp"
#include "platform/ui/screen_fades.hpp"
#include "platform/ui/ui_layout.hpp"
#include "platform/ui/ui_navigation.hpp"
#include "platform/ui/widgets.hpp"

using namespace tessaro;

namespace {

struct Fades : ::testing::Test {
    Runtime rt{{}};
    ScreenFades fades;
    Panel* menu = nullptr;
    Panel* shop = nullptr;
    Panel* over = nullptr;
    double now = 0;
    void SetUp() override {
        rt.registerScene("T", [this](Scene& s) {
            GameObject& canvas = s.create("Canvas");
            canvas.addComponent<Canvas>();
            auto screen = [&](const char* name) {
                GameObject& o = s.create(name, &canvas);
                o.addComponent<ScreenControls>();
                return &o.addComponent<Panel>();
            };
            menu = screen("Menu");
            shop = screen("Shop");
            over = screen("Game over");
            shop->gameObject().setActive(false);
            over->gameObject().setActive(false);
        });
        rt.loadScene("T");
        rt.frame();
    }
    // The opacity a screen is drawn with this frame.
    float drawn(const Panel* p) const {
        return p->gameObject().activeInHierarchy() ? widgetAlpha(*p) * fades.factor(p->gameObject()) : 0;
    }
    void step(double seconds = 0.01) {
        now += seconds;
        fades.update(rt.scene(), now);
    }
};

TEST_F(Fades, AScreenComingWhileTheMenuSlidesAwayWaitsForItThenFadesIn) {
    step();
    EXPECT_EQ(drawn(menu), 1);
    // The menu's own slide takes half a second; the shop shows in the same frame as the press.
    bool bothAtOnce = false;
    int shopWhole = -1, menuGone = -1;
    for (int f = 0; f < 60; ++f) {
        menu->alpha = std::max(0.f, 1 - static_cast<float>(f + 1) / 50);
        if (f == 0)
            shop->gameObject().setActive(true);
        step();
        bothAtOnce = bothAtOnce || (drawn(menu) > 0.02f && drawn(shop) > 0.02f);
        if (menuGone < 0 && drawn(menu) <= 0.002f)
            menuGone = f;
        if (shopWhole < 0 && drawn(shop) == 1)
            shopWhole = f;
    }
    EXPECT_FALSE(bothAtOnce);
    EXPECT_GE(menuGone, 0);
    EXPECT_LE(menuGone, ScreenFades::kOut * 100 + 1);
    EXPECT_GT(shopWhole, menuGone);
    EXPECT_LE(shopWhole, (ScreenFades::kOut + ScreenFades::kIn) * 100 + 2);

    // Back: the shop goes at once and the menu slides in by its own animation, drawn as it is.
    shop->gameObject().setActive(false);
    for (int f = 0; f < 50; ++f) {
        menu->alpha = static_cast<float>(f + 1) / 50;
        step();
        EXPECT_FLOAT_EQ(drawn(menu), menu->alpha);
    }
}

TEST_F(Fades, AScreenShownAloneFadesInEasedAndAFreshSceneIsWholeAtOnce) {
    step();
    menu->gameObject().setActive(false);
    over->gameObject().setActive(true);
    std::vector<float> seen;
    for (int f = 0; f < 30; ++f) {
        step();
        seen.push_back(drawn(over));
    }
    EXPECT_LT(seen.front(), 0.1f);
    for (size_t i = 1; i < seen.size(); ++i)
        EXPECT_GE(seen[i], seen[i - 1]);
    EXPECT_LT(seen[ScreenFades::kIn * 100 / 2 - 3], 0.5f); // eased: slow at first
    EXPECT_EQ(seen[ScreenFades::kIn * 100 + 1], 1);

    // A clock that stands still (drawn at realTime 0): frames count instead.
    over->gameObject().setActive(false);
    step();
    over->gameObject().setActive(true);
    for (int f = 0; f < 20; ++f)
        step(0);
    EXPECT_EQ(drawn(over), 1);

    // After a reload every screen of the new scene is drawn as it is in its first frame.
    rt.loadSceneAsync("T");
    rt.frame();
    menu->alpha = 1;
    shop->gameObject().setActive(true);
    step();
    EXPECT_EQ(drawn(menu), 1);
    EXPECT_EQ(drawn(shop), 1);
}

} // namespace
