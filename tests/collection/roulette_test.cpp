#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "content/builders.hpp"
#include "content/values.hpp"
#include "tests/collection/collection_fixture.hpp"

using namespace tessaro;
using content::kRouletteOrigin;
using test::CollectionFixture;

namespace {

// A whole paid draw through the controls, with a fixed seed: what it pays, what it grants, what the reward
// screen shows and what wearing the win leaves.
TEST(Roulette, APaidDrawPaysPushesWinsABlockUnderTheCameraAndTheRewardWearsIt) {
    CollectionFixture g(VideoOutcome::NeverLoads, 3);
    g.prefs.setInt(keys::Coin, 5);
    g.openRoulette();
    tirage& draw = g.roulette();
    ASSERT_TRUE(g.runUntil([&] { return g.pressable(names::object::Launch); }, 200));
    EXPECT_EQ(draw.prix->text, "5");
    const int64_t pressed = g.frame();
    g.press(names::object::Launch);
    // The push comes 2 s of game time after the press.
    ASSERT_TRUE(g.runUntil([&] { return g.prefs.getInt(keys::Coin) == 0; }, 400));
    // Two seconds are 200 frames; the margin of 3 takes in the frames spent on the press itself,
    // since the start was noted before it.
    EXPECT_NEAR(static_cast<double>(g.frame() - pressed), 200, 3);
    EXPECT_EQ(g.prefs.getInt(keys::SkinPrix), 1);
    EXPECT_EQ(g.prefs.getInt(keys::NewSkin), 1);
    // The price index has moved from 0 to 1, so the label already shows the next draw's price,
    // while lastResult() below still reports the 5 that was paid.
    EXPECT_EQ(draw.prix->text, "20");
    EXPECT_FALSE(g.shown(names::object::RouletteBack));
    EXPECT_FALSE(g.shown(names::object::Launch));

    ASSERT_TRUE(g.runUntil([&] { return g.shown(names::object::HUD_Récompense); }, 3000));
    ASSERT_EQ(draw.drawsFinished(), 1);
    const int won = draw.lastResult().won;
    ASSERT_GE(won, 1) << "the free skin is owned: never on the strip";
    const std::string name = g.skin().Skin1[static_cast<size_t>(won)]->name();
    // A skin's name is its own preferences key, and 1 means owned.
    EXPECT_EQ(g.prefs.getInt(name), 1);
    EXPECT_EQ(draw.lastResult().price, 5);
    EXPECT_TRUE(g.log.has(LogLevel::Info, "Le nom du cube sur laquelle la roulette est tombée est " + name));
    EXPECT_EQ(draw.rb->velocity(), Vec3{});
    NewCubeReompense& reward = g.reward();
    ASSERT_NE(reward.presented(), nullptr);
    EXPECT_EQ(reward.presented()->transform().localScale(), (Vec3{2.5f, 2.5f, 2.5f}));
    // skin_commun runs parallel to Skin1: the same index gives a block and its rarity.
    EXPECT_EQ(reward.Rareté->text, g.skin().skin_commun[static_cast<size_t>(won)]);
    EXPECT_FALSE(g.shown(names::object::Roulette));
    EXPECT_FALSE(g.shown(names::object::HUD_roullette));

    ASSERT_TRUE(g.runUntil([&] { return g.pressable(names::object::Wear); }, 100));
    g.press(names::object::Wear);
    EXPECT_EQ(g.prefs.getInt(keys::Skin), won);
    EXPECT_EQ(g.skin().worn(), won);
    EXPECT_EQ(g.skin()._AffichageCube->preview()->name(), name + "(Clone)") << "the menu's preview follows";
    EXPECT_FALSE(g.shown(names::object::HUD_Récompense));
    // 1.7 s later the menu is back and the presentation gone.
    g.rt.runFrames(165);
    EXPECT_NE(reward.presented(), nullptr);
    g.rt.runFrames(10);
    EXPECT_EQ(reward.presented(), nullptr);
    EXPECT_TRUE(g.shown(names::object::HUD_Principale));
    EXPECT_TRUE(
        content::named<Animator>(g.rt.scene(), names::object::HUD_Principale)->getBool(names::param::Active));
    EXPECT_TRUE(g.runUntil([&] { return g.pressable(names::object::Play); }, 100));
}

TEST(Roulette, ADrawThatCannotPayStillMarksANewSkinAndHidesTheWayBackButPaysNothing) {
    CollectionFixture g;
    g.prefs.setInt(keys::Coin, 4);
    g.openRoulette();
    g.rt.runFrames(2);
    EXPECT_FALSE(g.roulette().Launch->interactable) << "a press could not pay";
    // Called directly because the disabled control would swallow a press; 210 frames then outlast
    // the 200-frame wait, when the wallet is checked.
    g.roulette().launchRoulette();
    g.rt.runFrames(210);
    EXPECT_EQ(g.prefs.getInt(keys::Coin), 4);
    EXPECT_EQ(g.prefs.getInt(keys::SkinPrix), 0);
    EXPECT_EQ(g.prefs.getInt(keys::NewSkin), 1);
    EXPECT_FALSE(g.shown(names::object::RouletteBack));
    EXPECT_EQ(g.roulette().rb->velocity(), Vec3{});
}

TEST(Roulette, PressesDuringTheWaitPayOnce) {
    CollectionFixture g;
    g.prefs.setInt(keys::Coin, 100);
    g.openRoulette();
    g.roulette().launchRoulette();
    g.roulette().launchRoulette(); // the same frame: both waits end together
    g.rt.runFrames(1);
    g.roulette().launchRoulette();
    // Long enough for the third call's wait to end too. One payment leaves 100 - 5 = 95; a second
    // would take 20 more and leave 75.
    g.rt.runFrames(260);
    EXPECT_EQ(g.prefs.getInt(keys::Coin), 95);
    EXPECT_EQ(g.prefs.getInt(keys::SkinPrix), 1);
}

TEST(Roulette, WithEverySkinOwnedTheStripStillFillsAndDrawsStayClosed) {
    CollectionFixture g;
    // The skins must be granted before the roulette opens, because the strip picks its blocks as
    // it starts.
    g.skin().GetAllSkin();
    g.prefs.setInt(keys::Coin, 100);
    g.openRoulette(); // eight blocks at the roulette's start: the search must end
    size_t blocks = 0;
    for (GameObject* o : g.roulette().gameObject().children())
        blocks += o->tag() == names::tag::Skin ? 1 : 0;
    EXPECT_EQ(blocks, 8u);
    g.rt.runFrames(2);
    // 100 coins would pay the first price of 5, so it is the lack of a skin to win that closes the
    // control.
    EXPECT_FALSE(g.roulette().Launch->interactable);
}

// A draw paid and not granted (the game stopped while the strip turned) is finished at the next launch: a
// skin the player does not own is won, drawn among those (a key reading nonzero is owned); with none left
// the draw is undone.
TEST(Roulette, ADrawLeftUnfinishedIsFinishedAtTheNextLaunch) {
    struct Case {
        const char* name;
        std::vector<std::string> unowned; // every other catalogue skin owned
        bool reads2;                      // "Vert" owned as 2
        int32_t coinAfter, skinPrixAfter;
    };
    const Case cases[] = {
        {"one skin left", {"Bleu"}, false, 100, 3},
        {"a key reading 2 is owned", {"Bleu"}, true, 100, 3},
        {"three left", {"Bleu", "Jaune", "smiley"}, false, 100, 3},
        {"none left", {}, false, 130, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CollectionFixture g;
        g.rt.frame();
        g.skin().GetAllSkin();
        for (const std::string& name : c.unowned)
            g.prefs.setInt(name, 0);
        if (c.reads2)
            g.prefs.setInt("Vert", 2);
        g.prefs.setInt(keys::Coin, 100);
        g.prefs.setInt(keys::SkinPrix, 3); // the third draw paid its 30 gems, its skin not granted yet
        g.prefs.setInt(keys::DrawPaid, 30);
        g.prefs.setInt(keys::NewSkin, 0);
        CollectionFixture next(g.prefs.snapshot());
        Preferences& p = next.prefs;
        EXPECT_FALSE(p.hasKey(keys::DrawPaid));
        EXPECT_EQ(p.getInt(keys::Coin), c.coinAfter);
        EXPECT_EQ(p.getInt(keys::SkinPrix), c.skinPrixAfter);
        EXPECT_EQ(p.getInt("Vert"), c.reads2 ? 2 : 1);
        int won = 0;
        for (const std::string& name : c.unowned)
            won += p.getInt(name) == 1;
        EXPECT_EQ(won, c.unowned.empty() ? 0 : 1);
        EXPECT_EQ(p.getInt(keys::NewSkin), c.unowned.empty() ? 0 : 1);
        EXPECT_TRUE(next.log.contains(c.unowned.empty() ? "had no skin left to win" : "is finished:"));
    }
}

TEST(Roulette, TheEndVolumeRecyclesEachBlockThatReachesItIntoANewOneAtTheFarEnd) {
    CollectionFixture g;
    g.openRoulette();
    tirage& draw = g.roulette();
    // A recycled block can still be listed as a child after it is marked destroyed; counting it
    // would hide whether each one is replaced exactly once.
    auto blocks = [&] {
        size_t n = 0;
        for (GameObject* o : draw.gameObject().children())
            n += o->tag() == names::tag::Skin && !o->destroyed() ? 1 : 0;
        return n;
    };
    draw.rb->setVelocity({10, 0, 0}); // 40 units: twenty blocks through the volume
    g.rt.runFrames(400);
    EXPECT_EQ(blocks(), 8u);
    // The strip itself must have travelled over 21 units from the origin's x, so the steady count
    // of eight was not reached by standing still.
    EXPECT_GT(draw.gameObject().transform().position().x, kRouletteOrigin.x + 9 + 12);
}

// The reward's label is written in the rarity's colour; a text of no rarity keeps the last colour.
TEST(Reward, TheRarityLabelTakesTheRaritysColour) {
    CollectionFixture g;
    NewCubeReompense& reward = g.reward();
    GameObject* block = g.skin().Skin1[1];
    struct Case {
        const char* rarity;
        Color colour;
    };
    // The order matters: the empty rarity expects white only because "common" comes just before
    // it. After "legendary" it would keep 247, 221, 0.
    const Case cases[] = {{"rare", Color::rgb8(247, 139, 0)},
                          {"legendary", Color::rgb8(247, 221, 0)},
                          {"common", Color::rgb8(255, 255, 255)},
                          {"", Color::rgb8(255, 255, 255)}};
    for (const Case& c : cases) {
        reward.newCubeRecompense(block, c.rarity);
        EXPECT_EQ(reward.Rareté->text, c.rarity);
        EXPECT_EQ(reward.Rareté->color, c.colour) << c.rarity;
        reward.Get();
        // 1.8 s between cases, longer than the 1.7 s a presentation stays after Wear.
        g.rt.runFrames(180);
    }
    EXPECT_EQ(g.prefs.getInt(keys::Skin), 0) << "keeping changes no skin";
}

// The strip slowing under its last unit per second, and a viewer's copy turning slowly, never freeze.
TEST(CollectionBodies, SlowBodiesOfTheRouletteAndTheViewerNeverFallAsleep) {
    CollectionFixture g;
    g.prefs.setInt("Vert", 1);
    g.openRoulette();
    Rigidbody& strip = *g.roulette().rb;
    g.viewer().newMySkin(true);
    g.rt.runFrames(100);
    GameObject* copy = g.viewer().actualSkin();
    ASSERT_NE(copy, nullptr);
    Rigidbody& turning = *copy->getComponent<Rigidbody>();
    // Both speeds are low enough for a physics engine to take the body as resting and put it to
    // sleep.
    strip.setVelocity({0.05f, 0, 0});
    turning.setAngularVelocity({0, 0.05f, 0});
    g.rt.runFrames(1000); // 10 s: far past any sleeping time
    const float x = strip.transform().position().x;
    const Quat q = copy->transform().rotation();
    g.rt.runFrames(100);
    // At 0.05 units a second, the last 100 frames should add about 0.05; the 0.04 allows for a
    // little slowing but not for a stopped strip.
    EXPECT_GT(strip.transform().position().x, x + 0.04f);
    EXPECT_NE(copy->transform().rotation(), q);
}

// In a portrait window the view closes in on the won skin while the reward shows (the roulette, whose
// pose it shares, has its own close-up on the strip): the skin larger than a landscape window shows it, the
// title over it, the rarity and KEEP / WEAR under it, readable and inside the window, whatever the portrait
// shape. WEAR still wears it, and back in the menu the camera sees with its own field of view.
TEST(Reward, InAPortraitWindowTheWonSkinFillsTheWidthWithItsRarityAndControlsUnderIt) {
    CollectionFixture g(VideoOutcome::NeverLoads, 3);
    g.useWindow(720, 1280);
    g.prefs.setInt(keys::Coin, 5);
    g.openRoulette();
    ASSERT_TRUE(g.runUntil([&] { return g.pressable(names::object::Launch); }, 200));
    Camera& camera = *g.skin().mainCamera;
    const float own = 60;
    EXPECT_LT(camera.fieldOfView, own) << "the roulette's close-up on the strip";
    g.press(names::object::Launch);
    ASSERT_TRUE(g.runUntil([&] { return g.pressable(names::object::Wear); }, 3000));
    const GameObject* copy = g.reward().presented();
    ASSERT_NE(copy, nullptr);
    for (Vec2 window : {Vec2{720, 1280}, Vec2{1080, 2400}, Vec2{768, 1024}}) {
        const std::string shape =
            std::to_string(static_cast<int>(window.x)) + "x" + std::to_string(static_cast<int>(window.y));
        SCOPED_TRACE(shape);
        g.useWindow(window.x, window.y);
        g.rt.runFrames(2);
        const float w = window.x, h = window.y;
        EXPECT_LT(camera.fieldOfView, own);
        // The skin's width (2.5 units) against a landscape window with the same shorter side: 208 pixels
        // at 1280 x 720.
        const Quat q = camera.transform().rotation();
        const Vec3 at = copy->transform().position(), across = q.rotate({1.25f, 0, 0}),
                   up = q.rotate({0, 1.25f, 0});
        EXPECT_GT(g.onScreen(at + across, w, h).x - g.onScreen(at - across, w, h).x,
                  208 * std::min(w, h) / 720);
        const ScreenRect title = g.rectIn("Reward title", w, h), rarity = g.rectIn("Reward rarity", w, h);
        EXPECT_GT(title.y, g.onScreen(at + up, w, h).y) << "the title over the skin";
        EXPECT_LE(title.y + title.h, h);
        EXPECT_LT(rarity.y + rarity.h, g.onScreen(at - up, w, h).y) << "the rarity under the skin";
        EXPECT_GE(60 * g.rectIn(names::object::Rareté, w, h).unit, 28) << "readable";
        for (const char* control : {names::object::Keep, names::object::Wear}) {
            const ScreenRect c = g.rectIn(control, w, h);
            EXPECT_LT(c.y + c.h, rarity.y) << control << " under the rarity";
            EXPECT_GE(c.y, 0) << control;
            EXPECT_GE(c.x, 0) << control;
            EXPECT_LE(c.x + c.w, w) << control;
            EXPECT_GE(c.h, 0.06f * std::min(w, h)) << control << " a thumb's size";
        }
    }
    g.useWindow(720, 1280);
    g.rt.runFrames(2);
    const int won = g.roulette().lastResult().won;
    g.press(names::object::Wear);
    EXPECT_EQ(g.skin().worn(), won);
    g.rt.runFrames(300);
    EXPECT_TRUE(g.shown(names::object::HUD_Principale));
    EXPECT_EQ(camera.fieldOfView, own);
}

} // namespace

namespace {

// In a portrait window the view closes in on the strip while the roulette shows: its blocks clearly larger
// than the view's 16:9 width shows them (at 720 x 1280 as large as a 1280 x 720 window shows them), the
// marker and the middle of the view together over the strip, the title over it, the price and SPIN under
// it, inside the window, whatever the portrait shape. A draw there ends on the block under the marker.
TEST(Roulette, InAPortraitWindowTheStripShowsCloserWithTheMarkerOverItsMiddle) {
    CollectionFixture g(VideoOutcome::NeverLoads, 3);
    g.prefs.setInt(keys::Coin, 5);
    g.useWindow(1280, 720);
    g.openRoulette();
    ASSERT_TRUE(g.runUntil([&] { return g.pressable(names::object::Launch); }, 200));
    tirage& draw = g.roulette();
    Camera& camera = *g.skin().mainCamera;
    const float own = camera.fieldOfView;
    Scene& scene = g.rt.scene();
    GameObject* block = nullptr; // a block of the strip, the one nearest the middle
    for (GameObject* o : draw.gameObject().children())
        if (o->tag() == names::tag::Skin &&
            (!block || std::abs(o->transform().position().x - kRouletteOrigin.x) <
                           std::abs(block->transform().position().x - kRouletteOrigin.x)))
            block = o;
    ASSERT_NE(block, nullptr);
    auto blockWidth = [&](float w, float h) {
        const Vec3 at = block->transform().position(), half{block->transform().lossyScale().x / 2, 0, 0};
        return g.onScreen(at + half, w, h).x - g.onScreen(at - half, w, h).x;
    };
    const float landscape = blockWidth(1280, 720);
    GameObject* pointer = scene.findAny("Roulette pointer");
    GameObject* rail = scene.findAny("Roulette rail");
    ASSERT_NE(pointer, nullptr);
    ASSERT_NE(rail, nullptr);
    for (Vec2 window : {Vec2{720, 1280}, Vec2{1080, 2400}, Vec2{768, 1024}}) {
        const float w = window.x, h = window.y;
        SCOPED_TRACE(std::to_string(static_cast<int>(w)) + "x" + std::to_string(static_cast<int>(h)));
        g.useWindow(w, h);
        g.rt.runFrames(2);
        const float close = camera.fieldOfView;
        camera.fieldOfView = own;
        const float wide = blockWidth(w, h); // as the view's 16:9 width shows it
        camera.fieldOfView = close;
        EXPECT_GT(blockWidth(w, h), 1.25f * wide);
        if (w == 720) {
            EXPECT_GT(blockWidth(w, h), 0.95f * landscape);
        }
        const Vec2 marker = g.onScreen(pointer->transform().position(), w, h);
        EXPECT_NEAR(marker.x, w / 2, 1) << "the marker over the middle";
        EXPECT_NEAR(g.onScreen(kRouletteOrigin, w, h).x, w / 2, 1)
            << "where the camera's ray meets the strip";
        const Vec3 at = block->transform().position();
        const float top = g.onScreen(at + Vec3{0, block->transform().lossyScale().y / 2, 0}, w, h).y;
        // The rail's front bottom edge, the lowest of the strip on the screen.
        const Vec3 railAt = rail->transform().position(), railSize = rail->transform().lossyScale();
        const float bottom = g.onScreen(railAt - Vec3{0, railSize.y / 2, railSize.z / 2}, w, h).y;
        EXPECT_GT(marker.y, top) << "the marker over the blocks";
        const ScreenRect title =
            g.rectIn((std::string(names::object::HUD_roullette) + " title").c_str(), w, h);
        EXPECT_GT(title.y, marker.y) << "the title over the strip";
        EXPECT_LE(title.y + title.h, h);
        for (const char* under : {"Roulette price", names::object::Launch}) {
            const ScreenRect r = g.rectIn(under, w, h);
            EXPECT_LT(r.y + r.h, bottom) << under << " under the rail";
            EXPECT_GE(r.y, 0) << under;
            EXPECT_GE(r.x, 0) << under;
            EXPECT_LE(r.x + r.w, w) << under;
        }
    }

    g.useWindow(720, 1280);
    g.rt.runFrames(2);
    g.press(names::object::Launch);
    float fov = camera.fieldOfView;
    ASSERT_TRUE(g.runUntil(
        [&] {
            if (draw.drawsFinished() == 1)
                return true;
            fov = camera.fieldOfView;
            return false;
        },
        3000));
    EXPECT_LT(fov, own) << "closer all through the draw";
    // The won block, in the view the draw ended in: under the marker.
    const int won = draw.lastResult().won;
    ASSERT_GE(won, 0);
    const std::string name = g.skin().Skin1[static_cast<size_t>(won)]->name();
    GameObject* under = nullptr;
    for (GameObject* o : draw.gameObject().children())
        if (o->tag() == names::tag::Skin && withoutCopySuffix(o->name()) == name &&
            (!under || std::abs(o->transform().position().x - kRouletteOrigin.x) <
                           std::abs(under->transform().position().x - kRouletteOrigin.x)))
            under = o;
    ASSERT_NE(under, nullptr);
    const float shown = camera.fieldOfView;
    camera.fieldOfView = fov;
    block = under; // the block measured first may have been recycled during the draw
    EXPECT_LT(std::abs(g.onScreen(under->transform().position(), 720, 1280).x - 360),
              blockWidth(720, 1280) / 2 + 4);
    camera.fieldOfView = shown;
}

} // namespace
