// The upgrades' camera view is the roulette's: with the roulette put away, the upgrades bring their own
// stage there, the worn skin turning left of their lines, and take it away with their screen.
#include <gtest/gtest.h>

#include <cmath>
#include <string_view>

#include "collection/gestion_upgrades.hpp"
#include "platform/ui/ui_layout.hpp"
#include "tests/collection/collection_fixture.hpp"

using namespace tessaro;
using test::CollectionFixture;

namespace {

TEST(UpgradesStage, TheViewShowsTheWornSkinLeftOfTheLinesUntilTheScreenCloses) {
    CollectionFixture g;
    g.prefs.setInt(keys::Skin, 3); // worn since the scene loaded: the stage dresses at each opening
    GameObject* stage = g.rt.scene().findAny(names::object::UpgradesStage);
    ASSERT_NE(stage, nullptr);
    auto* cube = stage->getComponentInChildren<affichageCube>();
    ASSERT_NE(cube, nullptr);
    EXPECT_FALSE(stage->activeInHierarchy()) << "nothing of it in the menu";

    g.press(names::object::UpgradesButton);
    g.rt.runFrames(150); // the camera's 1 s move to the shared view, and some
    EXPECT_TRUE(stage->activeInHierarchy());
    EXPECT_FALSE(g.shown(names::object::MenuBlur)) << "the stage is shown sharp";
    ASSERT_NE(cube->preview(), nullptr);
    EXPECT_EQ(cube->preview()->name(), g.skin().Skin1[3]->name() + "(Clone)");

    // In view, left of the card of lines and level with it.
    auto* shop = g.rt.scene().findAny(names::object::Upgrades)->getComponent<gestionUpgrades>();
    GameObject* card = shop->Button_GemmesCollected->gameObject().parent()->parent();
    ScreenRect lines = widgetRect(*card->getComponent<Widget>(), 1920, 1080);
    Vec2 at = g.onScreen(cube->gameObject());
    EXPECT_GT(at.x, 150);
    EXPECT_LT(at.x, lines.x - 150);
    EXPECT_GT(at.y, lines.y);
    EXPECT_LT(at.y, lines.y + lines.h);

    g.press(names::object::UpgradesBack);
    g.rt.runFrames(2);
    EXPECT_FALSE(stage->activeInHierarchy());
    EXPECT_TRUE(g.shown(names::object::MenuBlur)) << "the menu's blurred world is back";
}

} // namespace

// The roulette's view and the upgrades' (the same camera pose) show their backdrop to the window's edges in
// every shape of window: the 3D view keeps a 16:9 view's width, so a portrait one sees far more height
// (the roulette's closes in on its strip there; the upgrades keep the camera's own view).
TEST(UpgradesStage, EachBackdropFillsItsViewInEveryWindowShape) {
    struct View {
        const char* entry;
        const char* backdrop;
    };
    for (View v : {View{names::object::RouletteButton, names::object::RouletteBackdrop},
                   View{names::object::UpgradesButton, names::object::UpgradesBackdrop}}) {
        CollectionFixture g;
        g.press(v.entry);
        g.rt.runFrames(150); // the camera's move to the view
        GameObject* backdrop = g.rt.scene().findAny(v.backdrop);
        ASSERT_NE(backdrop, nullptr) << v.backdrop;
        ASSERT_TRUE(backdrop->activeInHierarchy()) << v.backdrop;
        const Vec3 centre = backdrop->transform().position(), size = backdrop->transform().lossyScale();
        const Camera& camera = *g.skin().mainCamera;
        const float own = camera.fieldOfView;
        const bool upgrades = v.entry == std::string_view(names::object::UpgradesButton);
        for (Vec2 window : {Vec2{1280, 720}, Vec2{720, 1280}, Vec2{1080, 2400}, Vec2{2560, 1080}}) {
            g.useWindow(window.x, window.y);
            g.rt.runFrames(2);
            if (upgrades || window.x > window.y) {
                EXPECT_EQ(camera.fieldOfView, own) << v.backdrop << " in " << window.x << "x" << window.y;
            } else {
                EXPECT_LT(camera.fieldOfView, own)
                    << "the roulette's close-up in " << window.x << "x" << window.y;
            }
            for (Vec2 corner : {Vec2{0, 0}, Vec2{1, 0}, Vec2{0, 1}, Vec2{1, 1}}) {
                Ray ray =
                    screenPointToRay(camera, {corner.x * window.x, corner.y * window.y}, window.x, window.y);
                ASSERT_GT(ray.direction.z, 0) << v.backdrop;
                const float t = (centre.z - size.z / 2 - ray.origin.z) / ray.direction.z;
                const Vec3 hit = ray.origin + ray.direction * t;
                EXPECT_LT(std::abs(hit.x - centre.x), size.x / 2)
                    << v.backdrop << " in " << window.x << "x" << window.y << ", corner " << corner.x << ","
                    << corner.y;
                EXPECT_LT(std::abs(hit.y - centre.y), size.y / 2)
                    << v.backdrop << " in " << window.x << "x" << window.y << ", corner " << corner.x << ","
                    << corner.y;
            }
        }
    }
}
