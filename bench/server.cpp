// The score server under 200 concurrent loopback clients: uploads per second and latency percentiles,
// with every upload durably committed before its id goes back. Side by side in one run:
// - SQLite (synchronous=FULL), one instance;
// - PostgreSQL with 1, 2 and 4 instances on one database (TESSARO_BENCH_POSTGRES names it);
// - the reference: Redis with appendfsync always, the same load generator sending ZADD
//   (TESSARO_BENCH_REDIS_PORT names a running one).
// Each client runs a fixed number of exchanges, on one persistent connection or on a new connection per
// exchange as the game does, so every run ends by itself. scripts/bench_server.sh starts PostgreSQL and
// Redis and runs redis-benchmark too.
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

#include "bench/server_load.hpp"
#include "leaderboard/protocol.hpp"
#include "platform/posix/posix_net.hpp"
#include "server/server.hpp"

namespace {

using namespace tessaro;
using namespace std::chrono_literals;

constexpr int kClients = 200;
constexpr int kExchangesPerClient = 250;
int loadThreads() {
    const char* env = std::getenv("TESSARO_BENCH_LOAD_THREADS");
    return env ? std::max(1, std::atoi(env)) : 2;
}

// One or more server instances, each with its own store connection, event loop and writer thread.
class Instances {
  public:
    Instances(const std::string& where, int count) {
        for (int i = 0; i < count; ++i) {
            std::string error;
            auto store = server::ScoreStore::open(where, server::randomIds(), &error);
            if (!store) {
                error_ = error;
                return;
            }
            server::ServerSettings settings;
            settings.port = 0;
            settings.maxConnections = 4096;
            settings.uploadRate = 1'000'000'000;
            if (const char* loops = std::getenv("TESSARO_BENCH_IO_THREADS"))
                settings.ioThreads = std::max(1, std::atoi(loops));
            auto s = std::make_unique<server::ScoreServer>(settings, *store, log_);
            if (!s->start(&error)) {
                error_ = error;
                return;
            }
            stores_.push_back(std::move(store));
            servers_.push_back(std::move(s));
        }
        for (auto& s : servers_)
            threads_.emplace_back([p = s.get()] { p->run(); });
    }
    ~Instances() {
        for (auto& s : servers_)
            s->stop();
        for (auto& t : threads_)
            t.join();
        servers_.clear();
        stores_.clear();
    }
    const std::string& error() const { return error_; }
    std::vector<uint16_t> ports() const {
        std::vector<uint16_t> out;
        for (auto& s : servers_)
            out.push_back(s->port());
        return out;
    }
    // Uploads per commit and milliseconds per commit, over every instance so far.
    double meanBatch() const {
        return mean([](const server::ServerCounters& c) { return &c.batchSizes; });
    }
    double meanCommitMs() const {
        return 1000 * mean([](const server::ServerCounters& c) { return &c.commitSeconds; });
    }

  private:
    template <typename Pick> double mean(Pick pick) const {
        double sum = 0, count = 0;
        for (auto& s : servers_) {
            const server::Histogram* h = pick(s->counters());
            sum += h->sum();
            count += static_cast<double>(h->count());
        }
        return count > 0 ? sum / count : 0;
    }

    Log log_;
    std::string error_;
    std::vector<std::unique_ptr<server::ScoreStore>> stores_;
    std::vector<std::unique_ptr<server::ScoreServer>> servers_;
    std::vector<std::thread> threads_;
};

std::filesystem::path sqliteFile() {
    return std::filesystem::temp_directory_path() / ("tessaro-bench-" + std::to_string(::getpid()) + ".db");
}

void removeSqlite() {
    for (const char* suffix : {"", "-wal", "-shm"})
        std::filesystem::remove(sqliteFile().string() + suffix);
}

double peakRssKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss);
}

int generation() {
    static int next = static_cast<int>(::getpid() % 10000) * 100;
    return ++next;
}

