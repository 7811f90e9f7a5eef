// One frame of a scene with 10,000 objects and 1,000 components that have frame and fixed steps, and
// the same frame against the floor of its dispatch: the very same components' steps called by a plain
// loop, interleaved frame by frame in one run. Both are checked to have run the same steps. Then a frame
// that removes a copy which others point at, against the same frame removing nothing.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "platform/runtime/runtime.hpp"
#include "tests/support/allocation_counter.hpp"

using namespace tessaro;

namespace {
struct Mover final : ComponentOf<Mover> {
    float phase = 0;
    void fixedUpdate() override {
        phase += runtime().time().fixedDeltaTime();
        Vec3 p = transform().localPosition();
        // x gains 0.01 per fixed step, while z is set outright from the phase and so stays between
        // -1 and 1.
        transform().setLocalPosition({p.x + 0.01f, p.y, std::sin(phase)});
    }
    void update() override { transform().rotateLocal({0, 30 * runtime().time().deltaTime(), 0}); }
};

// Points at long-lived parts of the scene and, in its last fields, at a copy that comes and goes: a
// screen manager or a shop as the game has a few hundred of.
struct Watcher final : ComponentOf<Watcher> {
    GameObject* screen = nullptr;
    Transform* marker = nullptr;
    Mover* mover = nullptr;
    std::vector<GameObject*> buttons;
    GameObject* popup = nullptr;
    Mover* popupMover = nullptr;
    void references(References& r) override {
        r(TESSARO_REF(screen));
        r(TESSARO_REF(marker));
        r(TESSARO_REF(mover));
        r(TESSARO_REF(buttons));
        r(TESSARO_REF(popup), Need::Optional);
        r(TESSARO_REF(popupMover), Need::Optional);
    }
};

// The scene warmed up: every start step has run. The movers, when asked for, in the scene's order.
void benchScene(Runtime& rt, std::vector<Mover*>* movers = nullptr) {
    rt.registerScene("Bench", [movers](Scene& s) {
        for (int i = 0; i < 10000; ++i) {
            GameObject& o = s.create("object");
            o.transform().setLocalPosition({static_cast<float>(i), 0, 0});
            if (i % 10 == 0) {
                Mover& m = o.addComponent<Mover>();
                if (movers)
                    movers->push_back(&m);
            }
        }
    });
    rt.loadScene("Bench");
    rt.runFrames(100);
}
} // namespace

static void BM_RuntimeFrame(benchmark::State& state) {
    Runtime rt({});
    benchScene(rt);
    if (rt.scene().objectCount() != 10000)
        return state.SkipWithError("the scene does not hold its 10,000 objects");
    long long before = test::allAllocations.load();
    int64_t frames = 0;
    for (auto _ : state) {
        rt.frame();
        ++frames;
    }
    state.counters["allocs_per_frame"] =
        static_cast<double>(test::allAllocations.load() - before) / static_cast<double>(frames);
}
BENCHMARK(BM_RuntimeFrame)->Unit(benchmark::kMicrosecond);

// The reference is what no frame loop can go below: the same 1,000 movers' steps, as many fixed steps as
// the runtime's frame just took and one frame step, called directly by a loop over the movers (a final
// class: no virtual call, no liveness test). The ratio is what the runtime's frame costs over its
// components' own work: the clock and fixed-step bookkeeping, the virtual calls through the phase lists
// and their liveness tests, the input, widget and animation passes, the start and destroy queues. Both
// run on the same objects, one after the other in each iteration, so the shared machine's load falls on
// both alike.
static void BM_RuntimeFrameOverHandLoop(benchmark::State& state) {
    Runtime rt({});
    std::vector<Mover*> movers;
    benchScene(rt, &movers);
    if (rt.scene().objectCount() != 10000 || movers.size() != 1000)
        return state.SkipWithError("the scene does not hold its 10,000 objects and 1,000 movers");
    using Clock = std::chrono::steady_clock;
    double frameSeconds = 0, loopSeconds = 0;
    long long allocs = 0;
    int64_t fixedSteps = 0;
    for (auto _ : state) {
        int64_t steps = rt.time().fixedStepCount();
        long long before = test::allAllocations.load();
        auto t0 = Clock::now();
        rt.frame();
        auto t1 = Clock::now();
        allocs += test::allAllocations.load() - before;
        steps = rt.time().fixedStepCount() - steps;
        fixedSteps += steps;
        for (; steps > 0; --steps)
            for (Mover* m : movers)
                m->fixedUpdate();
        for (Mover* m : movers)
            m->update();
        auto t2 = Clock::now();
        frameSeconds += std::chrono::duration<double>(t1 - t0).count();
        loopSeconds += std::chrono::duration<double>(t2 - t1).count();
    }
    // A frame that took no fixed step would leave the hand loop only its lighter half.
    if (fixedSteps < static_cast<int64_t>(state.iterations()) / 2)
        return state.SkipWithError("the frames took (almost) no fixed step");
    double n = static_cast<double>(state.iterations());
    state.counters["frame_us"] = frameSeconds * 1e6 / n;
    state.counters["hand_loop_us"] = loopSeconds * 1e6 / n;
    state.counters["frame_over_hand_loop"] = frameSeconds / loopSeconds;
    state.counters["allocs_per_frame"] = static_cast<double>(allocs) / n;
}
BENCHMARK(BM_RuntimeFrameOverHandLoop)->Unit(benchmark::kMicrosecond);

