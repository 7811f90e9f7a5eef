// The score server against hostile clients, each case beside its reference in one run. The server is
// the real tessaro-server binary in a child process, so the memory measured is its own.
// - Players beside one address: 16 players fetch the table and upload in a loop (each exchange on a new
//   connection, as the game does) while another address holds 1,000 connections, renewing each one as
//   soon as the server closes it; the reference is the same players alone. What counts is the share of
//   requests served within one second.
// - Held table replies: 250 clients ask for a 10,000-row table and never read it; the reference is 250
//   clients connected and silent. What counts is the server's peak resident memory.
// TESSARO_BENCH_SERVER_BIN names another tessaro-server binary to measure (an older build, say).
// Each checks its own work: the hostile address held connections, every player's request was served in
// the end (a refused one stops the benchmark: the share within a second is only worth giving when none
// was lost), every table reader and silent client was connected throughout, and a held reply was the
// whole table.
// Loopback addresses stand for distinct hosts: the hostile client is 127.0.0.2, the players 127.0.0.1,
// the table readers 127.0.1.1 to 127.0.1.16.
#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <sys/resource.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "leaderboard/protocol.hpp"
#include "platform/posix/posix_net.hpp"
#include "server/asio.hpp"
#include "tests/server/loopback_source.hpp"
#include "tests/server/server_child.hpp"

namespace {

using namespace tessaro;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

std::string serverBinary() {
    const char* other = std::getenv("TESSARO_BENCH_SERVER_BIN");
    return other && *other ? other : TESSARO_SERVER_BIN;
}

void raiseDescriptorLimit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}

fs::path tempDatabase(const char* name) {
    fs::path path = fs::temp_directory_path() /
                    ("tessaro-hostile-" + std::string(name) + "-" + std::to_string(::getpid()) + ".db");
    for (const char* suffix : {"", "-wal", "-shm"})
        fs::remove(path.string() + suffix);
    return path;
}

void removeDatabase(const fs::path& path) {
    for (const char* suffix : {"", "-wal", "-shm"})
        fs::remove(path.string() + suffix);
}

// One address holding as many connections as it can: each one sends nothing, and is opened again as
// soon as the server closes it (refused, or at its read time-out).
class Hostile {
  public:
    Hostile(uint16_t port, int connections) : port_(port) {
        for (int i = 0; i < connections; ++i)
            slots_.push_back(std::make_unique<Slot>(io_));
        for (auto& s : slots_)
            open(*s);
        thread_ = std::thread([this] { io_.run(); });
    }
    ~Hostile() {
        io_.stop();
        thread_.join();
    }
    int held() const { return held_.load(); }
    uint64_t renewed() const { return renewed_.load(); }

  private:
    using tcp = asio::ip::tcp;
    struct Slot {
        explicit Slot(asio::io_context& io) : socket(io), retry(io) {}
        tcp::socket socket;
        asio::steady_timer retry;
        char byte = 0;
        bool connected = false;
    };

    void open(Slot& s) {
        asio::error_code ec;
        s.socket.open(tcp::v4(), ec);
        if (!ec)
            s.socket.bind({asio::ip::make_address("127.0.0.2"), 0}, ec);
        if (ec)
            return later(s);
        s.socket.async_connect({asio::ip::make_address("127.0.0.1"), port_}, [this, &s](asio::error_code e) {
            if (e)
                return later(s);
            s.connected = true;
            ++held_;
            s.socket.async_read_some(asio::buffer(&s.byte, 1),
                                     [this, &s](asio::error_code, size_t) { renew(s); });
        });
    }
    // Closed by the server: a reset instead of a close, so that no TIME_WAIT piles up, then at once again.
    void renew(Slot& s) {
        if (s.connected) {
            s.connected = false;
            --held_;
        }
        ++renewed_;
        asio::error_code ec;
        s.socket.set_option(asio::socket_base::linger(true, 0), ec);
        s.socket.close(ec);
        open(s);
    }
    void later(Slot& s) {
        asio::error_code ec;
        s.socket.close(ec);
        s.retry.expires_after(5ms);
        s.retry.async_wait([this, &s](asio::error_code e) {
            if (!e)
                open(s);
        });
    }

