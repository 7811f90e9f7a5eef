#pragma once
// The reference score server: a few event loops (standalone Asio, one thread each, every one accepting
// and serving its own connections) and writer threads that own the store (see upload_writer.hpp): one
// for SQLite, one for each loop on a store that takes several connections (PostgreSQL), so that their
// commits overlap. The loops share only atomic counters, the upload rates (under a lock) and the
// writers' queues; each keeps its own copy of the table reply, the newest any writer sent. Each connection
// reads requests in order and answers each before reading the next; an upload is answered once its
// transaction is durably committed. A connection that sends bad input, stays silent past the read time-out,
// opens beyond the connection limit or uploads beyond its address's rate is closed with a log line, and the
// server goes on. Table replies come from a cached text, rebuilt after commits that change the top rows and
// read again from the store every refresh interval.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/net.hpp"
#include "platform/util/log.hpp"
#include "server/metrics.hpp"
#include "server/settings.hpp"
#include "server/store.hpp"

namespace tessaro::server {

class ScoreServer {
  public:
    // The store and the log must outlive the server; the clock times the upload rate windows. Once
    // start() has been called the store belongs to the server's writer thread.
    ScoreServer(ServerSettings settings, ScoreStore& store, Log& log,
                const NetClock& clock = steadyNetClock());
    ~ScoreServer();
    ScoreServer(const ScoreServer&) = delete;
    ScoreServer& operator=(const ScoreServer&) = delete;

    // Reads the first table, listens (on listening, a socket from listenOn, or else binds now) and starts
    // the metrics endpoint when set; false with a reason on failure.
    bool start(std::string* error, int listening = -1);
    // The ports listened on (the chosen ones when the settings say 0); valid after start().
    uint16_t port() const;
    uint16_t metricsPort() const;
    // Serves (the first loop on the calling thread, the others on threads of their own) until a stop
    // has finished. Call it from one thread only.
    void run();
    // Graceful, from any thread: stops accepting, closes idle connections, lets every request already
    // begun finish (uploads with their commits, within the read time-out), then run() returns.
    void stop();
    // From any thread: closes every connection at once; uploads already handed to the store are still
    // committed, but not answered.
    void stopNow();

    const ServerCounters& counters() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace tessaro::server
