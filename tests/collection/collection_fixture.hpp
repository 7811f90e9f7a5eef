#pragma once
// The real "SampleScene" with the collection's screens opened through their controls.
#include <gtest/gtest.h>

#include <string_view>

#include "collection/myskin.hpp"
#include "collection/new_cube_reompense.hpp"
#include "collection/skin.hpp"
#include "collection/tirage.hpp"
#include "foundations/keys.hpp"
#include "platform/ui/ui_layout.hpp"
#include "shell/gestion_hud.hpp"
#include "tests/game/game_fixture.hpp"

namespace tessaro::test {

struct CollectionFixture : GameFixture {
    using GameFixture::GameFixture;
    Skin& skin() { return *content::skinShop(rt.scene()); }
    tirage& roulette() { return *skin().tirage_; }
    NewCubeReompense& reward() { return *roulette().newCubeRéompense; }
    myskin& viewer() { return *rt.scene().findAny(names::object::Viewer)->getComponent<myskin>(); }
    GestionAnimation& attention() { return *skin().gestionAnimaiton; }
    bool shown(const char* name) {
        GameObject* o = rt.scene().findAny(name);
        return o && o->activeInHierarchy();
    }
    // A control is there to press: visible, interactable, its screen faded in.
    bool pressable(const char* name) {
        GameObject* o = rt.scene().findAny(name);
        auto* b = o ? o->getComponent<Button>() : nullptr;
        return b && widgetVisible(*b) && b->interactable && widgetAlpha(*b) > 0.99f;
    }
    void openShop() {
        press(names::object::SkinsButton);
        ASSERT_TRUE(runUntil([&] { return pressable(names::object::ShopBack); }, 400));
    }
    void openRoulette() {
        press(names::object::RouletteButton);
        ASSERT_TRUE(runUntil([&] { return shown(names::object::HUD_roullette); }, 400));
    }
    // Taps a point of the screen (pixels of `window`) through a real touch.
    void tapAt(Vec2 at) {
        input.push({frame() + 1, InputEvent::Kind::TouchBegan, {}, 0, at});
        input.push({frame() + 2, InputEvent::Kind::TouchEnded, {}, 0, at});
        rt.runFrames(3);
    }
    // Where an object of the world shows on the screen, through the main camera.
    Vec2 onScreen(const GameObject& o) { return onScreen(o.transform().position(), window.x, window.y); }
    // Where a point of the world shows in a window of w x h, through the main camera.
    Vec2 onScreen(Vec3 world, float w, float h) {
        auto p = worldToScreenPoint(*skin().mainCamera, world, w, h);
        EXPECT_TRUE(p.has_value());
        return p.value_or(Vec2{});
    }
    // Where a widget lies in a window of w x h (a failure where there is no such object).
    ScreenRect rectIn(std::string_view name, float w, float h) {
        GameObject* o = rt.scene().findAny(name);
        EXPECT_NE(o, nullptr) << name;
        return o ? widgetRect(*o->getComponent<Widget>(), w, h) : ScreenRect{};
    }
};

} // namespace tessaro::test
