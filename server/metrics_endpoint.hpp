#pragma once
// A small HTTP endpoint for Prometheus on the server's event loop: "GET /metrics" gets the counters as
// Prometheus text, anything else a 404 (or 405 for another method). Requests are bounded in size and
// time, a few scrapes are served at once, and every connection is closed after its reply.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>

#include "platform/log.hpp"
#include "server/asio.hpp"
#include "server/metrics.hpp"

namespace tessaro::server {

class MetricsEndpoint {
  public:
    MetricsEndpoint(asio::io_context& io, const ServerCounters& counters, Log& log);
    ~MetricsEndpoint();
    MetricsEndpoint(const MetricsEndpoint&) = delete;
    MetricsEndpoint& operator=(const MetricsEndpoint&) = delete;

    bool start(const std::string& bind, uint16_t port, std::string* error);
    uint16_t port() const { return port_; }
    // Stops listening and closes the scrapes in progress; call it on the loop's thread.
    void stop();

    static constexpr size_t maxRequestBytes = 8192;
    static constexpr int maxScrapes = 8;
    static constexpr int timeoutMs = 5000;

  private:
    class Scrape;
    void accept();

    asio::io_context& io_;
    const ServerCounters& counters_;
    Log& log_;
    asio::ip::tcp::acceptor acceptor_;
    asio::steady_timer retry_;
    uint16_t port_ = 0;
    bool stopped_ = false;
    std::unordered_set<Scrape*> scrapes_;
};

} // namespace tessaro::server
