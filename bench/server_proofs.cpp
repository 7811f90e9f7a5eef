// The score server verifying run proofs with the game's own verifier (`tessaro --verify -`, a process for
// each proof), on SQLite:
// - verifications a second through the server on its 2 verify workers (proofs sent by 8 clients, each
//   replayed, stored and answered), beside the reference: the same proofs replayed by the same
//   processes started directly on 2 threads, which is all the work a verification costs without the
//   server around it; the ratio is a counter, and so is the time of one verification, process start
//   included;
// - the server's uploads a second from 200 clients while proofs keep arriving beside them (4 senders,
//   always one waiting), beside the reference: the same uploads with no proof, round for round.
// The proof is the best of a bot's three games (seed 4, a run of about 60 s) played through the server
// itself, so every proof is its row's best: each must come back "verified-<best>-", every upload its
// id, and the server must have stored every upload it answered, or the benchmark stops with an error.
#include <atomic>
#include <benchmark/benchmark.h>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <thread>
#include <unistd.h>

#include "bench/server_load.hpp"
#include "server/server.hpp"
#include "server/verifier_process.hpp"
#include "tests/server/child_process.hpp"
#include "tests/server/proof_client.hpp"

namespace {

using namespace tessaro;
using Clock = std::chrono::steady_clock;

constexpr int kClients = 200, kUploadsPerClient = 100;
constexpr int kProofsPerRound = 48, kProofSenders = 8, kVerifyWorkers = 2;

std::filesystem::path scratch() {
    return std::filesystem::temp_directory_path() / ("tessaro-bench-proofs-" + std::to_string(::getpid()));
}

// One server on a SQLite file of its own, verifying with the game beside it in the build, and the bot's
// best played through it.
class ProofServer {
  public:
    ProofServer() {
        std::filesystem::remove_all(scratch());
        std::filesystem::create_directories(scratch());
        std::string error;
        store_ = server::ScoreStore::open((scratch() / "scores.db").string(), server::randomIds(), &error);
        if (!store_) {
            error_ = error;
            return;
        }
        server::ServerSettings s;
        s.port = 0;
        // Every client is on 127.0.0.1: the limits per address would otherwise refuse most of them.
        s.maxConnections = 4096;
        s.maxConnectionsPerAddress = 4096;
        s.uploadRate = 1'000'000'000;
        s.verifiers = {{"", TESSARO_BIN}};
        s.verifyWorkers = kVerifyWorkers;
        s.verifyQueue = 256;
        server_ = std::make_unique<server::ScoreServer>(s, *store_, log_);
        if (!server_->start(&error)) {
            error_ = error;
            return;
        }
        thread_ = std::thread([this] { server_->run(); });
        play();
    }
    ~ProofServer() {
        if (thread_.joinable()) {
            server_->stop();
            thread_.join();
        }
        server_.reset();
        store_.reset();
        std::filesystem::remove_all(scratch());
    }
    const std::string& error() const { return error_; }
    uint16_t port() const { return server_->port(); }
    int32_t id() const { return id_; }
    const std::string& proof() const { return proof_; }
    std::string verified() const { return "verified-" + std::to_string(best_) + "-"; }
    const server::ServerCounters& counters() const { return server_->counters(); }

  private:
    // The bot's three games against the server: its row, its best and the best's proof.
    void play() {
        const auto data = scratch() / "data";
        const std::string out = (scratch() / "game.txt").string();
        const int status = server::testing::runToEnd(
            {TESSARO_BIN, "--headless", "--autopilot", "--games", "3", "--seed", "4", "--server",
             "127.0.0.1:" + std::to_string(port()), "--pseudo", "bench0001", "--data-dir", data.string(),
             "--log", (scratch() / "game.log").string()},
            out);
        const std::string lines = server::testing::readFile(out);
        const size_t last = lines.rfind("{\"game\":");
        auto number = [&](const char* key) {
            const size_t at = lines.find(std::string("\"") + key + "\":", last);
            return at == std::string::npos ? -1 : std::atoi(lines.c_str() + at + std::strlen(key) + 3);
        };
        proof_ = server::testing::readFile((data / "best.run").string());
        if (status != 0 || last == std::string::npos || proof_.empty()) {
            error_ = "the bot's games did not run: " + lines.substr(0, 300);
            return;
        }
        id_ = number("player_id");
        best_ = number("high_score");
        if (id_ <= 0 || best_ <= 0)
            error_ = "the bot's games brought no row: " + lines.substr(last, 300);
    }

