// The shop and the roulette stay open for as long as the player likes: their frames must not allocate.
#include <gtest/gtest.h>

#include <cstdio>

#include "collection/skin.hpp"
#include "collection/tirage.hpp"
#include "content/sample_scene.hpp"
#include "foundations/keys.hpp"
#include "foundations/names.hpp"
#include "platform/bullet/bullet_physics.hpp"
#include "platform/headless/memory_preferences_storage.hpp"
#include "platform/input_events.hpp"
#include "platform/ui/ui_layout.hpp"
#include "tests/support/allocation_counter.hpp"

using tessaro::test::allocations;
using tessaro::test::counting;
using namespace tessaro;

namespace {

// The real scene with no test log attached (a captured line is an allocation of the test's own).
struct Quiet {
    MemoryPreferencesStorage storage;
    Preferences prefs{&storage};
    EventInput input;
    Runtime rt{services()};
    Runtime::Services services() {
        Runtime::Services s;
        s.prefs = &prefs;
        s.input = &input;
        s.physics = [] { return makeBulletPhysicsWorld(); };
        return s;
    }
    Quiet() {
        // A returning player's store: no steering question, no tutorial over the menu.
        prefs.setInt(keys::reverse, 1);
        prefs.setInt(keys::Tuto, 1);
        content::registerScenes(rt);
        rt.loadScene(names::SampleScene);
        prefs.setInt(keys::Coin, 500);
        prefs.setInt("Vert", 1);
        rt.runFrames(5);
    }
    void press(const char* name) {
        auto* b = rt.scene().findAny(name)->getComponent<Button>();
        Vec2 at = widgetRect(*b, 1920, 1080).center();
        int64_t f = rt.time().frameCount();
        input.push({f + 1, InputEvent::Kind::TouchBegan, {}, 0, at});
        input.push({f + 2, InputEvent::Kind::TouchEnded, {}, 0, at});
        rt.runFrames(3);
    }
    long allocationsOver(int frames) {
        allocations = 0;
        counting = true;
        rt.runFrames(frames);
        counting = false;
        return allocations.load();
    }
};

TEST(CollectionFrame, TheOpenShopAndTheIdleRouletteAllocateNothing) {
    Quiet q;
    q.press(names::object::SkinsButton);
    q.rt.runFrames(300); // the screen is in, the grid built, the camera at the shop
    ASSERT_TRUE(content::skinShop(q.rt.scene())->gridShown());
    const long shop = q.allocationsOver(1000);
    EXPECT_EQ(shop, 0);
    q.press(names::object::ShopBack);
    q.rt.runFrames(300);
    q.press(names::object::RouletteButton);
    q.rt.runFrames(300);
    ASSERT_TRUE(q.rt.scene().findAny(names::object::Launch)->activeInHierarchy());
    const long roulette = q.allocationsOver(1000);
    EXPECT_EQ(roulette, 0);
    // A spin copies a block for each one recycled, and the burst of gems: not the steady state.
    q.press(names::object::Launch);
    const long spin = q.allocationsOver(1000);
    std::printf("allocations over 1000 frames: shop open %ld, roulette idle %ld, roulette spinning %ld\n",
                shop, roulette, spin);
}

} // namespace
