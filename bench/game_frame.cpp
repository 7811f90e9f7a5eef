// The game's own frames: a running frame of "SampleScene" with physics and the full track built ahead,
// a whole autopilot game headless, and a scene reload.
#include <benchmark/benchmark.h>

#include <chrono>

#include "apps/tessaro/bot_input.hpp"
#include "bench/alloc_counter.hpp"
#include "content/sample_scene.hpp"
#include "foundations/names.hpp"
#include "platform/bullet/bullet_physics.hpp"
#include "run/cam.hpp"
#include "run/deplacemennt.hpp"

using namespace tessaro;

namespace {

struct Game {
    MemoryPreferencesStorage storage;
    Preferences prefs{&storage};
    std::unique_ptr<Runtime> rt;
    std::unique_ptr<app::BotInput> bot;
    explicit Game(app::BotInput::Config config) {
        Runtime::Services s;
        s.prefs = &prefs;
        s.physics = [] { return makeBulletPhysicsWorld(); };
        s.seed = 5;
        rt = std::make_unique<Runtime>(s);
        bot = std::make_unique<app::BotInput>(*rt, config);
        rt->setInputSource(bot.get());
        content::registerScenes(*rt);
        rt->loadScene(names::SampleScene);
    }
    Deplacemennt& player() { return *content::player(rt->scene()); }
};

} // namespace

// Steady running: the cube runs above the obstacles (gravity off), so the run never ends and the
// spawner keeps every pool in use.
static void BM_RunningFrame(benchmark::State& state) {
    Game g({.pressStartOnce = true});
    while (!g.player().Strt)
        g.rt->frame();
    Transform& t = g.player().transform();
    t.setPosition({t.position().x, 6, 0});
    // Past x = 5000 every pool (the chance obstacles too) has placed each of its copies once: from then
    // on the frame only recycles.
    g.rt->runFrames(12000);
    state.counters["allocs_per_frame"] = bench::allocationsPerIteration(state, [&] { g.rt->frame(); });
    state.counters["x"] = t.position().x;
    state.counters["strt"] = g.player().Strt;
}
BENCHMARK(BM_RunningFrame)->Unit(benchmark::kMicrosecond);

// A whole game with the autopilot, from the menu through game over to the reload.
static void BM_AutopilotGame(benchmark::State& state) {
    double simulated = 0, wall = 0;
    for (auto _ : state) {
        Game g({.pressStartEachScene = true, .steer = true});
        auto start = std::chrono::steady_clock::now();
        while (g.rt->sceneLoads() < 2 && g.rt->time().frameCount() < 200000)
            g.rt->frame();
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        simulated += g.rt->time().timePrecise();
    }
    state.counters["sim_per_wall"] = simulated / wall;
    state.counters["game_seconds"] = simulated / static_cast<double>(state.iterations());
}
BENCHMARK(BM_AutopilotGame)->Unit(benchmark::kMillisecond)->Iterations(3);

// A restart: the scene torn down and built again from its content.
static void BM_SceneReload(benchmark::State& state) {
    Game g({});
    g.rt->runFrames(10);
    long long allocs = 0;
    for (auto _ : state) {
        long long before = bench::allocations.load();
        g.rt->loadSceneAsync(names::SampleScene);
        g.rt->frame();
        allocs += bench::allocations.load() - before;
    }
    state.counters["allocs_per_reload"] =
        static_cast<double>(allocs) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_SceneReload)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
