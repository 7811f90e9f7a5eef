// The game's own frames, each alone and then beside its reference in the same loop: a running frame of
// "SampleScene" with physics and the full track built ahead (against its physics and scripts called
// directly), a whole autopilot game headless (against steady running frames), and a scene reload
// (against a first load). Each checks that it measured what it says: a run still running at the end, a
// game that reached its game over and reload, a reload that built the scene a first load builds.
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <map>
#include <string>

#include "apps/tessaro/bot_input.hpp"
#include "content/sample_scene.hpp"
#include "content/values.hpp"
#include "foundations/names.hpp"
#include "platform/bullet/bullet_physics.hpp"
#include "platform/headless/memory_preferences_storage.hpp"
#include "run/cam.hpp"
#include "run/deplacemennt.hpp"
#include "tests/support/allocation_counter.hpp"

using namespace tessaro;

namespace {

struct Game {
    MemoryPreferencesStorage storage;
    Preferences prefs;
    std::unique_ptr<Runtime> rt;
    std::unique_ptr<app::BotInput> bot;
    // saved: what the store holds when the game starts (empty: a first launch).
    explicit Game(app::BotInput::Config config,
                  const std::map<std::string, PrefValue, std::less<>>& saved = {})
        : prefs((storage.saved = saved, &storage)) {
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
    bool running() { return content::player(rt->scene()) && player().Strt; }

    // Steady running: the cube runs above the obstacles (gravity off), so the run never ends and the
    // spawner keeps every pool in use. Past x = 5000 every pool (the chance obstacles too) has placed each
    // of its copies once: from then on the frame only recycles. False when the run did not start or ended.
    bool runAboveTheObstacles() {
        if (!content::player(rt->scene()))
            return false;
        for (int i = 0; i < 2000 && !player().Strt; ++i)
            rt->frame();
        if (!player().Strt)
            return false;
        Transform& t = player().transform();
        t.setPosition({t.position().x, 6, 0});
        rt->runFrames(12000);
        return running();
    }

    // A whole game: true once it reached its game over and the reload, within the frame cap.
    bool playToTheReload() {
        while (rt->sceneLoads() < 2 && rt->time().frameCount() < kFrameCap)
            rt->frame();
        return rt->sceneLoads() >= 2;
    }
    static constexpr int64_t kFrameCap = 200000;
};

constexpr const char* kNoRun = "the run did not start, or ended: the frames measured were not running";
constexpr const char* kNoGameOver = "the game did not reach its game over and reload within 200000 frames";

using SteadyClock = std::chrono::steady_clock;

double seconds(SteadyClock::time_point from, SteadyClock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

// The CPU time this thread has used.
double threadSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

} // namespace

// Steady running, every pool in use.
static void BM_RunningFrame(benchmark::State& state) {
    Game g({.pressStartOnce = true});
    if (!g.runAboveTheObstacles())
        return state.SkipWithError(kNoRun);
    Transform& t = g.player().transform();
    const double allocs = test::allocationsPerIteration(state, [&] { g.rt->frame(); });
    if (!g.running())
        return state.SkipWithError(kNoRun);
    state.counters["allocs_per_frame"] = allocs;
    state.counters["x"] = t.position().x;
}
BENCHMARK(BM_RunningFrame)->Unit(benchmark::kMicrosecond);

// The same steady running frame against its own game work called directly: as many fixed steps as the
// frame just took (every script's fixed step, then the Bullet step) and every script's frame and gui
// step, straight through the scene's step lists. That is the work a running game cannot do without; the
// ratio is what the frame adds over it: the clock, input and gestures, the contacts handed to the
// scripts, the widget passes and their hit tests, the animators, the coroutines, the start and destroy
// queues. Both act on the same running scene, one after the other in each iteration (the run goes on at
// twice its pace, which the steady state does not mind: it only recycles), so the shared machine's load
// falls on both alike.
static void BM_RunningFrameOverDirectCalls(benchmark::State& state) {
    Game g({.pressStartOnce = true});
    if (!g.runAboveTheObstacles())
        return state.SkipWithError(kNoRun);
    Scene& scene = g.rt->scene();
    double frameSeconds = 0, directSeconds = 0;
    long long allocs = 0;
    int64_t fixedSteps = 0;
    for (auto _ : state) {
        int64_t steps = g.rt->time().fixedStepCount();
        long long before = test::allAllocations.load();
        auto t0 = SteadyClock::now();
        g.rt->frame();
        auto t1 = SteadyClock::now();
        allocs += test::allAllocations.load() - before;
        steps = g.rt->time().fixedStepCount() - steps;
        fixedSteps += steps;
        for (; steps > 0; --steps) {
            scene.fixedUpdateAll();
            scene.physics().step(g.rt->time().fixedDeltaTime());
        }
        scene.updateAll();
        scene.guiAll();
        auto t2 = SteadyClock::now();
        frameSeconds += seconds(t0, t1);
        directSeconds += seconds(t1, t2);
    }
    if (!g.running())
        return state.SkipWithError(kNoRun);
    // Both sides stepped physics: a frame that took no fixed step would leave the reference its lighter half.
    if (fixedSteps < static_cast<int64_t>(state.iterations()) / 2)
        return state.SkipWithError("the frames took (almost) no fixed step");
    double n = static_cast<double>(state.iterations());
    state.counters["frame_us"] = frameSeconds * 1e6 / n;
    state.counters["direct_us"] = directSeconds * 1e6 / n;
    state.counters["frame_over_direct"] = frameSeconds / directSeconds;
    state.counters["allocs_per_frame"] = static_cast<double>(allocs) / n;
}
BENCHMARK(BM_RunningFrameOverDirectCalls)->Unit(benchmark::kMicrosecond);

// A long run against a short one: two games running above the obstacles, one brought to frame 200,000
// (some 33 minutes of play, x past 380,000), the other to frame 20,000, then played in turns, a block of
// frames each an iteration, who goes first changing each time, so the shared machine's load falls on both
// alike and each block runs with its own game's data in the caches, as a game does. The short run is the
// reference: the same scene doing the same kind of work (every pool recycling, the same bodies), only less
// far along; a ratio above 1 is what the distance run costs by itself. Each side is timed by the CPU time
// of this thread, which the other programs of a loaded machine do not lengthen. Both are checked to be
// still running at the end, on the track.
static void BM_LongRunLateOverEarly(benchmark::State& state) {
    constexpr int64_t kEarly = 20000, kLate = 200000;
    constexpr int kBlock = 200;
    Game early({.pressStartOnce = true}), late({.pressStartOnce = true});
    if (!early.runAboveTheObstacles() || !late.runAboveTheObstacles())
        return state.SkipWithError(kNoRun);
    while (early.rt->time().frameCount() < kEarly)
        early.rt->frame();
    while (late.rt->time().frameCount() < kLate)
        late.rt->frame();
    double earlySeconds = 0, lateSeconds = 0;
    long long allocs = 0;
    auto block = [&](Game& g, double& seconds) {
        long long a0 = test::allAllocations.load();
        double t0 = threadSeconds();
        for (int i = 0; i < kBlock; ++i)
            g.rt->frame();
        seconds += threadSeconds() - t0;
        allocs += test::allAllocations.load() - a0;
    };
    bool lateFirst = true;
    for (auto _ : state) {
        block(lateFirst ? late : early, lateFirst ? lateSeconds : earlySeconds);
        block(lateFirst ? early : late, lateFirst ? earlySeconds : lateSeconds);
        lateFirst = !lateFirst;
    }
    // The late run must still be over the ground: past the track's end there would be less to do.
    if (!early.running() || !late.running() ||
        late.player().transform().position().x > content::kTrackLength - 100)
        return state.SkipWithError(kNoRun);
    const double frames = static_cast<double>(state.iterations()) * kBlock;
    state.counters["early_us"] = earlySeconds * 1e6 / frames;
    state.counters["late_us"] = lateSeconds * 1e6 / frames;
    state.counters["late_over_early"] = lateSeconds / earlySeconds;
    state.counters["early_x"] = early.player().transform().position().x;
    state.counters["late_x"] = late.player().transform().position().x;
    state.counters["allocs_per_frame"] = static_cast<double>(allocs) / (2 * frames);
}
BENCHMARK(BM_LongRunLateOverEarly)->Unit(benchmark::kMillisecond)->Iterations(25);

// A whole game with the autopilot, from the menu through game over to the reload.
static void BM_AutopilotGame(benchmark::State& state) {
    double simulated = 0, wall = 0;
    for (auto _ : state) {
        Game g({.pressStartEachScene = true, .steer = true});
        auto start = std::chrono::steady_clock::now();
        const bool ended = g.playToTheReload();
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        simulated += g.rt->time().timePrecise();
        if (!ended) {
            state.SkipWithError(kNoGameOver);
            break;
        }
    }
    if (state.error_occurred())
        return;
    state.counters["sim_per_wall"] = simulated / wall;
    state.counters["game_seconds"] = simulated / static_cast<double>(state.iterations());
}
BENCHMARK(BM_AutopilotGame)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same whole games, each of their frames followed by one steady running frame of another game (every
// pool in use, nothing but running): the reference is the frame a game spends most of its time in. The
// ratio says what the menu, the deaths, the game-over screens and the reload add to a game's average
// frame over plain running. Taking turns frame by frame, both see the same load of the shared machine.
static void BM_AutopilotGameOverRunningFrames(benchmark::State& state) {
    Game running({.pressStartOnce = true});
    if (!running.runAboveTheObstacles())
        return state.SkipWithError(kNoRun);
    double gameSeconds = 0, runningSeconds = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        Game g({.pressStartEachScene = true, .steer = true});
        while (g.rt->sceneLoads() < 2 && g.rt->time().frameCount() < Game::kFrameCap) {
            auto t0 = SteadyClock::now();
            g.rt->frame();
            auto t1 = SteadyClock::now();
            running.rt->frame();
            auto t2 = SteadyClock::now();
            gameSeconds += seconds(t0, t1);
            runningSeconds += seconds(t1, t2);
            ++frames;
        }
        if (g.rt->sceneLoads() < 2) {
            state.SkipWithError(kNoGameOver);
            break;
        }
    }
    if (state.error_occurred())
        return;
    if (!running.running())
        return state.SkipWithError(kNoRun);
    double n = static_cast<double>(frames);
    state.counters["game_frame_us"] = gameSeconds * 1e6 / n;
    state.counters["running_frame_us"] = runningSeconds * 1e6 / n;
    state.counters["game_over_running"] = gameSeconds / runningSeconds;
    state.counters["frames_per_game"] = n / static_cast<double>(state.iterations());
}
BENCHMARK(BM_AutopilotGameOverRunningFrames)->Unit(benchmark::kMillisecond)->Iterations(3);

// A restart: the scene torn down and built again from its content.
static void BM_SceneReload(benchmark::State& state) {
    Game g({});
    g.rt->runFrames(10);
    const int64_t loads = g.rt->sceneLoads();
    long long allocs = 0;
    for (auto _ : state) {
        long long before = test::allAllocations.load();
        g.rt->loadSceneAsync(names::SampleScene);
        g.rt->frame();
        allocs += test::allAllocations.load() - before;
    }
    if (g.rt->sceneLoads() - loads != static_cast<int64_t>(state.iterations()))
        return state.SkipWithError("a reload asked for did not happen in its frame");
    state.counters["allocs_per_reload"] =
        static_cast<double>(allocs) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_SceneReload)->Unit(benchmark::kMillisecond);

// The same reload against a first load: a new runtime made, the scene built into it, its first frame, and
// the runtime with its scene torn down again. That is the same work without anything carried over from
// an earlier scene, and a little more (the runtime itself); a reload well above 1 would mean the old
// scene leaves something behind that the next one pays for. Taking turns, both see the same load.
static void BM_SceneReloadOverFirstLoad(benchmark::State& state) {
    Game g({});
    g.rt->runFrames(10);
    auto saved = g.prefs.snapshot(); // the first load starts from the same store as the reload
    double reloadSeconds = 0, firstSeconds = 0;
    long long reloadAllocs = 0, firstAllocs = 0;
    const int64_t loads = g.rt->sceneLoads();
    size_t reloadedObjects = 0, firstObjects = 0;
    for (auto _ : state) {
        long long a0 = test::allAllocations.load();
        auto t0 = SteadyClock::now();
        g.rt->loadSceneAsync(names::SampleScene);
        g.rt->frame();
        auto t1 = SteadyClock::now();
        long long a1 = test::allAllocations.load();
        {
            Game first({}, saved);
            first.rt->frame();
            firstObjects = first.rt->scene().objectCount();
        }
        auto t2 = SteadyClock::now();
        reloadedObjects = g.rt->scene().objectCount();
        reloadAllocs += a1 - a0;
        firstAllocs += test::allAllocations.load() - a1;
        reloadSeconds += seconds(t0, t1);
        firstSeconds += seconds(t1, t2);
    }
    if (g.rt->sceneLoads() - loads != static_cast<int64_t>(state.iterations()))
        return state.SkipWithError("a reload asked for did not happen in its frame");
    // Both sides built the same scene: the same objects after their first frame.
    if (reloadedObjects != firstObjects) {
        const std::string why = "the reload holds " + std::to_string(reloadedObjects) +
                                " objects, the first load " + std::to_string(firstObjects);
        return state.SkipWithError(why.c_str());
    }
    double n = static_cast<double>(state.iterations());
    state.counters["reload_ms"] = reloadSeconds * 1e3 / n;
    state.counters["first_load_ms"] = firstSeconds * 1e3 / n;
    state.counters["reload_over_first_load"] = reloadSeconds / firstSeconds;
    state.counters["allocs_per_reload"] = static_cast<double>(reloadAllocs) / n;
    state.counters["allocs_per_first_load"] = static_cast<double>(firstAllocs) / n;
}
BENCHMARK(BM_SceneReloadOverFirstLoad)->Unit(benchmark::kMillisecond);
