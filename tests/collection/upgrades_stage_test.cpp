// The upgrades' camera view is the roulette's: with the roulette put away, the upgrades bring their own
// stage there, the worn skin turning left of their lines, and take it away with their screen.
#include <gtest/gtest.h>

#include "collection/gestion_upgrades.hpp"
#include "platform/ui_layout.hpp"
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
