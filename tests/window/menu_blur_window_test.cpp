// The menu's blurred backdrop in a real window under a private Xvfb: the window's renderer blurs the world
// behind the menu by the "Flou" material's strength, and the blur fades out once a run starts.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>

#include "content/sample_scene.hpp"
#include "foundations/names.hpp"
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
    rt.runFrames(30);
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

} // namespace