// Runs the rounds against the ports and sets the counters.
void measure(benchmark::State& state, const std::vector<uint16_t>& ports, bench::Dialect dialect,
             bool persistent) {
    std::vector<double> all;
    double seconds = 0;
    int failures = 0;
    for (auto _ : state) {
        bench::Load load(ports, kClients, kExchangesPerClient, persistent, dialect, generation());
        bench::LoadResult r = load.run(loadThreads());
        seconds += r.seconds;
        failures += r.failures;
        all.insert(all.end(), r.latenciesUs.begin(), r.latenciesUs.end());
        state.SetIterationTime(r.seconds);
    }
    state.counters["uploads_per_s"] = static_cast<double>(all.size()) / seconds;
    state.counters["p50_us"] = bench::percentile(all, 0.50);
    state.counters["p99_us"] = bench::percentile(all, 0.99);
    state.counters["failures"] = failures;
    state.counters["peak_rss_KiB"] = peakRssKiB();
}

void serverUploads(benchmark::State& state, const std::string& where) {
    Instances instances(where, static_cast<int>(state.range(0)));
    if (!instances.error().empty()) {
        state.SkipWithError(instances.error().c_str());
        return;
    }
    measure(state, instances.ports(), bench::tessaroUploads(), state.range(1) != 0);
    state.counters["uploads_per_commit"] = instances.meanBatch();
    state.counters["commit_ms"] = instances.meanCommitMs();
}

// The reference: the same clients and exchanges against Redis with every write fsynced.
void BM_RedisZaddReference(benchmark::State& state) {
    const char* port = std::getenv("TESSARO_BENCH_REDIS_PORT");
    if (!port) {
        state.SkipWithError("TESSARO_BENCH_REDIS_PORT is not set (scripts/bench_server.sh sets it)");
        return;
    }
    measure(state, {static_cast<uint16_t>(std::atoi(port))}, bench::redisZadd(), state.range(0) != 0);
}
BENCHMARK(BM_RedisZaddReference)
    ->ArgNames({"persistent"})
    ->Arg(1)
    ->Arg(0)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_SqliteUploads(benchmark::State& state) {
    removeSqlite();
    serverUploads(state, sqliteFile().string());
    removeSqlite();
}
BENCHMARK(BM_SqliteUploads)
    ->ArgNames({"instances", "persistent"})
    ->Args({1, 1})
    ->Args({1, 0})
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_PostgresUploads(benchmark::State& state) {
    const char* uri = std::getenv("TESSARO_BENCH_POSTGRES");
    if (!uri) {
        state.SkipWithError("TESSARO_BENCH_POSTGRES is not set (scripts/bench_server.sh sets it)");
        return;
    }
    serverUploads(state, uri);
}
BENCHMARK(BM_PostgresUploads)
    ->ArgNames({"instances", "persistent"})
    ->ArgsProduct({{1, 2, 4}, {1, 0}})
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Table fetches as the game does them (version check, then the table, on one connection) with the
// game's own protocol code, 200 client threads.
void BM_ServerTableFetches(benchmark::State& state) {
    removeSqlite();
    {
        Instances instances(sqliteFile().string(), 1);
        const uint16_t port = instances.ports().front();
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
            std::vector<std::vector<double>> latencies(kClients);
            std::vector<std::thread> threads;
            const auto t0 = bench::Clock::now();
            for (int c = 0; c < kClients; ++c) {
                threads.emplace_back([&, c] {
                    for (int i = 0; i < 20; ++i) {
                        const auto s0 = bench::Clock::now();
                        ConnectResult connected = network.connect(NetAddress::loopbackV4(), port, 5000ms);
                        Log quiet;
                        bool ok =
                            connected.connection &&
                            protocol::version(*connected.connection, settings, quiet).rows.size() == 100;
                        if (!ok)
                            failures.fetch_add(1);
                        latencies[c].push_back(
                            std::chrono::duration<double, std::micro>(bench::Clock::now() - s0).count());
                    }
                });
            }
            for (auto& t : threads)
                t.join();
            const double elapsed = std::chrono::duration<double>(bench::Clock::now() - t0).count();
            seconds += elapsed;
            state.SetIterationTime(elapsed);
            for (auto& l : latencies)
                all.insert(all.end(), l.begin(), l.end());
        }
        state.counters["fetches_per_s"] = static_cast<double>(all.size()) / seconds;
        state.counters["p50_us"] = bench::percentile(all, 0.50);
        state.counters["p99_us"] = bench::percentile(all, 0.99);
        state.counters["failures"] = failures.load();
    }
    removeSqlite();
}
BENCHMARK(BM_ServerTableFetches)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
