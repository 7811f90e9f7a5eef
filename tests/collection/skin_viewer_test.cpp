#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "tests/collection/collection_fixture.hpp"

using namespace tessaro;
using test::CollectionFixture;

namespace {

// Owned: "Rouge" (0, common), "Violet" (5, rare) and "Noir" (9, rare), "smiley" (6, legendary).
struct Owning : CollectionFixture {
    Owning() {
        for (const char* name : {"Violet", "smiley", "Noir"})
            prefs.setInt(name, 1);
    }
    // From the menu through the shop's MY SKINS, until the viewer's controls take presses and the camera
    // has arrived.
    void openViewer() {
        openShop();
        press(names::object::MySkinsButton);
        ASSERT_TRUE(runUntil([&] { return pressable(names::object::NextSkin); }, 200));
        rt.runFrames(50);
    }
};

struct Viewer : ::testing::Test, Owning {};

// The viewer's windows: the headless input's landscape screen, and a portrait window, where the view
// closes in on the skin and the screen lays itself out as a column.
constexpr Vec2 kViewerWindows[] = {{1920, 1080}, {720, 1280}};

std::string windowName(Vec2 w) {
    return std::to_string(static_cast<int>(w.x)) + "x" + std::to_string(static_cast<int>(w.y));
}

TEST(ViewerControls, NextAndPreviousWalkTheOwnedSkinsOnlyWrappingAtTheEnds) {
    for (Vec2 window : kViewerWindows) {
        SCOPED_TRACE(windowName(window));
        Owning g;
        g.useWindow(window.x, window.y);
        g.openViewer();
        myskin& v = g.viewer();
        EXPECT_EQ(v.shown(), 5) << "the first owned skin after index 0";
        struct Case {
            const char* button;
            int shown;
            const char* rarity;
            Color colour;
        };
        using names::object::NextSkin, names::object::PreviousSkin;
        const Color rare = Color::rgb8(247, 139, 0), legendary = Color::rgb8(247, 221, 0),
                    common = Color::white();
        const Case cases[] = {
            {NextSkin, 6, "legendary", legendary},     {NextSkin, 9, "rare", rare},
            {NextSkin, 0, "common", common}, // past the end: back to the first
            {PreviousSkin, 9, "rare", rare}, // before the start: the last owned
            {PreviousSkin, 6, "legendary", legendary},
        };
        for (const Case& c : cases) {
            g.press(c.button);  // a touch where the window shows the control
            g.rt.runFrames(90); // the new copy comes to rest
            EXPECT_EQ(v.shown(), c.shown);
            EXPECT_EQ(v.Rareté->text, c.rarity);
            EXPECT_EQ(v.Rareté->color, c.colour);
            EXPECT_EQ(v.skinName->text, g.skin().Skin1[static_cast<size_t>(c.shown)]->name());
            ASSERT_NE(v.actualSkin(), nullptr);
            EXPECT_EQ(v.actualSkin()->name(),
                      g.skin().Skin1[static_cast<size_t>(c.shown)]->name() + "(Clone)");
            EXPECT_EQ(v.actualSkin()->transform().localPosition(), Vec3{});
        }
        // The old copies slid out and removed themselves.
        EXPECT_EQ(v.référence->gameObject().children().size(), 1u);
    }
}

// In a portrait window the view closes in on the skin: shown larger than a landscape window shows it, in
// a page across most of the width whose side panels still hide the slides' ends; the rarity under it and
// the arrows under the page, readable and inside the window, the title clear of the back button. Whatever
// the portrait shape, and after a resize. Back in the shop the camera sees the shop's close-up again, and
// back in the menu its own field of view.
TEST_F(Viewer, InAPortraitWindowTheSkinFillsThePageWithItsRarityAndArrowsUnderIt) {
    useWindow(720, 1280);
    openShop();
    rt.runFrames(150);
    Camera& camera = *skin().mainCamera;
    const float own = 60, shopView = camera.fieldOfView;
    press(names::object::MySkinsButton);
    ASSERT_TRUE(runUntil([&] { return pressable(names::object::NextSkin); }, 200));
    rt.runFrames(50);
    Scene& scene = rt.scene();
    myskin& v = viewer();
    ASSERT_NE(v.actualSkin(), nullptr);
    const std::string screen = names::object::HUD_MySkin;
    for (Vec2 window : {Vec2{720, 1280}, Vec2{1080, 2400}, Vec2{768, 1024}}) {
        SCOPED_TRACE(windowName(window));
        useWindow(window.x, window.y);
        rt.runFrames(2);
        const float w = window.x, h = window.y;
        EXPECT_LT(camera.fieldOfView, own);
        const ScreenRect left = rectIn(screen + " left", w, h), right = rectIn(screen + " right", w, h),
                         below = rectIn(screen + " below", w, h), above = rectIn(screen + " above", w, h);
        const float pageLeft = left.x + left.w, pageRight = right.x, pageBottom = below.y + below.h;
        if (h / w >= 16.f / 9) {
            EXPECT_GT(pageRight - pageLeft, 0.8f * w) << "the page across most of the width";
        }
        // The skin in the page, and larger than a landscape window with the same shorter side shows it (194
        // pixels a unit at 1280 x 720); the slides' ends, a unit and a half to either side, behind the
        // panels.
        const Vec3 at = v.actualSkin()->transform().position(), across{0, 0, 0.5f};
        const Vec2 middle = onScreen(at, w, h);
        EXPECT_GT(middle.x, pageLeft);
        EXPECT_LT(middle.x, pageRight);
        EXPECT_GT(middle.y, pageBottom);
        EXPECT_LT(middle.y, above.y);
        EXPECT_FALSE(interfaceCovers(scene, middle, w, h)) << "the skin shows";
        EXPECT_GT(std::fabs(onScreen(at + across, w, h).x - onScreen(at - across, w, h).x),
                  194 * std::min(w, h) / 720);
        for (float end : {-1.6f, 1.6f})
            EXPECT_TRUE(interfaceCovers(scene, onScreen(at + Vec3{0, 0, end}, w, h), w, h)) << end;
        const ScreenRect rarity = rectIn("Viewer rarity plate", w, h);
        EXPECT_LT(rarity.y + rarity.h, onScreen(at - Vec3{0, 0.5f, 0}, w, h).y)
            << "the rarity under the skin";
        EXPECT_GT(rarity.y, pageBottom) << "inside the page";
        EXPECT_GE(56 * rectIn(names::object::ViewerRarity, w, h).unit, 28) << "readable";
        for (const char* arrow : {names::object::PreviousSkin, names::object::NextSkin}) {
            const ScreenRect c = rectIn(arrow, w, h);
            EXPECT_LT(c.y + c.h, pageBottom) << arrow << " under the page";
            EXPECT_GE(c.y, 0) << arrow;
            EXPECT_GE(c.x, 0) << arrow;
            EXPECT_LE(c.x + c.w, w) << arrow;
            EXPECT_GE(c.h, 0.06f * std::min(w, h)) << arrow << " a thumb's size";
        }
        const ScreenRect title = rectIn("Viewer title", w, h), back = rectIn(names::object::ViewerBack, w, h);
        EXPECT_GE(title.y, above.y) << "over the page";
        EXPECT_LE(title.y + title.h, h);
        EXPECT_GT(title.x, back.x + back.w) << "clear of the back button";
    }
    useWindow(720, 1280);
    rt.runFrames(2);
    press(names::object::ViewerBack);
    ASSERT_TRUE(runUntil([&] { return pressable(names::object::ShopBack); }, 400));
    rt.runFrames(100);
    EXPECT_NEAR(camera.fieldOfView, shopView, 0.01f) << "the shop's close-up";
    press(names::object::ShopBack);
    rt.runFrames(200);
    EXPECT_EQ(camera.fieldOfView, own);
}

// The shown skin is a cube seen turned, and it turns by itself as the shop's worn skin does (face on it
// was a flat square), until a finger turns it.
TEST_F(Viewer, TheShownSkinTurnsByItselfUntilAFingerTurnsIt) {
    openViewer();
    myskin& v = viewer();
    GameObject* copy = v.actualSkin();
    ASSERT_NE(copy, nullptr);
    auto facing = [&] { return copy->transform().rotation(); };
    auto turnedBy = [](Quat a, Quat b) {
        return std::fabs(std::fabs(a.w * b.w + a.x * b.x + a.y * b.y + a.z * b.z) - 1);
    };
    EXPECT_GT(turnedBy(facing(), Quat::identity()), 0.01f) << "not face on";
    Quat before = facing();
    rt.runFrames(50);
    EXPECT_GT(turnedBy(facing(), before), 0.01f) << "turning";
    EXPECT_TRUE(widgetVisible(*v.skinName));
    EXPECT_EQ(v.skinName->text, "Violet");

    using K = InputEvent::Kind;
    input.push({frame() + 1, K::TouchBegan, {}, 0, {900, 500}});
    input.push({frame() + 2, K::TouchMoved, {}, 0, {960, 500}});
    input.push({frame() + 3, K::TouchEnded, {}, 0, {960, 500}});
    rt.runFrames(4);
    EXPECT_TRUE(copy->getComponent<Cube_Presentation>()->isChangement) << "the finger's turn only";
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
