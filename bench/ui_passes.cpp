// The per-frame widget passes on the real menu of "SampleScene": the keyboard's (the current screen, the
// focus while it shows) beside the pointer's (a press's hit test over the scene's widgets), with the
// allocations each makes. Both run once a frame.
#include <benchmark/benchmark.h>

#include "bench/sample_menu.hpp"
#include "content/sample_scene.hpp"
#include "foundations/names.hpp"
#include "platform/bullet/bullet_physics.hpp"
#include "platform/runtime/runtime.hpp"
#include "tests/support/allocation_counter.hpp"

using namespace tessaro;

using Menu = bench::SampleMenu;

// No key this frame (the steady state), or the focus showing after a Tab (range 0 = 1).
static void BM_KeyboardPass(benchmark::State& state) {
    Menu m;
    Input input;
    UiPointer pointer;
    UiNavigation nav;
    if (state.range(0)) {
        input.setKey("tab", true);
        nav.process(m.rt.scene(), input, pointer, 1920, 1080);
        input.clearFrameEvents();
    }
    const double allocs = test::allocationsPerIteration(state, [&] {
        nav.beforePointer(m.rt.scene(), input, pointer);
        nav.process(m.rt.scene(), input, pointer, 1920, 1080);
    });
    if ((nav.focused() != 0) != (state.range(0) != 0))
        return state.SkipWithError(state.range(0) ? "Tab showed no focus" : "a focus showed without a key");
    state.counters["allocs_per_pass"] = allocs;
}
BENCHMARK(BM_KeyboardPass)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The reference: a press beginning on an empty part of the menu, hit-tested against every widget.
static void BM_PointerPress(benchmark::State& state) {
    Menu m;
    Input input;
    UiPointer pointer;
    Touch t{0, TouchPhase::Began, {1900, 540}};
    input.setTouches(&t, 1);
    state.counters["allocs_per_pass"] =
        test::allocationsPerIteration(state, [&] { pointer.process(m.rt.scene(), input, 1920, 1080); });
}
BENCHMARK(BM_PointerPress)->Unit(benchmark::kMicrosecond);
