// One frame of a scene with 10,000 objects and 1,000 components that have frame and fixed steps.
#include <benchmark/benchmark.h>

#include "bench/alloc_counter.hpp"
#include "platform/runtime.hpp"

using namespace tessaro;

namespace {
// Measures the time and allocations of a frame in which a tenth of the objects carry a Mover,
// whose fixed steps move its transform and whose frame step turns it.
struct Mover : ComponentOf<Mover> {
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
} // namespace

static void BM_RuntimeFrame(benchmark::State& state) {
    Runtime rt({});
    rt.registerScene("Bench", [](Scene& s) {
        for (int i = 0; i < 10000; ++i) {
            GameObject& o = s.create("object");
            o.transform().setLocalPosition({static_cast<float>(i), 0, 0});
            if (i % 10 == 0)
                o.addComponent<Mover>();
        }
    });
    rt.loadScene("Bench");
    rt.runFrames(100); // warm up: every start step has run
    // Read after loading and warm-up, so the difference taken below leaves their allocations out.
    long long before = bench::allocations.load();
    int64_t frames = 0;
    for (auto _ : state) {
        rt.frame();
        ++frames;
    }
    state.counters["allocs_per_frame"] =
        static_cast<double>(bench::allocations.load() - before) / static_cast<double>(frames);
    state.counters["objects"] = static_cast<double>(rt.scene().objectCount());
}
BENCHMARK(BM_RuntimeFrame)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