// A frame that removes a copy against the same frame removing nothing. The scene is the one above with
// 250 watchers beside its movers (7 references each into the long-lived objects, as the game's referrers
// hold some 700 in all), and a popup template: an object with two children, one of them moving. Before
// each removal frame a copy is made (not timed, its allocations not counted: making it is not removal's
// work) and wired into the first watcher, then asked to go; the frame that follows removes it and clears
// the watcher's two references into it, the others kept (checked). The reference is the very next frame,
// which removes nothing: the ratio is what a removal adds to a frame. Each iteration runs one of each, so
// the shared machine's load falls on both alike.
static void BM_RuntimeFrameWithARemovalOverPlainFrame(benchmark::State& state) {
    Runtime rt({});
    rt.registerScene("Bench", [](Scene& s) {
        std::vector<GameObject*> all;
        std::vector<Mover*> movers;
        for (int i = 0; i < 10000; ++i) {
            GameObject& o = s.create("object");
            o.transform().setLocalPosition({static_cast<float>(i), 0, 0});
            all.push_back(&o);
            if (i % 10 == 0)
                movers.push_back(&o.addComponent<Mover>());
        }
        for (int i = 0; i < 250; ++i) {
            auto& w = s.create("watcher").addComponent<Watcher>();
            w.screen = all[static_cast<size_t>(i * 37 % 10000)];
            w.marker = &all[static_cast<size_t>(i * 41 % 10000)]->transform();
            w.mover = movers[static_cast<size_t>(i % 1000)];
            for (int b = 0; b < 4; ++b)
                w.buttons.push_back(all[static_cast<size_t>((i * 7 + b) % 10000)]);
        }
        GameObject& popup = s.create("Popup");
        popup.setActive(false);
        s.create("label", &popup);
        s.create("spark", &popup).addComponent<Mover>();
    });
    rt.loadScene("Bench");
    rt.runFrames(100);
    Scene& scene = rt.scene();
    GameObject* tmpl = scene.findAny("Popup");
    Watcher* watcher = scene.findAny("watcher")->getComponent<Watcher>();
    const size_t objects = scene.objectCount();
    if (!tmpl || !watcher || objects != 10253)
        return state.SkipWithError("the scene does not hold its objects, watchers and popup");
    using Clock = std::chrono::steady_clock;
    double removalSeconds = 0, plainSeconds = 0;
    long long allocs = 0;
    for (auto _ : state) {
        GameObject& copy = scene.instantiate(*tmpl);
        watcher->popup = &copy;
        watcher->popupMover = copy.getComponentInChildren<Mover>();
        scene.destroy(copy);
        long long before = test::allAllocations.load();
        auto t0 = Clock::now();
        rt.frame();
        auto t1 = Clock::now();
        allocs += test::allAllocations.load() - before;
        rt.frame();
        auto t2 = Clock::now();
        if (scene.objectCount() != objects)
            return state.SkipWithError("a removal frame left its copy in the scene");
        if (watcher->popup || watcher->popupMover || !watcher->screen || !watcher->mover)
            return state.SkipWithError("a removal frame did not clear the references into its copy alone");
        removalSeconds += std::chrono::duration<double>(t1 - t0).count();
        plainSeconds += std::chrono::duration<double>(t2 - t1).count();
    }
    double n = static_cast<double>(state.iterations());
    state.counters["removal_frame_us"] = removalSeconds * 1e6 / n;
    state.counters["plain_frame_us"] = plainSeconds * 1e6 / n;
    state.counters["removal_over_plain"] = removalSeconds / plainSeconds;
    state.counters["allocs_per_removal_frame"] = static_cast<double>(allocs) / n;
}
BENCHMARK(BM_RuntimeFrameWithARemovalOverPlainFrame)->Unit(benchmark::kMicrosecond);
