// The score server under 200 concurrent loopback clients: uploads per second and latency percentiles,
// with every upload durably committed before its id goes back. Side by side in one run:
// - SQLite (synchronous=FULL), one instance;
// - PostgreSQL with 1, 2 and 4 instances on one database (TESSARO_BENCH_POSTGRES names it);
// - each beside its reference, round for round: Redis with appendfsync always, the same load generator
//   sending ZADD (TESSARO_BENCH_REDIS_PORT names a running one), the ratio of the rates a counter.
// Each client runs a fixed number of exchanges, on one persistent connection or on a new connection per
// exchange as the game does, so every run ends by itself. Both sides are checked to have done the same
// work: every exchange got the reply it must get (a player's id, the same id again; Redis's ":1", then
// ":0"), and the store holds one row per client with its last best (the sorted set one member per
// client with that score). Anything else stops the benchmark with an error instead of its figures.
// scripts/bench_server.sh starts PostgreSQL and Redis and runs redis-benchmark too.
#include <benchmark/benchmark.h>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

#include "bench/server_load.hpp"
#include "leaderboard/protocol.hpp"
#include "platform/posix/posix_net.hpp"
#include "server/asio.hpp"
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
            // Every client is on 127.0.0.1: the limits per address would otherwise refuse most of them.
            settings.maxConnections = 4096;
            settings.maxConnectionsPerAddress = 4096;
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

// Says what is wrong with the rows a round stored (empty: each client's row, with its last best).
using RowCheck = std::function<std::string(int generation)>;

// One side of a benchmark: where its clients go, what they say, and how its rows are checked.
struct Side {
    const char* name;
    std::vector<uint16_t> ports;
    bench::Dialect dialect;
    RowCheck checkRows;
    std::vector<double> latencies;
    double seconds = 0;
};

// One round of the clients against a side; empty, or what went wrong.
std::string round(Side& side, bool persistent) {
    const int generation_ = generation();
    bench::Load load(side.ports, kClients, kExchangesPerClient, persistent, side.dialect, generation_);
    bench::LoadResult r = load.run(loadThreads());
    if (r.failures > 0)
        return side.name + (": " + std::to_string(r.failures)) + " of " +
               std::to_string(kClients * kExchangesPerClient) +
               " exchanges failed, the first: " + r.firstFailure;
    if (std::string wrong = side.checkRows(generation_); !wrong.empty())
        return side.name + (": " + wrong);
    side.seconds += r.seconds;
    side.latencies.insert(side.latencies.end(), r.latenciesUs.begin(), r.latenciesUs.end());
    return {};
}

// Rounds against the server and against the Redis reference, taking turns (each goes first in every
// other iteration), so that the shared machine's load falls on both alike; a failed exchange or a wrong
// row on either side stops it. Counters: each side's uploads per second and latency percentiles, and
// the ratio of their rates.
bool measure(benchmark::State& state, Side& server, Side& redis, bool persistent) {
    bool serverFirst = true;
    for (auto _ : state) {
        const double before = server.seconds + redis.seconds;
        std::string wrong = round(serverFirst ? server : redis, persistent);
        if (wrong.empty())
            wrong = round(serverFirst ? redis : server, persistent);
        if (!wrong.empty()) {
            state.SkipWithError(wrong.c_str());
            break;
        }
        state.SetIterationTime(server.seconds + redis.seconds - before);
        serverFirst = !serverFirst;
    }
    if (state.error_occurred())
        return false;
    const double rate = static_cast<double>(server.latencies.size()) / server.seconds;
    const double redisRate = static_cast<double>(redis.latencies.size()) / redis.seconds;
    state.counters["uploads_per_s"] = rate;
    state.counters["p50_us"] = bench::percentile(server.latencies, 0.50);
    state.counters["p99_us"] = bench::percentile(server.latencies, 0.99);
    state.counters["redis_uploads_per_s"] = redisRate;
    state.counters["redis_p50_us"] = bench::percentile(redis.latencies, 0.50);
    state.counters["redis_p99_us"] = bench::percentile(redis.latencies, 0.99);
    state.counters["over_redis"] = rate / redisRate;
    state.counters["peak_rss_KiB"] = peakRssKiB();
    return true;
}

// The rows of a round, read back through a store of its own: one per client, each with its last best.
RowCheck storedRows(const std::string& where) {
    return [where](int round) -> std::string {
        std::string error;
        auto store = server::ScoreStore::open(where, server::randomIds(), &error);
        if (!store)
            return "cannot open the store to check its rows: " + error;
        const int64_t count = store->rowCount();
        std::vector<server::TableRow> rows;
        if (count < 0 || !store->top(static_cast<int>(count), rows, &error))
            return "cannot read the rows back: " + error;
        const std::string prefix = "bench" + std::to_string(round) + "x";
        int mine = 0, wrong = 0;
        for (const server::TableRow& row : rows) {
            if (!row.pseudo.starts_with(prefix))
                continue;
            ++mine;
            wrong += row.best != kExchangesPerClient * 10;
        }
        if (mine != kClients || wrong != 0)
            return std::to_string(mine) + " rows stored for " + std::to_string(kClients) + " clients, " +
                   std::to_string(wrong) + " without their last best";
        return {};
    };
}