    uint16_t port_;
    asio::io_context io_;
    std::vector<std::unique_ptr<Slot>> slots_;
    std::atomic<int> held_{0};
    std::atomic<uint64_t> renewed_{0};
    std::thread thread_;
};

double percentile(std::vector<double> values, double p) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<size_t>(p * static_cast<double>(values.size())))];
}

void BM_PlayersBesideOneAddress(benchmark::State& state) {
    raiseDescriptorLimit();
    const int hostileConnections = static_cast<int>(state.range(0));
    const fs::path db = tempDatabase("players");
    server::testing::ServerChild server;
    std::string error;
    // The players share one address: their uploads are not what is measured.
    if (!server.start(serverBinary(), {"--db", db.string(), "--upload-rate", "1000000"}, &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    constexpr int kPlayers = 16;
    const auto kRun = 8s;
    std::vector<double> servedMs; // requests served, and in how long
    int requests = 0, withinOneSecond = 0, held = 0;
    uint64_t renewed = 0;
    for (auto _ : state) {
        std::unique_ptr<Hostile> hostile;
        if (hostileConnections > 0) {
            hostile = std::make_unique<Hostile>(server.port, hostileConnections);
            std::this_thread::sleep_for(1500ms); // it holds what it can get
        }
        std::mutex mutex;
        std::vector<std::thread> players;
        const auto end = Clock::now() + kRun;
        for (int p = 0; p < kPlayers; ++p) {
            players.emplace_back([&, p] {
                PosixNetwork network;
                protocol::ClientSettings settings;
                settings.AppliVersion = "1.0";
                settings.connectTimeout = settings.sendTimeout = settings.receiveTimeout = 3s;
                settings.exchangeTimeout = 5s;
                int32_t id = -1;
                std::vector<std::pair<bool, double>> mine;
                while (Clock::now() < end) {
                    Log quiet;
                    auto t0 = Clock::now();
                    bool ok = false;
                    if (ConnectResult c = network.connect(NetAddress::loopbackV4(), server.port, 3000ms);
                        c.connection) {
                        auto fetched = protocol::version(*c.connection, settings, quiet);
                        ok = fetched.status == protocol::FetchStatus::Table ||
                             fetched.status == protocol::FetchStatus::EmptyTable;
                    } // closed, as the game closes each exchange's connection
                    mine.emplace_back(ok,
                                      std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
                    t0 = Clock::now();
                    auto uploaded = protocol::uploadScore(
                        network, NetAddress::loopbackV4(), server.port,
                        [&] {
                            return protocol::UploadRequest{"player" + std::to_string(100 + p),
                                                           static_cast<int32_t>(10 + mine.size()), 1.5f, id};
                        },
                        settings, quiet);
                    if (uploaded.ok)
                        id = uploaded.id;
                    mine.emplace_back(uploaded.ok,
                                      std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
                    std::this_thread::sleep_for(20ms);
                }
                std::lock_guard lock(mutex);
                for (auto [ok, ms] : mine) {
                    ++requests;
                    if (ok) {
                        servedMs.push_back(ms);
                        withinOneSecond += ms <= 1000;
                    }
                }
            });
        }
        for (auto& t : players)
            t.join();
        if (hostile) {
            held = hostile->held();
            renewed = hostile->renewed();
        }
        state.SetIterationTime(std::chrono::duration<double>(kRun).count());
    }
    server.child.signal(SIGTERM);
    server.child.wait(10s);
    removeDatabase(db);
    if (hostileConnections > 0 && held == 0)
        return state.SkipWithError("the hostile address held no connection");
    if (requests == 0 || servedMs.size() != static_cast<size_t>(requests)) {
        const std::string why = std::to_string(requests - static_cast<int>(servedMs.size())) + " of " +
                                std::to_string(requests) + " players' requests were refused or failed";
        return state.SkipWithError(why.c_str());
    }
    state.counters["requests"] = requests;
    state.counters["served_within_1s_pct"] = requests ? 100.0 * withinOneSecond / requests : 0;
    state.counters["p50_ms"] = percentile(servedMs, 0.5);
    state.counters["p99_ms"] = percentile(servedMs, 0.99);
    state.counters["max_ms"] = servedMs.empty() ? 0 : *std::max_element(servedMs.begin(), servedMs.end());
    state.counters["hostile_held"] = held;
    state.counters["hostile_renewals"] = static_cast<double>(renewed);
}
BENCHMARK(BM_PlayersBesideOneAddress)
    ->Arg(0)
    ->Arg(1000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

// The clients the server closed: an asking client must have its reply waiting, a silent one nothing.
int closedByTheServer(const std::vector<int>& clients, bool asking) {
    int closed = 0;
    for (int fd : clients) {
        char byte;
        const ssize_t n = ::recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
        const bool open = asking ? n == 1 : n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
        closed += !open;
    }
    return closed;
}

// Reads one client's reply to its end ("%end%"), within a few seconds; its size, or 0.
size_t wholeReply(int fd) {
    timeval timeout{5, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    std::string reply;
    char chunk[65536];
    while (!reply.ends_with("%end%")) {
        const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0)
            return 0;
        reply.append(chunk, static_cast<size_t>(n));
    }
    return reply.size();
}

void BM_HeldTableReplies(benchmark::State& state) {
    raiseDescriptorLimit();
    const bool asking = state.range(0) != 0;
    constexpr int kClients = 250, kRows = 10000;
    const fs::path db = tempDatabase("table");
    std::string error;
    const size_t replyBytes = server::testing::fillWithLongRows(db.string(), kRows, &error);
    if (replyBytes == 0) {
        state.SkipWithError(error.c_str());
        return;
    }
    server::testing::ServerChild server;
    if (!server.start(serverBinary(), {"--db", db.string(), "--table-size", std::to_string(kRows)}, &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    long peak = 0, rss = 0, baseline = 0;
    int connected = 0;
    std::string wrong; // what the clients found amiss after the wait
    for (auto _ : state) {
        std::this_thread::sleep_for(300ms);
        baseline = server.residentKiB();
        const auto t0 = Clock::now();
        std::vector<int> clients;
        for (int i = 0; i < kClients; ++i) {
            const std::string source = "127.0.1." + std::to_string(1 + i % 16);
            int fd = server::testing::connectFrom(source.c_str(), server.port, 4096);
            if (fd < 0)
                continue;
            if (asking && ::send(fd, "s", 1, MSG_NOSIGNAL) != 1) {
                ::close(fd);
                continue;
            }
            clients.push_back(fd);
        }
        connected = static_cast<int>(clients.size());
        std::this_thread::sleep_for(2s); // well within the read time-out: every reply is still held
        peak = server.peakResidentKiB();
        rss = server.residentKiB();
        if (connected != kClients)
            wrong = std::to_string(connected) + " of " + std::to_string(kClients) + " clients connected";
        else if (int closed = closedByTheServer(clients, asking); closed > 0)
            wrong = std::to_string(closed) + " clients were closed by the server during the wait";
        else if (asking && wholeReply(clients.front()) != replyBytes)
            wrong = "a held reply was not the whole table";
        for (int fd : clients)
            ::close(fd);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
    }
    server.child.signal(SIGTERM);
    server.child.wait(10s);
    removeDatabase(db);
    if (!wrong.empty())
        return state.SkipWithError(wrong.c_str());
    state.counters["clients"] = connected;
    state.counters["reply_KiB"] = static_cast<double>(replyBytes) / 1024;
    state.counters["rss_before_MiB"] = static_cast<double>(baseline) / 1024;
    state.counters["rss_MiB"] = static_cast<double>(rss) / 1024;
    state.counters["peak_rss_MiB"] = static_cast<double>(peak) / 1024;
}
BENCHMARK(BM_HeldTableReplies)->Arg(0)->Arg(1)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace
