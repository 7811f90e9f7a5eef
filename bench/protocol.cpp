// Parsing a 10,000-row table reply, against a plain scan of the same bytes for "%end%".
#include <benchmark/benchmark.h>
#include <chrono>
#include <string>

#include "leaderboard/protocol.hpp"
#include "tests/leaderboard/protocol_fake.hpp"

namespace {

using namespace tessaro;

const std::string& tableReply() {
    static const std::string reply = [] {
        std::string s;
        for (int i = 0; i < 10000; ++i) {
            s += "player" + std::to_string(i) + "-" + std::to_string((i * 7919) % 100000) + "-" +
                 std::to_string(i % 500) + "," + std::to_string(i % 100) + "-" + (i % 2 ? "Android" : "IOS") +
                 "-";
        }
        s += "%end%";
        return s;
    }();
    return reply;
}

std::string_view tableText() {
    std::string_view reply = tableReply();
    return reply.substr(0, reply.find("%end%"));
}

void BM_ParseTable(benchmark::State& state) {
    Log log; // no sinks: the table text line costs nothing
    std::string_view text = tableText();
    for (auto _ : state) {
        auto outcome = protocol::parseTable(text, true, log);
        benchmark::DoNotOptimize(outcome.rows.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
    state.counters["rows"] = 10000;
}
BENCHMARK(BM_ParseTable)->Unit(benchmark::kMillisecond);

void BM_ScanForEnd(benchmark::State& state) {
    std::string_view reply = tableReply();
    for (auto _ : state) {
        std::string_view bytes = reply;
        benchmark::DoNotOptimize(bytes); // the search is redone every time, not hoisted
        size_t at = bytes.find("%end%");
        benchmark::DoNotOptimize(at);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * reply.size()));
}
BENCHMARK(BM_ScanForEnd)->Unit(benchmark::kMicrosecond);

// The whole fetch: "s", then the reply gathered from reads of at most 9999 bytes, decoded and parsed.
void BM_ReceiveTable(benchmark::State& state) {
    Log log;
    protocol::ClientSettings settings;
    for (auto _ : state) {
        state.PauseTiming();
        testing::FakeConnection connection({testing::data(tableReply())});
        state.ResumeTiming();
        auto outcome = protocol::receiveTable(connection, settings, log);
        benchmark::DoNotOptimize(outcome.rows.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * tableReply().size()));
}
BENCHMARK(BM_ReceiveTable)->Unit(benchmark::kMillisecond);

// Both in one run, interleaved, so the ratio compares like with like.
void BM_ParseOverScanRatio(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    Log log;
    std::string_view reply = tableReply();
    std::string_view text = tableText();
    double parseSeconds = 0, scanSeconds = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        auto outcome = protocol::parseTable(text, true, log);
        benchmark::DoNotOptimize(outcome.rows.data());
        auto t1 = Clock::now();
        for (int i = 0; i < 100; ++i) {
            std::string_view bytes = reply;
            benchmark::DoNotOptimize(bytes);
            size_t at = bytes.find("%end%");
            benchmark::DoNotOptimize(at);
        }
        auto t2 = Clock::now();
        parseSeconds += std::chrono::duration<double>(t1 - t0).count();
        scanSeconds += std::chrono::duration<double>(t2 - t1).count() / 100;
    }
    state.counters["parse_ms"] = parseSeconds * 1e3 / static_cast<double>(state.iterations());
    state.counters["scan_ms"] = scanSeconds * 1e3 / static_cast<double>(state.iterations());
    state.counters["parse_over_scan"] = parseSeconds / scanSeconds;
}
BENCHMARK(BM_ParseOverScanRatio)->Unit(benchmark::kMillisecond)->Iterations(50);

} // namespace

BENCHMARK_MAIN();
