#pragma once
// A small HTTP endpoint for Prometheus on the server's event loop: "GET /metrics" gets the counters as
// Prometheus text, anything else a 404 (or 405 for another method). Requests are bounded in size and
// time, a few scrapes are served at once, and every connection is closed after its reply.
//
// Idle and slow clients cannot hold it shut: a scrape has a short time to send its whole request (a
// scraper sends it as soon as it connects), and when every slot is taken a new connection takes the slot
// of the oldest one still waiting for its request, which is dropped.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>

#include "platform/util/log.hpp"
#include "server/asio.hpp"
#include "server/metrics.hpp"

namespace tessaro::server {

struct MetricsLimits {
    int maxScrapes = 8;
    int readTimeoutMs = 2000;  // from the connection to the request's last byte
    int replyTimeoutMs = 3000; // from the request's last byte to the reply written
    size_t maxRequestBytes = 8192;
};

class MetricsEndpoint {
  public:
    MetricsEndpoint(asio::io_context& io, ServerCounters& counters, Log& log, MetricsLimits limits = {});
    ~MetricsEndpoint();
    MetricsEndpoint(const MetricsEndpoint&) = delete;
    MetricsEndpoint& operator=(const MetricsEndpoint&) = delete;

    bool start(const std::string& bind, uint16_t port, std::string* error);
    uint16_t port() const { return port_; }
    // Stops listening and closes the scrapes in progress; call it on the loop's thread.
    void stop();

  private:
    class Scrape;
    void accept();
    // Makes room for one more scrape; false when every slot is answering.
    bool makeRoom();

    asio::io_context& io_;
    ServerCounters& counters_;
    Log& log_;
    MetricsLimits limits_;
    asio::ip::tcp::acceptor acceptor_;
    asio::steady_timer retry_;
    uint16_t port_ = 0;
    bool stopped_ = false;
    uint64_t accepted_ = 0;
    std::unordered_set<Scrape*> scrapes_; // the open ones
};

} // namespace tessaro::server
