// A scene load over a store with a real history of games, beside the same load after the game count was
// tampered up to the largest integer: the game records must not walk the count, only the stored games.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <limits>
#include <memory>

#include "content/sample_scene.hpp"
#include "foundations/keys.hpp"
#include "foundations/names.hpp"
#include "platform/bullet/bullet_physics.hpp"

using namespace tessaro;

namespace {

constexpr int kStoredGames = 500;

void sceneLoad(benchmark::State& state, int32_t savedCount) {
    MemoryPreferencesStorage storage;
    Preferences prefs{&storage};
    for (int i = 0; i < kStoredGames; ++i)
        prefs.setFloat(keys::gameScore(i), static_cast<float>(10 + i % 90));
    prefs.setInt(keys::firstLaunch, 1); // a player of long standing: no first-launch values
    prefs.setInt(keys::nbrParties, savedCount);
    Runtime::Services s;
    s.prefs = &prefs;
    s.physics = [] { return makeBulletPhysicsWorld(); };
    s.seed = 5;
    auto rt = std::make_unique<Runtime>(s);
    content::registerScenes(*rt);
    rt->loadScene(names::SampleScene);
    rt->runFrames(2);
    for (auto _ : state) {
        rt->loadSceneAsync(names::SampleScene);
        rt->frame(); // the reload, then every component's start step
    }
    state.counters["average"] = prefs.getFloat(keys::Moyenne);
}

} // namespace

static void BM_SceneLoadWithHistory(benchmark::State& state) {
    sceneLoad(state, kStoredGames);
}
BENCHMARK(BM_SceneLoadWithHistory)->Unit(benchmark::kMillisecond);

static void BM_SceneLoadWithTamperedGameCount(benchmark::State& state) {
    sceneLoad(state, std::numeric_limits<int32_t>::max());
}
BENCHMARK(BM_SceneLoadWithTamperedGameCount)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