    Log log_;
    std::string error_;
    std::unique_ptr<server::ScoreStore> store_;
    std::unique_ptr<server::ScoreServer> server_;
    std::thread thread_;
    int32_t id_ = 0, best_ = 0;
    std::string proof_;
};

// Sends the proof count times from several clients at once; the seconds it took, or an error.
std::string sendProofs(const ProofServer& s, int count, int senders, double& seconds) {
    std::atomic<int> next{0};
    std::mutex mutex;
    std::string wrong;
    const auto t0 = Clock::now();
    std::vector<std::thread> threads;
    for (int t = 0; t < senders; ++t)
        threads.emplace_back([&] {
            server::testing::ProofClient client(s.port());
            while (next.fetch_add(1) < count) {
                const std::string reply = client.prove(s.id(), s.proof());
                if (reply != s.verified()) {
                    std::lock_guard lock(mutex);
                    wrong = "a proof came back \"" + reply.substr(0, 80) + "\", not " + s.verified();
                    return;
                }
            }
        });
    for (auto& t : threads)
        t.join();
    seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    return wrong;
}

// The reference: the same proof replayed count times by the verifier started directly, on the same
// number of threads as the server's workers; the mean time of one run too.
std::string verifyDirectly(const std::string& proof, int count, int threads, double& seconds, double& each) {
    std::atomic<int> next{0};
    std::mutex mutex;
    std::string wrong;
    double sum = 0;
    const server::VerifierLimits limits;
    const auto t0 = Clock::now();
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&] {
            while (next.fetch_add(1) < count) {
                const server::VerifierRun run = server::runVerifier(TESSARO_BIN, proof, limits);
                std::lock_guard lock(mutex);
                sum += run.seconds;
                if (run.end != server::VerifierRun::End::Exited || run.status != 0 ||
                    run.output.rfind("{\"verify\":\"ok\"", 0) != 0)
                    wrong =
                        "the verifier said \"" + run.output.substr(0, 80) + "\" (" + describe(run.end) + ")";
            }
        });
    for (auto& w : workers)
        w.join();
    seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    each = sum / count;
    return wrong;
}

ProofServer& proofServer() {
    static ProofServer s;
    return s;
}

void BM_ProofVerifications(benchmark::State& state) {
    ProofServer& s = proofServer();
    if (!s.error().empty()) {
        state.SkipWithError(s.error().c_str());
        return;
    }
    double throughServer = 0, direct = 0, each = 0;
    int rounds = 0;
    bool serverFirst = true;
    for (auto _ : state) {
        double a = 0, b = 0, e = 0;
        std::string wrong;
        for (int side = 0; side < 2 && wrong.empty(); ++side)
            wrong = (side == 0) == serverFirst
                        ? sendProofs(s, kProofsPerRound, kProofSenders, a)
                        : verifyDirectly(s.proof(), kProofsPerRound, kVerifyWorkers, b, e);
        if (!wrong.empty()) {
            state.SkipWithError(wrong.c_str());
            return;
        }
        state.SetIterationTime(a + b);
        throughServer += a;
        direct += b;
        each += e;
        ++rounds;
        serverFirst = !serverFirst;
    }
    const double n = static_cast<double>(rounds) * kProofsPerRound;
    state.counters["server_per_s"] = n / throughServer;
    state.counters["direct_per_s"] = n / direct;
    state.counters["server_over_direct"] = direct / throughServer;
    state.counters["ms_per_verification"] = 1000 * each / rounds;
    state.counters["proof_bytes"] = static_cast<double>(s.proof().size());
}
BENCHMARK(BM_ProofVerifications)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

