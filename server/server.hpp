#pragma once
// The reference score server: one event loop (standalone Asio) serving many clients at once. Each
// connection reads requests in order and answers each before reading the next; a connection that sends
// bad input, stays silent past the read time-out, opens beyond the connection limit or uploads beyond
// its address's rate is closed with a log line, and the server goes on.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/log.hpp"
#include "platform/net.hpp"
#include "server/settings.hpp"
#include "server/store.hpp"

namespace tessaro::server {

struct ServerCounters {
    std::atomic<uint64_t> accepted{0};
    std::atomic<uint64_t> refused{0}; // over the connection limit
    std::atomic<uint64_t> versions{0};
    std::atomic<uint64_t> tables{0};
    std::atomic<uint64_t> uploads{0}; // stored
    std::atomic<uint64_t> badRequests{0};
    std::atomic<uint64_t> rateLimited{0};
    std::atomic<uint64_t> timeouts{0};
    std::atomic<int64_t> open{0}; // connections being served now
};

class ScoreServer {
  public:
    // The store and the log must outlive the server; the clock times the upload rate windows.
    ScoreServer(ServerSettings settings, ScoreStore& store, Log& log,
                const NetClock& clock = steadyNetClock());
    ~ScoreServer();
    ScoreServer(const ScoreServer&) = delete;
    ScoreServer& operator=(const ScoreServer&) = delete;

    // Binds and listens; false with a reason on failure.
    bool start(std::string* error);
    // The port listened on (the chosen one when the settings say 0); valid after start().
    uint16_t port() const;
    // Serves on the calling thread until stop(), then returns once every connection is closed. Call it
    // from one thread only: the store is used from that thread alone.
    void run();
    // Any thread, any number of times.
    void stop();

    const ServerCounters& counters() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace tessaro::server
