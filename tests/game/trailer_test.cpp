// The filming show in a filming build, and the small display effects of the scene.
#include <gtest/gtest.h>

#include "content/sample_scene.hpp"
#include "foundations/keys.hpp"
#include "foundations/names.hpp"
#include "platform/bullet/bullet_physics.hpp"
#include "platform/headless/memory_preferences_storage.hpp"
#include "platform/runtime/runtime.hpp"
#include "tests/game/game_fixture.hpp"

using namespace tessaro;

namespace {

TEST(Trailer, TheShowWearsItsSkinsAndAppliesItsDecorsOnTime) {
    MemoryPreferencesStorage storage;
    Preferences prefs(&storage);
    prefs.setInt(keys::Tuto, 1);
    prefs.setInt(keys::reverse, 1);
    Runtime::Services s;
    s.prefs = &prefs;
    s.physics = [] { return makeBulletPhysicsWorld(); };
    s.settings.trailer = true;
    Runtime rt(s);
    content::registerScenes(rt);
    ASSERT_TRUE(rt.loadScene(names::SampleScene));
    ASSERT_NE(rt.scene().findAny(names::object::Trailer), nullptr);
    // (seconds after load, worn skin, applied decor)
    struct Step {
        float at;
        int skin, decor;
    };
    for (Step step : {Step{0.05f, 0, 0}, Step{0.15f, 7, 0}, Step{10.05f, 18, 0}, Step{13.75f, 26, 0},
                      Step{17.45f, 26, 1}, Step{21.15f, 11, 1}, Step{24.85f, 11, 2}, Step{28.55f, 29, 2},
                      Step{32.25f, 29, 3}, Step{35.8f, 29, 3}, Step{35.95f, 25, 3}}) {
        while (rt.time().timePrecise() < step.at)
            rt.frame();
        EXPECT_EQ(prefs.getInt(keys::Skin), step.skin) << step.at << " s";
        EXPECT_EQ(prefs.getInt(keys::decor), step.decor) << step.at << " s";
    }
}

TEST(Trailer, OnlyAFilmingBuildHasTheShow) {
    test::GameFixture g;
    EXPECT_EQ(g.rt.scene().findAny(names::object::Trailer), nullptr);
}

TEST(DisplayEffects, TheMenuGemTurnsWithGameTimeItsPlinthByFramesAndGoGoesByItself) {
    test::GameFixture g;
    Transform& gem = g.rt.scene().findAny(names::object::MenuGem)->transform();
    Transform& plinth = g.rt.scene().findAny(names::object::MenuGemPlinth)->transform();
    Quat before = gem.localRotation();
    g.rt.runFrames(100); // one second
    // Twenty degrees about each of its own axes a second.
    Quat expected = before;
    for (int i = 0; i < 100; ++i)
        expected = expected * Quat::euler({0.2f, 0.2f, 0.2f});
    Quat q = gem.localRotation();
    EXPECT_NEAR(std::fabs(q.x * expected.x + q.y * expected.y + q.z * expected.z + q.w * expected.w), 1.f,
                1e-4);
    // A tenth of a degree a frame: ten degrees in those hundred frames.
    EXPECT_NEAR(plinth.localRotation().eulerDegrees().y, 10.f, 0.05f);
    g.press(names::object::Play);
    GameObject* go = nullptr;
    for (auto& o : g.rt.scene().objects())
        if (o->name().starts_with(names::object::GoPopup) && o->activeSelf() &&
            o->name() != names::object::GoPopup)
            go = o.get();
    ASSERT_NE(go, nullptr);
    ObjectId id = go->id();
    g.rt.runFrames(235);
    EXPECT_NE(g.rt.scene().get(id), nullptr);
    g.rt.runFrames(10); // 2.4 s of game time after it came
    EXPECT_EQ(g.rt.scene().get(id), nullptr);
}

} // namespace
