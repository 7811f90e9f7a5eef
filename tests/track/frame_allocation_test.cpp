// The spawner runs every frame of the game: its frame step must not allocate once the pools are built.
#include <gtest/gtest.h>

#include "foundations/keys.hpp"
#include "platform/runtime/runtime.hpp"
#include "platform/ui/ui_layout.hpp"
#include "platform/ui/widgets.hpp"
#include "tests/game/game_fixture.hpp"
#include "tests/support/allocation_counter.hpp"
#include "tests/track/spawn_pools.hpp"
#include "track/changement_decore.hpp"
#include "track/object_pooler.hpp"
#include "track/spawn.hpp"

using tessaro::test::allocations;
using tessaro::test::counting;

using namespace tessaro;

namespace {

TEST(SpawnFrame, BuildsTheTrackWithoutAllocating) {
    Runtime rt{{}};
    Spawn* spawn = nullptr;
    GameObject* cube = nullptr;
    rt.registerScene("T", [&](Scene& s) {
        cube = &s.create("Cube");
        std::array<ObjectPooler*, 8> pools;
        for (ObjectPooler*& pool : pools) {
            GameObject& tmpl = s.create("Piece");
            tmpl.setActive(false);
            pool = &s.create("Pool").addComponent<ObjectPooler>();
            pool->AddObject(&tmpl, 60, false);
        }
        spawn = &s.create("Spawner").addComponent<Spawn>();
        spawn->Distance = 50;
        spawn->modeDeJeu = 1;
        spawn->Player = cube;
        spawn->Players = &cube->transform();
        test::setPools(*spawn, pools);
    });
    ASSERT_TRUE(rt.loadScene("T"));
    rt.runFrames(5); // warm-up: start step, first placements

    // Run far past both score thresholds and through many style changes, the log line on every frame.
    const int startDecor = spawn->decor;
    bool styleChanged = false;
    counting = true;
    for (int i = 0; i < 3000; ++i) {
        cube->transform().setPosition({static_cast<float>(i) * 20.f, 1, 0});
        rt.frame();
        styleChanged = styleChanged || spawn->decor != startDecor;
    }
    counting = false;
    EXPECT_EQ(allocations.load(), 0);
    EXPECT_TRUE(styleChanged);
    EXPECT_GT(spawn->LastSpawnCube.x, 60000.f);
}

// The whole game's running frames with each decor theme: once every pooled copy has been placed, the
// frames only recycle, whatever the theme's templates.
TEST(GameFrame, RunningFramesAllocateNothingWithEveryTheme) {
    for (int theme = 0; theme < 4; ++theme) {
        SCOPED_TRACE(theme);
        test::GameFixture g;
        g.prefs.setInt(keys::decor, theme);
        g.rt.loadScene(names::SampleScene);
        g.startRun();
        ASSERT_EQ(g.prefs.getInt(keys::decor), theme);
        Deplacemennt& p = g.player();
        // Ride above the obstacles (nothing ends the run) and jump ahead until every pool has placed each
        // of its copies once.
        auto ride = [&](int frames, float step) {
            for (int i = 0; i < frames; ++i) {
                Vec3 at = p.transform().position();
                p.transform().setPosition({at.x + step, 6, 0});
                g.rt.frame();
            }
        };
        ride(1200, 12.f);
        g.rt.log().removeSink(&g.log); // the test's capture keeps every line it sees
        counting = true;
        allocations = 0;
        ride(400, 1.f);
        counting = false;
        EXPECT_EQ(allocations.load(), 0);
        EXPECT_TRUE(p.Strt);
        g.rt.log().addSink(&g.log);
    }
}

// The menu standing, the mouse going over its buttons and off them again: lighting a button and putting
// it out again takes no memory either.
TEST(GameFrame, MenuFramesAllocateNothingWithTheMouseOverTheButtons) {
    test::GameFixture g;
    g.rt.runFrames(300); // the menu's entrance
    GameObject* play = g.rt.scene().find(names::object::Play);
    GameObject* skins = g.rt.scene().find(names::object::SkinsButton);
    ASSERT_TRUE(play && skins);
    Input& input = g.rt.input();
    float w = static_cast<float>(input.screenWidth()), h = static_cast<float>(input.screenHeight());
    Vec2 spots[] = {widgetRect(*play->getComponent<Button>(), w, h).center(),
                    widgetRect(*skins->getComponent<Button>(), w, h).center(), Vec2{5, h - 5}};
    input.setPointerOver(true);
    auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) {
            input.setMouse(spots[(i / 7) % 3]);
            g.rt.frame();
        }
    };
    frames(60);
    g.rt.log().removeSink(&g.log);
    counting = true;
    allocations = 0;
    frames(300);
    counting = false;
    g.rt.log().addSink(&g.log);
    EXPECT_EQ(allocations.load(), 0);
    EXPECT_FALSE(g.player().Strt);
    input.setMouse(spots[0]);
    g.rt.frame();
    EXPECT_EQ(play->getComponent<Button>()->pointer, PointerState::Hovered);
}

// A long run as the player sees it: the cube runs at its own pace (held above the obstacles, so nothing
// ends the run), the score and its label change all along, and the pools recycle their copies again and
// again. Once warmed up no frame allocates; a rare one (a pool's copy switched on for the first time, a
// list at a new high) shows here where a short window would miss it.
TEST(GameFrame, ALongRunningGameAllocatesNothingAfterItsWarmUp) {
    test::GameFixture g;
    g.rt.loadScene(names::SampleScene);
    g.startRun();
    Deplacemennt& p = g.player();
    auto run = [&](int frames) {
        for (int i = 0; i < frames; ++i) {
            Vec3 at = p.transform().position();
            p.transform().setPosition({at.x, 6, at.z});
            g.rt.frame();
        }
    };
    run(3000);
    g.rt.log().removeSink(&g.log); // the test's capture keeps every line it sees
    const int scoreBefore = p.scoreTotal;
    counting = true;
    allocations = 0;
    run(12000);
    counting = false;
    EXPECT_EQ(allocations.load(), 0);
    if (allocations.load() > 0)
        test::printFirstAllocation();
    EXPECT_TRUE(p.Strt);
    EXPECT_GT(p.scoreTotal, scoreBefore + 50);
    g.rt.log().addSink(&g.log);
}

} // namespace
