// Two benchmarks for the check of the benchmarks' main (bench/support/expect_runs.cmake): one that
// measures, one whose work fails.
#include <benchmark/benchmark.h>

static void BM_Measures(benchmark::State& state) {
    int sum = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(sum += 1);
    state.counters["good_figure"] = 1;
}
BENCHMARK(BM_Measures)->Iterations(10);

static void BM_FailsItsWork(benchmark::State& state) {
    for (auto _ : state) {
        state.SkipWithError("the probe's exchange failed");
        break;
    }
}
BENCHMARK(BM_FailsItsWork)->Iterations(10);
