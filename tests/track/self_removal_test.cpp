#include <gtest/gtest.h>

#include "platform/runtime/runtime.hpp"
#include "track/obstacles_pickups.hpp"

using namespace tessaro;

// The gem popup hides itself (the wallet takes it again for the next gem); the gem goes.
TEST(SelfRemoval, APopupHiddenBeforeItsTimeStillHidesItselfWhenShownAgain) {
    Runtime rt({});
    GameObject* screen = nullptr;
    ObjectId popup = 0, quick = 0;
    rt.registerScene("T", [&](Scene& s) {
        screen = &s.create("screen");
        popup = s.create("popup", screen).id();
        s.get(popup)->addComponent<AddCoin>();
        quick = s.create("gem").id();
        s.get(quick)->addComponent<EmraudeDestroyer>();
    });
    rt.loadScene("T");
    rt.runFrames(30);
    screen->setActive(false); // the screen goes before the half second is up
    rt.runFrames(200);
    EXPECT_NE(rt.scene().get(popup), nullptr);
    EXPECT_EQ(rt.scene().get(quick), nullptr); // 1 s of game time
    screen->setActive(true);
    rt.runFrames(49);
    ASSERT_NE(rt.scene().get(popup), nullptr);
    EXPECT_TRUE(rt.scene().get(popup)->activeSelf());
    rt.runFrames(3);
    ASSERT_NE(rt.scene().get(popup), nullptr);
    EXPECT_FALSE(rt.scene().get(popup)->activeSelf());
}

TEST(SelfRemoval, AThrownGemWhoseScreenHidBeforeItsTimeStillGoesOnceShownAgain) {
    Runtime rt({});
    GameObject* screen = nullptr;
    ObjectId gem = 0;
    rt.registerScene("T", [&](Scene& s) {
        screen = &s.create("screen");
        gem = s.create("gem", screen).id();
        s.get(gem)->addComponent<EmeraudeAnimation>();
    });
    rt.loadScene("T");
    rt.runFrames(500);
    screen->setActive(false); // the screen goes before the 15 s are up
    rt.runFrames(2000);
    screen->setActive(true);
    // 14.9 s, then 15.1 s after 20 more.
    rt.runFrames(1490);
    EXPECT_NE(rt.scene().get(gem), nullptr);
    rt.runFrames(20);
    EXPECT_EQ(rt.scene().get(gem), nullptr);
}
