// The window's frames, the drawing included, allocate nothing in steady state: the menu standing, the
// menu with its screens coming and going (the drawn hand-over of ScreenFades), and a run with its HUD
// pulsing (a gem picked up, the score passing the best).
#include <gtest/gtest.h>

#include <functional>

#include "foundations/keys.hpp"
#include "foundations/names.hpp"
#include "platform/physics.hpp"
#include "tests/support/allocation_counter.hpp"
#include "tests/window/game_window.hpp"

using tessaro::test::allocations;
using tessaro::test::counting;

using namespace tessaro;

namespace {

struct FrameAllocations : tessaro::testing::GameWindowTest {
    // Allocations made while the frames run (the test's own scheduling happens before).
    long counted(const std::function<void()>& frames) {
        allocations = 0;
        counting = true;
        frames();
        counting = false;
        if (allocations.load() > 0)
            tessaro::test::printFirstAllocation();
        return allocations.load();
    }
};

TEST_F(FrameAllocations, TheMenuStandingAndItsScreensComingAndGoingAllocateNothing) {
    Runtime& rt = *game.rt;
    rt.runFrames(300); // the menu's entrance
    EXPECT_EQ(counted([&] { rt.runFrames(200); }), 0) << "the menu standing";

    // Each entry's screen opens (the menu fades out, the screen in), and the back key closes it. The
    // press itself and the frame that takes it are left out (opening the upgrades rebuilds their
    // stage, the frame removes the old one): the transition's frames count.
    const char* entries[] = {names::object::DecorButton, names::object::UpgradesButton,
                             names::object::MissionsButton, names::object::SettingsButton};
    auto visit = [&](const char* entry) {
        int64_t f = rt.time().frameCount();
        game.events.push({f + 80, InputEvent::Kind::KeyDown, "escape", 0, {}});
        game.events.push({f + 81, InputEvent::Kind::KeyUp, "escape", 0, {}});
        rt.scene().find(entry)->getComponent<Button>()->click();
        rt.frame();
        return counted([&] { rt.runFrames(159); });
    };
    for (const char* entry : entries) {
        visit(entry); // the first visit makes the screen's text textures
        EXPECT_TRUE(rt.scene().find(entry)->activeInHierarchy()) << "back in the menu after " << entry;
    }
    for (const char* entry : entries)
        EXPECT_EQ(visit(entry), 0) << entry << "'s screen coming and going";
}

TEST_F(FrameAllocations, ARunWithItsHudPulsingAllocatesNothing) {
    Runtime& rt = *game.rt;
    game.prefs.setInt(keys::HighScore, 10); // passed while counted
    rt.loadScene(names::SampleScene);
    rt.runFrames(100);
    ASSERT_TRUE(game.startRun());
    Deplacemennt& p = game.player();
    // A gem on the cube's way every 50 frames; the cube rides above the obstacles.
    GameObject& gem = rt.scene().create("gem");
    gem.setTag(names::tag::Emeraude);
    gem.addComponent<BoxCollider>().isTrigger = true;
    auto ride = [&](int frames) {
        for (int i = 0; i < frames; ++i) {
            Vec3 at = p.transform().position();
            p.transform().setPosition({at.x + 1.2f, 6, 0});
            if (i % 50 == 0) {
                gem.setActive(true);
                gem.transform().setPosition({at.x + 4, 6, 0});
            }
            rt.frame();
        }
    };
    ride(600); // the first pickups' popups and pulse, the score's texts, the contact lists' room
    int gemsBefore = p.coinsParty;
    ASSERT_GT(gemsBefore, 0) << "no gem picked up";
    int scoreBefore = p.scoreTotal;
    ASSERT_LT(scoreBefore, 10) << "the score should pass the best while counted";
    EXPECT_EQ(counted([&] { ride(600); }), 0);
    EXPECT_GT(p.coinsParty, gemsBefore);
    EXPECT_GT(p.scoreTotal, 10);
    EXPECT_TRUE(p.Strt);
}

} // namespace
