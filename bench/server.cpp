// The score server under 200 concurrent loopback clients: uploads and table fetches per second, latency
// percentiles and peak memory. Each round is a fixed number of exchanges, so every run ends by itself.
#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <filesystem>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

#include "leaderboard/protocol.hpp"
#include "platform/posix/posix_net.hpp"
#include "server/server.hpp"

namespace {

using namespace tessaro;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int kClients = 200;
constexpr int kExchangesPerClient = 20;

struct RunningServer {
    RunningServer() {
        path =
            std::filesystem::temp_directory_path() / ("tessaro-bench-" + std::to_string(::getpid()) + ".db");
        removeFiles();
        store = server::ScoreStore::open(path.string(), server::randomIds(), nullptr);
        server::ServerSettings settings;
        settings.port = 0;
        settings.maxConnections = 1024;
        settings.uploadRate = 1'000'000;
        server = std::make_unique<server::ScoreServer>(settings, *store, log);
        server->start(nullptr);
        thread = std::thread([this] { server->run(); });
    }
    ~RunningServer() {
        server->stop();
        thread.join();
        server.reset();
        store.reset();
        removeFiles();
    }
    void removeFiles() {
        for (const char* suffix : {"", "-wal", "-shm"})
            std::filesystem::remove(path.string() + suffix);
    }
    std::filesystem::path path;
    Log log;
    std::unique_ptr<server::ScoreStore> store;
    std::unique_ptr<server::ScoreServer> server;
    std::thread thread;
};

double peakRssKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss);
}

double percentile(std::vector<double>& v, double p) {
    if (v.empty())
        return 0;
    size_t k = static_cast<size_t>(p * static_cast<double>(v.size() - 1));
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(k), v.end());
    return v[k];
}

// Runs kClients threads of kExchangesPerClient exchanges each; returns the latencies in microseconds.
template <typename Exchange> std::vector<double> round(Exchange exchange, std::atomic<int>& failures) {
    std::vector<std::vector<double>> latencies(kClients);
    std::vector<std::thread> threads;
    std::atomic<bool> go{false};
    for (int c = 0; c < kClients; ++c) {
        threads.emplace_back([&, c] {
            while (!go.load(std::memory_order_acquire))
                std::this_thread::yield();
            for (int i = 0; i < kExchangesPerClient; ++i) {
                auto t0 = Clock::now();
                if (!exchange(c, i))
                    failures.fetch_add(1);
                latencies[c].push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
            }
        });
    }
    go.store(true, std::memory_order_release);
    for (auto& t : threads)
        t.join();
    std::vector<double> all;
    for (auto& l : latencies)
        all.insert(all.end(), l.begin(), l.end());
    return all;
}

void report(benchmark::State& state, std::vector<double>& all, double seconds, int failures,
            const char* rate) {
    state.counters[rate] = static_cast<double>(all.size()) / seconds;
    state.counters["p50_us"] = percentile(all, 0.50);
    state.counters["p99_us"] = percentile(all, 0.99);
    state.counters["failures"] = failures;
    state.counters["peak_rss_KiB"] = peakRssKiB();
}

void BM_ServerUploads(benchmark::State& state) {
    RunningServer running;
    uint16_t port = running.server->port();
    PosixNetwork network;
    protocol::ClientSettings settings;
    std::vector<int32_t> ids(kClients, -1);
    std::vector<double> all;
    std::atomic<int> failures{0};
    double seconds = 0;
    int generation = 0;
    for (auto _ : state) {
        ++generation;
        auto t0 = Clock::now();
        auto latencies = round(
            [&](int c, int i) {
                Log quiet;
                auto outcome = protocol::uploadScore(
                    network, NetAddress::loopbackV4(), port,
                    [&] {
                        return protocol::UploadRequest{"bench" + std::to_string(generation * 1000 + c),
                                                       i * 10, 3.5f, i == 0 ? -1 : ids[c]};
                    },
                    settings, quiet);
                if (outcome.ok)
                    ids[c] = outcome.id;
                return outcome.ok;
            },
            failures);
        seconds += std::chrono::duration<double>(Clock::now() - t0).count();
        all.insert(all.end(), latencies.begin(), latencies.end());
    }
    report(state, all, seconds, failures.load(), "uploads_per_s");
}
BENCHMARK(BM_ServerUploads)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ServerTableFetches(benchmark::State& state) {
    RunningServer running;
    uint16_t port = running.server->port();
    PosixNetwork network;
    protocol::ClientSettings settings;
    settings.AppliVersion = "1.0";
    for (int c = 0; c < 100; ++c) { // a full 100-row table
        Log quiet;
        protocol::uploadScore(
            network, NetAddress::loopbackV4(), port,
            [&] {
                return protocol::UploadRequest{"player" + std::to_string(1000 + c), c, 2.5f, -1};
            },
            settings, quiet);
    }
    std::vector<double> all;
    std::atomic<int> failures{0};
    double seconds = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        auto latencies = round(
            [&](int, int) {
                ConnectResult connected = network.connect(NetAddress::loopbackV4(), port, 5000ms);
                if (!connected.connection)
                    return false;
                Log quiet;
                auto outcome = protocol::version(*connected.connection, settings, quiet);
                return outcome.status == protocol::FetchStatus::Table && outcome.rows.size() == 100;
            },
            failures);
        seconds += std::chrono::duration<double>(Clock::now() - t0).count();
        all.insert(all.end(), latencies.begin(), latencies.end());
    }
    report(state, all, seconds, failures.load(), "fetches_per_s");
}
BENCHMARK(BM_ServerTableFetches)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
