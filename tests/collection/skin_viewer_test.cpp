/*
 * Walks the skin viewer through the skins marked as owned in the preferences and checks which copy
 * ends up on show. Ownership is saved before a skin is shown, either by pressing the shop's button
 * or by calling newMySkin(true); the next and previous handlers then move on from that skin.
 * Frames have to run between a press and its check, because a slide takes time and a press during
 * one is dropped.
 */
#include <gtest/gtest.h>

#include "tests/collection/collection_fixture.hpp"

using namespace tessaro;
using test::CollectionFixture;

namespace {

struct Viewer : ::testing::Test, CollectionFixture {
    // Owned: "Rouge" (0, common), "Violet" (5, rare) and "Noir" (9, rare), "smiley" (6, legendary).
    Viewer() {
        for (const char* name : {"Violet", "smiley", "Noir"})
            prefs.setInt(name, 1);
    }
    // Steps once and waits for the new copy to come to rest.
    void step(void (myskin::*press)()) {
        (viewer().*press)();
        // 90 frames must outlast a slide, or the next press would be dropped; the test of an
        // ignored press runs 10 to land inside one.
        rt.runFrames(90);
    }
};

TEST_F(Viewer, NextAndPreviousWalkTheOwnedSkinsOnlyWrappingAtTheEnds) {
    openShop();
    press(names::object::MySkinsButton);
    ASSERT_TRUE(runUntil([&] { return pressable(names::object::NextSkin); }, 200));
    myskin& v = viewer();
    EXPECT_EQ(v.shown(), 5) << "the first owned skin after index 0";
    struct Case {
        void (myskin::*press)();
        int shown;
        const char* rarity;
        Color colour;
    };
    const Color rare = Color::rgb8(247, 139, 0), legendary = Color::rgb8(247, 221, 0),
                common = Color::white();
    // The rows build on each other, so their order matters: from 5 the walk goes to 6, 9 and 0,
    // then back to 9 and 6.
    const Case cases[] = {
        {&myskin::nextSkin, 6, "legendary", legendary},     {&myskin::nextSkin, 9, "rare", rare},
        {&myskin::nextSkin, 0, "common", common}, // past the end: back to the first
        {&myskin::PreviousSkin, 9, "rare", rare}, // before the start: the last owned
        {&myskin::PreviousSkin, 6, "legendary", legendary},
    };
    for (const Case& c : cases) {
        step(c.press);
        EXPECT_EQ(v.shown(), c.shown);
        EXPECT_EQ(v.Rareté->text, c.rarity);
        EXPECT_EQ(v.Rareté->color, c.colour);
        ASSERT_NE(v.actualSkin(), nullptr);
        EXPECT_EQ(v.actualSkin()->name(), skin().Skin1[static_cast<size_t>(c.shown)]->name() + "(Clone)");
        EXPECT_EQ(v.actualSkin()->transform().localPosition(), Vec3{});
    }
    // The old copies slid out and removed themselves.
    EXPECT_EQ(v.référence->gameObject().children().size(), 1u);
}

// From 5 the first press leads to 6; had the second been counted or queued, the walk would end at
// 9.
TEST_F(Viewer, APressDuringASlideIsIgnored) {
    viewer().newMySkin(true);
    rt.runFrames(90);
    myskin& v = viewer();
    v.nextSkin();
    rt.runFrames(10);
    v.nextSkin();
    rt.runFrames(90);
    EXPECT_EQ(v.shown(), 6);
}

TEST_F(Viewer, WithNoLiveCopyTheControlsAndDragsDoNothing) {
    myskin& v = viewer();
    v.nextSkin(); // before the first skin shows
    v.PreviousSkin();
    EXPECT_EQ(v.actualSkin(), nullptr);
    v.newMySkin(true);
    rt.runFrames(90);
    v.Quitter();
    rt.runFrames(1);
    v.nextSkin(); // after the copy was taken away
    v.PreviousSkin();
    v.HUD_MySkin->setActive(true);
    using K = InputEvent::Kind;
    input.push({frame() + 1, K::TouchBegan, {}, 0, {900, 500}});
    input.push({frame() + 2, K::TouchMoved, {}, 0, {1000, 600}});
    input.push({frame() + 3, K::TouchEnded, {}, 0, {1000, 600}});
    rt.runFrames(5);
    EXPECT_EQ(v.actualSkin(), nullptr);
    EXPECT_EQ(v.référence->gameObject().children().size(), 0u);
}

TEST_F(Viewer, WithNothingOwnedTheWalkStopsAfterOneRound) {
    // Rouge loses its flag too, so no index can end the search and it has to give up by itself.
    for (GameObject* t : skin().Skin1)
        prefs.setInt(t->name(), 0);
    viewer().newMySkin(true);
    EXPECT_EQ(viewer().actualSkin(), nullptr);
}

} // namespace
