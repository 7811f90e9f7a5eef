// Parsing a 10,000-row table reply, against a minimal split of the same bytes into the same rows in the
// same order, and the whole fetch from a scripted connection. Every one checks that it got the 10,000 rows.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <string>
#include <vector>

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

constexpr size_t kRows = 10000;
constexpr const char* kNotTheRows = "the parse did not give the 10,000 rows";

std::string_view tableText() {
    std::string_view reply = tableReply();
    return reply.substr(0, reply.find("%end%"));
}

// The least a client can do with these bytes: cut at '-', read the numbers, keep the rows, order them by
// high score (highest first, ties in the server's order). No checks; its buffers live across calls.
struct MinimalSplit {
    std::vector<PlayerScore> parsed, rows;
    std::vector<std::pair<int32_t, uint32_t>> order;

    const std::vector<PlayerScore>& operator()(std::string_view text) {
        parsed.clear();
        std::string_view field[4];
        size_t n = 0, pos = 0;
        while (pos < text.size()) {
            size_t next = text.find('-', pos);
            if (next == std::string_view::npos)
                next = text.size();
            field[n++] = text.substr(pos, next - pos);
            pos = next + 1;
            if (n < 4)
                continue;
            n = 0;
            int32_t high = 0;
            std::from_chars(field[1].data(), field[1].data() + field[1].size(), high);
            char number[32];
            size_t len = std::min(field[2].size(), sizeof number);
            std::replace_copy(field[2].data(), field[2].data() + len, number, ',', '.');
            float average = 0;
            std::from_chars(number, number + len, average);
            parsed.emplace_back(std::string(field[0]), high, average, std::string(field[3]));
        }
        order.resize(parsed.size());
        for (size_t i = 0; i < parsed.size(); ++i)
            order[i] = {parsed[i].highScore, static_cast<uint32_t>(i)};
        std::stable_sort(order.begin(), order.end(),
                         [](const auto& a, const auto& b) { return a.first > b.first; });
        rows.resize(parsed.size());
        for (size_t i = 0; i < order.size(); ++i)
            std::swap(rows[i], parsed[order[i].second]);
        return rows;
    }
};

bool sameRows(const std::vector<PlayerScore>& a, const std::vector<PlayerScore>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const PlayerScore& x, const PlayerScore& y) {
        return x.Name == y.Name && x.highScore == y.highScore && x.scoreMoyen == y.scoreMoyen &&
               x.point == y.point && x.OperatingSystem == y.OperatingSystem;
    });
}

// The parse as a client does it, in buffers kept from one fetch to the next.
void BM_ParseTable(benchmark::State& state) {
    Log log; // no sinks: the table text line costs nothing
    std::string_view text = tableText();
    protocol::TableBuffers buffers;
    for (auto _ : state) {
        if (protocol::parseTable(text, true, log, buffers) != protocol::FetchStatus::Table ||
            buffers.rows.size() != kRows) {
            state.SkipWithError(kNotTheRows);
            break;
        }
        benchmark::DoNotOptimize(buffers.rows.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
    state.counters["rows"] = 10000;
}
BENCHMARK(BM_ParseTable)->Unit(benchmark::kMillisecond);

// The same with fresh buffers every time (the shape of a one-off parse).
void BM_ParseTableFresh(benchmark::State& state) {
    Log log;
    std::string_view text = tableText();
    for (auto _ : state) {
        auto outcome = protocol::parseTable(text, true, log);
        if (outcome.status != protocol::FetchStatus::Table || outcome.rows.size() != kRows) {
            state.SkipWithError(kNotTheRows);
            break;
        }
        benchmark::DoNotOptimize(outcome.rows.data());
    }
}
BENCHMARK(BM_ParseTableFresh)->Unit(benchmark::kMillisecond);

void BM_MinimalSplit(benchmark::State& state) {
    std::string_view text = tableText();
    MinimalSplit split;
    for (auto _ : state) {
        if (split(text).size() != kRows) {
            state.SkipWithError(kNotTheRows);
            break;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_MinimalSplit)->Unit(benchmark::kMillisecond);

// The whole fetch: "s", then the reply gathered from reads of at most 9999 bytes, decoded and parsed, in
// buffers kept between fetches (the spent table goes back for the next one).
void BM_ReceiveTable(benchmark::State& state) {
    Log log;
    protocol::ClientSettings settings;
    protocol::TableBuffers buffers;
    for (auto _ : state) {
        state.PauseTiming();
        testing::FakeConnection connection({testing::data(tableReply())});
        state.ResumeTiming();
        auto outcome = protocol::receiveTable(connection, settings, log, &buffers);
        if (outcome.status != protocol::FetchStatus::Table || outcome.rows.size() != kRows) {
            state.SkipWithError("the fetch did not bring the 10,000 rows");
            break;
        }
        benchmark::DoNotOptimize(outcome.rows.data());
        buffers.rows = std::move(outcome.rows);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * tableReply().size()));
}
BENCHMARK(BM_ReceiveTable)->Unit(benchmark::kMillisecond);

// Both in one run, interleaved, so the ratio compares like with like; the rows must be the same.
void BM_ParseOverSplitRatio(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    Log log;
    std::string_view text = tableText();
    // Both keep their buffers; the split's are made first, so neither sits above the other's in memory
    // by the order of the check.
    MinimalSplit split;
    const std::vector<PlayerScore>& reference = split(text);
    protocol::TableBuffers buffers;
    protocol::parseTable(text, true, log, buffers);
    if (reference.size() != kRows || !sameRows(buffers.rows, reference)) {
        state.SkipWithError("the minimal split does not give the parser's rows");
        return;
    }
    double parseSeconds = 0, splitSeconds = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        protocol::parseTable(text, true, log, buffers);
        benchmark::DoNotOptimize(buffers.rows.data());
        auto t1 = Clock::now();
        benchmark::DoNotOptimize(split(text).data());
        auto t2 = Clock::now();
        parseSeconds += std::chrono::duration<double>(t1 - t0).count();
        splitSeconds += std::chrono::duration<double>(t2 - t1).count();
    }
    state.counters["parse_ms"] = parseSeconds * 1e3 / static_cast<double>(state.iterations());
    state.counters["split_ms"] = splitSeconds * 1e3 / static_cast<double>(state.iterations());
    state.counters["parse_over_split"] = parseSeconds / splitSeconds;
}
BENCHMARK(BM_ParseOverSplitRatio)->Unit(benchmark::kMillisecond)->Iterations(200);

} // namespace