// One command to Redis and its integer reply, on a connection of its own; nullopt when it fails.
std::optional<int64_t> redisInteger(uint16_t port, const std::string& command) {
    asio::io_context io;
    asio::ip::tcp::socket socket(io);
    asio::error_code ec;
    socket.connect({asio::ip::address_v4::loopback(), port}, ec);
    if (!ec)
        asio::write(socket, asio::buffer(command), ec);
    std::string reply;
    while (!ec && !reply.ends_with("\r\n")) {
        char chunk[64];
        size_t n = socket.read_some(asio::buffer(chunk), ec);
        reply.append(chunk, n);
    }
    int64_t value = 0;
    if (ec || reply.size() < 4 || reply[0] != ':' ||
        std::from_chars(reply.data() + 1, reply.data() + reply.size() - 2, value).ec != std::errc())
        return std::nullopt;
    return value;
}

// The reference: the same clients and exchanges against Redis (null when it is not there).
std::optional<Side> redisSide(benchmark::State& state) {
    const char* port = std::getenv("TESSARO_BENCH_REDIS_PORT");
    if (!port) {
        state.SkipWithError("TESSARO_BENCH_REDIS_PORT is not set (scripts/bench_server.sh sets it)");
        return std::nullopt;
    }
    const auto redis = static_cast<uint16_t>(std::atoi(port));
    // The sorted set of the round: one member per client, each with its last best.
    auto checkSet = [redis](int round) -> std::string {
        const std::string board = bench::redisBoard(round), best = std::to_string(kExchangesPerClient * 10);
        auto members = redisInteger(redis, bench::redisCommand({"ZCARD", board}));
        auto atBest = redisInteger(redis, bench::redisCommand({"ZCOUNT", board, best, best}));
        if (!members || !atBest)
            return "cannot read the sorted set back from Redis";
        if (*members != kClients || *atBest != kClients)
            return std::to_string(*members) + " members for " + std::to_string(kClients) + " clients, " +
                   std::to_string(*atBest) + " with their last best";
        return {};
    };
    return Side{"Redis", {redis}, bench::redisZadd(), checkSet, {}, 0};
}

// range(0) instances on the store, range(1): persistent connections or a connection per exchange.
void serverUploads(benchmark::State& state, const std::string& where) {
    std::optional<Side> redis = redisSide(state);
    if (!redis)
        return;
    Instances instances(where, static_cast<int>(state.range(0)));
    if (!instances.error().empty()) {
        state.SkipWithError(instances.error().c_str());
        return;
    }
    Side server{"server", instances.ports(), bench::tessaroUploads(), storedRows(where), {}, 0};
    if (!measure(state, server, *redis, state.range(1) != 0))
        return;
    state.counters["uploads_per_commit"] = instances.meanBatch();
    state.counters["commit_ms"] = instances.meanCommitMs();
}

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
// game's own protocol code, 200 client threads. The table is full (100 rows, each uploaded by the game's
// code and acknowledged) and every fetch must bring all of it back.
void BM_ServerTableFetches(benchmark::State& state) {
    constexpr int kRows = 100, kFetchesPerClient = 20;
    removeSqlite();
    {
        Instances instances(sqliteFile().string(), 1);
        if (!instances.error().empty()) {
            state.SkipWithError(instances.error().c_str());
            return;
        }
        const uint16_t port = instances.ports().front();
        PosixNetwork network;
        protocol::ClientSettings settings;
        settings.AppliVersion = "1.0";
        for (int c = 0; c < kRows; ++c) {
            Log quiet;
            auto uploaded = protocol::uploadScore(
                network, NetAddress::loopbackV4(), port,
                [&] {
                    return protocol::UploadRequest{"player" + std::to_string(1000 + c), 100 + c, 2.5f, -1};
                },
                settings, quiet);
            if (!uploaded.ok) {
                const std::string why =
                    "the upload of row " + std::to_string(c) + " failed: " + uploaded.error;
                state.SkipWithError(why.c_str());
                return;
            }
        }
        std::vector<double> all;
        double seconds = 0;
        for (auto _ : state) {
            std::vector<std::vector<double>> latencies(kClients);
            std::atomic<int> failures{0};
            std::vector<std::thread> threads;
            const auto t0 = bench::Clock::now();
            for (int c = 0; c < kClients; ++c) {
                threads.emplace_back([&, c] {
                    for (int i = 0; i < kFetchesPerClient; ++i) {
                        const auto s0 = bench::Clock::now();
                        ConnectResult connected = network.connect(NetAddress::loopbackV4(), port, 5000ms);
                        Log quiet;
                        if (!connected.connection ||
                            protocol::version(*connected.connection, settings, quiet).rows.size() != kRows) {
                            failures.fetch_add(1);
                            continue;
                        }
                        latencies[c].push_back(
                            std::chrono::duration<double, std::micro>(bench::Clock::now() - s0).count());
                    }
                });
            }
            for (auto& t : threads)
                t.join();
            const double elapsed = std::chrono::duration<double>(bench::Clock::now() - t0).count();
            state.SetIterationTime(elapsed);
            if (failures > 0) {
                const std::string why = std::to_string(failures.load()) + " of " +
                                        std::to_string(kClients * kFetchesPerClient) +
                                        " fetches did not bring the " + std::to_string(kRows) + " rows back";
                state.SkipWithError(why.c_str());
                break;
            }
            seconds += elapsed;
            for (auto& l : latencies)
                all.insert(all.end(), l.begin(), l.end());
        }
        if (!state.error_occurred()) {
            state.counters["fetches_per_s"] = static_cast<double>(all.size()) / seconds;
            state.counters["p50_us"] = bench::percentile(all, 0.50);
            state.counters["p99_us"] = bench::percentile(all, 0.99);
        }
    }
    removeSqlite();
}
BENCHMARK(BM_ServerTableFetches)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
