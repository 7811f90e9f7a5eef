// A scene load over a store with a real history of games, beside the same load after the game count was
// tampered up to the largest integer: the game records must not walk the count, only the stored games.
// Both check that each reload happened and that the average came out of the stored games.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>

#include "content/sample_scene.hpp"
#include "foundations/keys.hpp"
#include "foundations/names.hpp"
#include "platform/bullet/bullet_physics.hpp"
#include "platform/headless/memory_preferences_storage.hpp"

using namespace tessaro;

namespace {

constexpr int kStoredGames = 500;

void sceneLoad(benchmark::State& state, int32_t savedCount) {
    MemoryPreferencesStorage storage;
    Preferences prefs{&storage};
    double sum = 0;
    for (int i = 0; i < kStoredGames; ++i) {
        prefs.setFloat(keys::gameScore(i), static_cast<float>(10 + i % 90));
        sum += 10 + i % 90;
    }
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
    const int64_t loads = rt->sceneLoads();
    for (auto _ : state) {
        rt->loadSceneAsync(names::SampleScene);
        rt->frame(); // the reload, then every component's start step
    }
    if (rt->sceneLoads() - loads != static_cast<int64_t>(state.iterations()))
        return state.SkipWithError("a reload asked for did not happen in its frame");
    const double average = prefs.getFloat(keys::Moyenne), expected = sum / kStoredGames;
    if (std::fabs(average - expected) > 0.01) {
        const std::string why =
            "the average is " + std::to_string(average) + ", the stored games' " + std::to_string(expected);
        return state.SkipWithError(why.c_str());
    }
    state.counters["average"] = average;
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
