// The menu, a run and its end drawn in real windows of every shape (one private Xvfb with a 4K screen),
// checked on what the window's renderer drew: every widget lies inside the window, texts as rasterised
// are readable and inside it too, and the run's HUD is drawn in its corners. Each shot is written as
// shape_<window>_<state>.png in the temporary directory, to be looked at.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "foundations/names.hpp"
#include "platform/ui/ui_layout.hpp"
#include "tests/window/game_window.hpp"
#include "tests/window/xvfb_display.hpp"

using namespace tessaro;

namespace {

struct Shape {
    int w, h;
    const char* name;
};
constexpr Shape kShapes[] = {
    {1280, 720, "landscape"}, {720, 1280, "portrait"}, {2560, 1080, "ultra-wide"}, {3840, 2160, "4K"}};

// A text whose rasterised line is lower than this (screen pixels: a 10 px font) is hard to read in a
// window whose shorter side is 720 pixels or more.
constexpr float kReadableLine = 12;

bool bleeds(const Widget& w) {
    for (const GameObject* o = &w.gameObject(); o; o = o->parent())
        if (const Widget* p = o->getComponent<Widget>(); p && p->rect.bleeds)
            return true;
    return false;
}

std::string describe(const sdl::DrawnWidget& d, float x, float y, float w, float h) {
    return d.widget->gameObject().name() + " at " + std::to_string(static_cast<int>(x)) + "," +
           std::to_string(static_cast<int>(y)) + " size " + std::to_string(static_cast<int>(w)) + "x" +
           std::to_string(static_cast<int>(h));
}

// What is wrong with the frame the window drew last.
std::vector<std::string> drawnFaults(const tessaro::testing::GameWindow& g) {
    std::vector<std::string> faults;
    float W = static_cast<float>(g.w), H = static_cast<float>(g.h);
    auto outside = [&](float x, float y, float w, float h) {
        return x < -0.5f || y < -0.5f || x + w > W + 0.5f || y + h > H + 0.5f;
    };
    for (const sdl::DrawnWidget& d : g.drawn) {
        if (d.w <= 0 || d.h <= 0 || bleeds(*d.widget))
            continue;
        if (outside(d.x, d.y, d.w, d.h))
            faults.push_back("outside the window: " + describe(d, d.x, d.y, d.w, d.h));
        if (d.textH <= 0)
            continue;
        const std::string& text = static_cast<const Text&>(*d.widget).text;
        // A text in a scroll view shows only through it (the view itself is checked).
        bool clipped = d.textX < d.x - 0.5f || d.textX + d.textW > d.x + d.w + 0.5f;
        if (!clipped && outside(d.textX, d.textY, d.textW, d.textH))
            faults.push_back("text outside the window: " + describe(d, d.textX, d.textY, d.textW, d.textH) +
                             " \"" + text + "\"");
        if (d.textH < kReadableLine)
            faults.push_back("text too small: " + describe(d, d.textX, d.textY, d.textW, d.textH) + " \"" +
                             text + "\"");
    }
    return faults;
}

const sdl::DrawnWidget* drawnNamed(const tessaro::testing::GameWindow& g, const char* name) {
    for (const sdl::DrawnWidget& d : g.drawn)
        if (d.widget->gameObject().name() == name)
            return &d;
    return nullptr;
}

struct WindowShapes : ::testing::Test {
    tessaro::testing::XvfbDisplay x{"3840x2160x24"};
    void SetUp() override {
        if (!x.ok())
            GTEST_SKIP() << "no X server for the window test: " << x.whyNot();
        setenv("DISPLAY", x.name().c_str(), 1);
        // SDL's link to the X server stays open from one window to the next: the server resets once its
        // last client leaves, and a window opened meanwhile finds no display.
        video = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    }
    void TearDown() override {
        if (video)
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    bool video = false;
};

TEST_F(WindowShapes, TheMenuARunAndItsEndDrawWholeInEveryWindowWithTheHudInItsCorners) {
    for (const Shape& shape : kShapes) {
        SCOPED_TRACE(shape.name);
        tessaro::testing::GameWindow g;
        std::string err;
        ASSERT_TRUE(g.open(shape.w, shape.h, &err)) << err;
        Runtime& rt = *g.rt;
        // Only the frames before a shot are drawn (the screens' fades need a few): software 4K is slow.
        auto shoot = [&](const char* state) {
            g.drawing = true;
            rt.runFrames(30);
            g.drawing = false;
            Image24 img = g.shot(std::string("shape_") + shape.name + "_" + state + ".png");
            EXPECT_EQ(img.w, shape.w);
            EXPECT_EQ(img.h, shape.h);
            EXPECT_GT(g.drawn.size(), 5u) << state;
            for (const std::string& fault : drawnFaults(g))
                ADD_FAILURE() << state << ": " << fault;
        };
        g.drawing = false;
        rt.runFrames(100);
        shoot("menu");

        ASSERT_TRUE(g.startRun());
        rt.runFrames(200);
        shoot("run");
        float W = static_cast<float>(shape.w), H = static_cast<float>(shape.h);
        float margin = 0.1f * std::min(W, H);
        const sdl::DrawnWidget* pause = drawnNamed(g, names::object::ButtonPause);
        const sdl::DrawnWidget* wallet = drawnNamed(g, "Wallet");
        const sdl::DrawnWidget* score = drawnNamed(g, "Score");
        ASSERT_TRUE(pause && wallet && score);
        EXPECT_LT(pause->x, margin);
        EXPECT_GT(pause->y + pause->h, H - margin);
        EXPECT_GT(wallet->x + wallet->w, W - margin);
        EXPECT_GT(wallet->y + wallet->h, H - margin);
        EXPECT_NEAR(score->x + score->w / 2, W / 2, 2);
        EXPECT_GT(score->y + score->h, H - margin);

        Vec3 at = g.player().transform().position();
        g.player().transform().setPosition({at.x, at.y, 11}); // over the track's edge: the cube falls
        GameObject* over = rt.scene().findAny(names::object::HUD_GameOver);
        for (int i = 0; i < 1000 && !over->activeInHierarchy(); ++i)
            rt.frame();
        ASSERT_TRUE(over->activeInHierarchy());
        shoot("game_over");
        // The best beside the score, a standing one too.
        const sdl::DrawnWidget* best = drawnNamed(g, "highScoreReward");
        ASSERT_TRUE(best);
        EXPECT_GT(best->textH, 0);
        EXPECT_EQ(static_cast<const Text*>(best->widget)->text, "5");
    }
}

} // namespace
