// The menu's blurred backdrop in a real window under a private Xvfb: the window's renderer blurs the world
// behind the menu by the "Flou" material's strength, and the blur fades out once a run starts.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <functional>

#include "content/sample_scene.hpp"
#include "foundations/names.hpp"
#include "foundations/time_scale.hpp"
#include "run/deplacemennt.hpp"
#include "run/gestion_flou.hpp"
#include "tests/window/game_window.hpp"

using namespace tessaro;

namespace {

// How sharp a picture is where it differs from another: the sum of the differences between neighbouring
// pixels, across and down, over the pixels that the two pictures do not share (the menu's widgets are
// drawn alike over both worlds and are left out).
double edgesWhereTheyDiffer(const Image24& img, const Image24& other) {
    auto at = [](const Image24& i, int x, int y, int k) {
        return static_cast<int>(
            i.rgb[(static_cast<size_t>(y) * static_cast<size_t>(i.w) + static_cast<size_t>(x)) * 3 +
                  static_cast<size_t>(k)]);
    };
    double sum = 0;
    for (int y = 0; y + 1 < img.h; ++y)
        for (int x = 0; x + 1 < img.w; ++x) {
            bool differs = false;
            for (int k = 0; k < 3; ++k)
                differs = differs || std::abs(at(img, x, y, k) - at(other, x, y, k)) > 8;
            if (!differs)
                continue;
            for (int k = 0; k < 3; ++k)
                sum += std::abs(at(img, x + 1, y, k) - at(img, x, y, k)) +
                       std::abs(at(img, x, y + 1, k) - at(img, x, y, k));
        }
    return sum;
}

// A returning player without a name or a best yet; the renderer's clock held still, each frame read back.
struct MenuBlurWindow : tessaro::testing::GameWindowTest {
    MenuBlurWindow() : GameWindowTest(640, 360) {
        game.name = "";
        game.highScore = 0;
        game.stillClock = true;
        game.readBack = true;
    }
};

TEST_F(MenuBlurWindow, TheWorldBehindTheMenuIsBlurredUntilARunStartsThenTheBlurFadesOut) {
    Runtime& rt = *game.rt;
    rt.runFrames(300); // the track ahead of the standing cube is built a piece a frame
    Scene& scene = rt.scene();
    gestionFlou* blur = nullptr;
    for (Component* c : scene.componentList())
        if (auto* b = dynamic_cast<gestionFlou*>(c))
            blur = b;
    ASSERT_TRUE(blur && blur->flou);
    EXPECT_FLOAT_EQ(blur->flou->getFloat(names::property::Size), blur->maximum);
    EXPECT_EQ(game.renderer->stats().blurs, 1);
    Image24 blurred = game.frame;

    // The same menu with the backdrop hidden: the world drawn sharp, the menu's widgets as before.
    GameObject* backdrop = scene.findAny(names::object::MenuBlur);
    ASSERT_TRUE(backdrop);
    backdrop->setActive(false);
    rt.frame();
    EXPECT_EQ(game.renderer->stats().blurs, 0);
    Image24 sharp = game.frame;
    backdrop->setActive(true);
    ASSERT_EQ(blurred.w, sharp.w);
    double soft = edgesWhereTheyDiffer(blurred, sharp), crisp = edgesWhereTheyDiffer(sharp, blurred);
    EXPECT_GT(crisp, 0);
    EXPECT_LT(soft, 0.7 * crisp) << soft << " vs " << crisp;

    // A run starts: the blur fades by 0.01 a fixed step and is gone after 301 steps.
    for (auto& o : scene.objects())
        if (o->name() == "Play")
            if (auto* b = o->getComponent<Button>())
                b->click();
    Deplacemennt* player = content::player(scene);
    ASSERT_TRUE(player);
    rt.frame();
    EXPECT_TRUE(blur->isHiding);
    int64_t steps = rt.time().fixedStepCount();
    while (rt.time().fixedStepCount() < steps + 150)
        rt.frame();
    float half = blur->flou->getFloat(names::property::Size);
    EXPECT_GT(half, 1.f);
    EXPECT_LT(half, 2.f);
    EXPECT_EQ(game.renderer->stats().blurs, 1);
    while (rt.time().fixedStepCount() < steps + 320)
        rt.frame();
    EXPECT_LE(blur->flou->getFloat(names::property::Size), blur->minimum);
    EXPECT_EQ(game.renderer->stats().blurs, 0);
}

// How two pictures of the same size differ, channel by channel: the largest difference, the mean one,
// and the share of channels off by more than 8.
struct Difference {
    int largest = 0;
    double mean = 0, over8 = 0;
};
Difference difference(const Image24& a, const Image24& b) {
    Difference d;
    double sum = 0, over = 0;
    for (size_t i = 0; i < a.rgb.size() && i < b.rgb.size(); ++i) {
        int e = std::abs(static_cast<int>(a.rgb[i]) - static_cast<int>(b.rgb[i]));
        d.largest = std::max(d.largest, e);
        sum += e;
        over += e > 8;
    }
    if (!a.rgb.empty()) {
        d.mean = sum / static_cast<double>(a.rgb.size());
        d.over8 = over / static_cast<double>(a.rgb.size());
    }
    return d;
}

// Behind a blur that covers the whole window the world is drawn straight into the blur's small copy, not
// into the window: the backdrop looks as the window's picture shrunk and blurred did.
TEST_F(MenuBlurWindow, TheWorldDrawnSmallForTheBlurLooksAsTheWindowsPictureShrunk) {
    game.rt->runFrames(30);
    const sdl::DrawStats& stats = game.renderer->stats();
    ASSERT_EQ(stats.blurs, 1);
    EXPECT_FALSE(stats.worldDrawn) << "the sharp world is drawn under a blur that hides it";
    Image24 small = game.frame;

    game.renderer->blurTheWindowsPicture(true);
    game.draw(); // the same frame again, the world into the window, shrunk from there
    EXPECT_TRUE(stats.worldDrawn);
    Image24 shrunk = game.window->readPixels();
    ASSERT_EQ(small.rgb.size(), shrunk.rgb.size());
    // Alike but for a far obstacle of a pixel or less, which one drawing catches and the other misses.
    Difference d = difference(small, shrunk);
    EXPECT_LT(d.mean, 0.5);
    EXPECT_LT(d.over8, 0.005);
    EXPECT_LE(d.largest, 48);
}

// A world standing still behind the menu keeps its blurred copy, laid again as it is; whatever changes
// what is behind makes it anew, and a copy made anew of the same world is the kept one to the last pixel.
TEST_F(MenuBlurWindow, AStillWorldKeepsItsBlurredCopyUntilWhatIsBehindChanges) {
    Runtime& rt = *game.rt;
    rt.runFrames(300); // the track ahead of the standing cube is built a piece a frame
    Scene& scene = rt.scene();
    // The world stands still: game time stopped (the gems' spin), the plinth turning by frames hidden.
    setGameTimeScale(rt.time(), 0);
    scene.findAny(names::object::MenuGemPlinth)->setActive(false);
    rt.runFrames(3);
    const sdl::DrawStats& stats = game.renderer->stats();
    rt.frame();
    ASSERT_EQ(stats.blurs, 1);
    ASSERT_EQ(stats.blurRebuilds + stats.blurRepairs, 0) << "a still world's blurred copy is redone";
    EXPECT_FALSE(stats.worldDrawn) << "the world is drawn under its kept blurred copy";
    const Image24 kept = game.frame;

    Camera* camera = nullptr;
    for (Camera* c : scene.drawables().cameras)
        if (c->isActiveAndEnabled())
            camera = c;
    ASSERT_TRUE(camera);
    Transform& cube = content::player(scene)->transform();
    gestionFlou* flou = nullptr;
    for (Component* c : scene.componentList())
        if (auto* b = dynamic_cast<gestionFlou*>(c))
            flou = b;
    ASSERT_TRUE(flou && flou->flou);
    const Color sky = camera->backgroundColor;
    const Vec3 at = cube.position();
    const float fogStart = camera->fogStart;
    const float strength = flou->flou->getFloat(names::property::Size);
    // A change of what all the world shares makes the copy anew, whole; a mesh that moves has it redone
    // where it was and where it is.
    struct Change {
        const char* what;
        bool whole;
        std::function<void()> make, undo;
    };
    const Change changes[] = {
        {"the sky's colour (a theme)", true, [&] { camera->backgroundColor = Color::rgb8(250, 200, 120); },
         [&] { camera->backgroundColor = sky; }},
        {"the camera's fog", true, [&] { camera->fogStart = fogStart / 4; },
         [&] { camera->fogStart = fogStart; }},
        // Above its maximum, which the blur's fade leaves alone.
        {"the blur's strength", true, [&] { flou->flou->setFloat(names::property::Size, strength + 1); },
         [&] { flou->flou->setFloat(names::property::Size, strength); }},
        {"a mesh moved", false,
         [&] {
             cube.setPosition(at + Vec3{0, 0, 0.6f});
         },
         [&] { cube.setPosition(at); }},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        for (int back = 0; back < 2; ++back) {
            (back ? c.undo : c.make)();
            rt.frame();
            EXPECT_EQ(stats.blurRebuilds, c.whole ? 1 : 0);
            EXPECT_EQ(stats.blurRepairs, c.whole ? 0 : 1);
            if (back)
                EXPECT_EQ(difference(game.frame, kept).largest, 0)
                    << "redone, the copy differs from the kept one";
            else
                EXPECT_GT(difference(game.frame, kept).largest, 0) << "the change does not show";
        }
        rt.frame();
        EXPECT_EQ(stats.blurRebuilds + stats.blurRepairs, 0);
        EXPECT_EQ(difference(game.frame, kept).largest, 0);
    }

    // Another window size makes it anew, and so does the way back.
    for (int i = 0; i < 2; ++i) {
        game.renderer->draw(scene, i == 0 ? game.w / 2 : game.w, i == 0 ? game.h / 2 : game.h, 0, 0);
        EXPECT_EQ(stats.blurRebuilds, 1);
    }
    rt.frame();
    EXPECT_EQ(stats.blurRebuilds + stats.blurRepairs, 0);
    EXPECT_EQ(difference(game.frame, kept).largest, 0);
}

// The menu as it is, its gems turning: each frame redoes the blur only where they moved, and shows the
// very picture of the same frame with its blurred copy made anew, whole.
TEST_F(MenuBlurWindow, TheTurningGemsRedoTheBlurWhereTheyMoveToTheLastPixelOfACopyMadeWhole) {
    Runtime& rt = *game.rt;
    rt.runFrames(300); // the track ahead of the standing cube is built a piece a frame
    const sdl::DrawStats& stats = game.renderer->stats();
    for (int i = 0; i < 6; ++i) {
        rt.runFrames(7);
        ASSERT_EQ(stats.blurs, 1);
        EXPECT_EQ(stats.blurRepairs, 1);
        EXPECT_EQ(stats.blurRebuilds, 0);
        const Image24 repaired = game.frame;
        game.renderer->forgetBlurredCopy();
        game.draw(); // the same frame again
        EXPECT_EQ(stats.blurRebuilds, 1);
        EXPECT_EQ(difference(game.window->readPixels(), repaired).largest, 0) << "frame " << i;
    }
}

} // namespace