int generation() {
    static int next = static_cast<int>(::getpid() % 10000) * 100;
    return ++next;
}

// One round of uploads from every client, with proofs sent beside it while it lasts or not; its rate.
std::string uploadRound(ProofServer& s, bool persistent, bool withProofs, double& seconds,
                        std::vector<double>& latencies, int& proofs) {
    std::atomic<bool> done{false};
    std::atomic<int> sent{0};
    std::string wrong;
    std::mutex mutex;
    std::vector<std::thread> senders;
    for (int t = 0; withProofs && t < 4; ++t)
        senders.emplace_back([&] {
            server::testing::ProofClient client(s.port());
            while (!done.load()) {
                const std::string reply = client.prove(s.id(), s.proof());
                if (reply != s.verified()) {
                    std::lock_guard lock(mutex);
                    wrong = "a proof came back \"" + reply.substr(0, 80) + "\"";
                    return;
                }
                sent.fetch_add(1);
            }
        });
    const int64_t before = s.counters().uploads.load();
    bench::Load load({s.port()}, kClients, kUploadsPerClient, persistent, bench::tessaroUploads(),
                     generation());
    bench::LoadResult r = load.run(2);
    done.store(true);
    for (auto& t : senders)
        t.join();
    if (r.failures > 0)
        return std::to_string(r.failures) + " uploads failed, the first: " + r.firstFailure;
    if (!wrong.empty())
        return wrong;
    if (static_cast<int64_t>(s.counters().uploads.load()) - before != kClients * kUploadsPerClient)
        return "the server stored another number of uploads than were answered";
    seconds += r.seconds;
    latencies.insert(latencies.end(), r.latenciesUs.begin(), r.latenciesUs.end());
    proofs += sent.load();
    return {};
}

// range(0): persistent connections (1) or a connection per exchange as the game does (0).
void BM_UploadsBesideProofs(benchmark::State& state) {
    ProofServer& s = proofServer();
    if (!s.error().empty()) {
        state.SkipWithError(s.error().c_str());
        return;
    }
    double with = 0, without = 0;
    std::vector<double> withLatencies, withoutLatencies;
    int proofs = 0, unused = 0;
    bool proofsFirst = true;
    for (auto _ : state) {
        const double before = with + without;
        std::string wrong;
        for (int side = 0; side < 2 && wrong.empty(); ++side) {
            const bool withProofs = (side == 0) == proofsFirst;
            wrong = withProofs
                        ? uploadRound(s, state.range(0) != 0, true, with, withLatencies, proofs)
                        : uploadRound(s, state.range(0) != 0, false, without, withoutLatencies, unused);
        }
        if (!wrong.empty()) {
            state.SkipWithError(wrong.c_str());
            return;
        }
        state.SetIterationTime(with + without - before);
        proofsFirst = !proofsFirst;
    }
    const double withRate = static_cast<double>(withLatencies.size()) / with;
    const double withoutRate = static_cast<double>(withoutLatencies.size()) / without;
    state.counters["uploads_per_s"] = withRate;
    state.counters["p99_us"] = bench::percentile(withLatencies, 0.99);
    state.counters["proofs_per_s"] = proofs / with;
    state.counters["without_uploads_per_s"] = withoutRate;
    state.counters["without_p99_us"] = bench::percentile(withoutLatencies, 0.99);
    state.counters["with_over_without"] = withRate / withoutRate;
}
BENCHMARK(BM_UploadsBesideProofs)
    ->ArgNames({"persistent"})
    ->Arg(1)
    ->Arg(0)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
