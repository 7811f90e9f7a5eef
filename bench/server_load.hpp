#pragma once
// A load generator for the score server benchmark: many concurrent clients driven by a few Asio
// threads (as redis-benchmark drives its clients from one event loop), so that the clients' own cost
// stays small next to the server's. Each client runs a fixed number of exchanges one after the other,
// on one persistent connection or, as the game's client does, on a new connection for each exchange,
// and the time of every exchange (connect included) is recorded.
#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "server/asio.hpp"

namespace tessaro::bench {

using Clock = std::chrono::steady_clock;

// What one exchange sends and when its reply is whole.
struct Dialect {
    // The request for exchange number i of a client (id: what the last reply said, -1 before any).
    std::string (*request)(int client, int exchange, int generation, int32_t id);
    // True when the bytes so far are the whole reply; id gets the number it carries (if any).
    bool (*complete)(const std::string& reply, int32_t& id);
};

// The game's upload: "z-<pseudo>-<best>-<average>-<platform>-<id|null>-", answered by the id alone (one
// read, as the game's client reads it).
inline Dialect tessaroUploads() {
    return {[](int client, int exchange, int generation, int32_t id) {
                std::string r = "z-bench" + std::to_string(generation) + "x" + std::to_string(client) + "-" +
                                std::to_string((exchange + 1) * 10) + "-3,5-Android-";
                r += id < 0 ? std::string("null") : std::to_string(id);
                r += '-';
                return r;
            },
            [](const std::string& reply, int32_t& id) {
                auto r = std::from_chars(reply.data(), reply.data() + reply.size(), id);
                return r.ec == std::errc() && !reply.empty();
            }};
}

// The same work for Redis: one ZADD of the player's best to a sorted set, answered by ":0" or ":1".
inline Dialect redisZadd() {
    return {[](int client, int exchange, int generation, int32_t) {
                const std::string member =
                    "bench" + std::to_string(generation) + "x" + std::to_string(client);
                const std::string score = std::to_string((exchange + 1) * 10);
                return "*4\r\n$4\r\nZADD\r\n$5\r\nboard\r\n$" + std::to_string(score.size()) + "\r\n" +
                       score + "\r\n$" + std::to_string(member.size()) + "\r\n" + member + "\r\n";
            },
            [](const std::string& reply, int32_t&) { return reply.size() >= 3 && reply.ends_with("\r\n"); }};
}

struct LoadResult {
    std::vector<double> latenciesUs;
    int failures = 0;
    double seconds = 0;
};

class Load {
  public:
    Load(std::vector<uint16_t> ports, int clients, int exchanges, bool persistent, Dialect dialect,
         int generation)
        : ports_(std::move(ports)), exchanges_(exchanges), persistent_(persistent), dialect_(dialect),
          generation_(generation), latencies_(static_cast<size_t>(clients)) {
        for (int c = 0; c < clients; ++c)
            clients_.push_back(std::make_unique<Client>(*this, c));
    }

    // Runs every client to its end on the given number of threads.
    LoadResult run(int threads) {
        std::vector<std::unique_ptr<asio::io_context>> loops;
        for (int t = 0; t < threads; ++t)
            loops.push_back(std::make_unique<asio::io_context>());
        for (size_t c = 0; c < clients_.size(); ++c)
            clients_[c]->bind(*loops[c % loops.size()]);
        const auto t0 = Clock::now();
        for (auto& client : clients_)
            client->start();
        std::vector<std::thread> workers;
        for (auto& loop : loops)
            workers.emplace_back([&loop] { loop->run(); });
        for (auto& w : workers)
            w.join();
        LoadResult result;
        result.seconds = std::chrono::duration<double>(Clock::now() - t0).count();
        for (auto& l : latencies_)
            result.latenciesUs.insert(result.latenciesUs.end(), l.begin(), l.end());
        result.failures = failures_.load();
        clients_.clear(); // their sockets belong to the loops
        return result;
    }

  private:
    class Client {
      public:
        Client(Load& load, int index) : load_(load), index_(index) {}
        void bind(asio::io_context& io) {
            io_ = &io;
            socket_ = std::make_unique<asio::ip::tcp::socket>(io);
        }
        void start() { next(); }

      private:
        void next() {
            if (exchange_ >= load_.exchanges_) {
                asio::error_code ec;
                socket_->close(ec);
                return;
            }
            start_ = Clock::now();
            if (socket_->is_open())
                return send();
            const uint16_t port = load_.ports_[static_cast<size_t>(index_) % load_.ports_.size()];
            socket_->async_connect({asio::ip::address_v4::loopback(), port},
                                   [this](const asio::error_code& ec) {
                                       if (ec)
                                           return fail();
                                       asio::error_code ignored;
                                       socket_->set_option(asio::ip::tcp::no_delay(true), ignored);
                                       send();
                                   });
        }
        void send() {
            out_ = load_.dialect_.request(index_, exchange_, load_.generation_, id_);
            in_.clear();
            asio::async_write(*socket_, asio::buffer(out_), [this](const asio::error_code& ec, size_t) {
                if (ec)
                    return fail();
                read();
            });
        }
        void read() {
            socket_->async_read_some(asio::buffer(chunk_), [this](const asio::error_code& ec, size_t n) {
                if (ec)
                    return fail();
                in_.append(chunk_.data(), n);
                if (!load_.dialect_.complete(in_, id_))
                    return read();
                done();
            });
        }
        void done() {
            load_.latencies_[static_cast<size_t>(index_)].push_back(
                std::chrono::duration<double, std::micro>(Clock::now() - start_).count());
            ++exchange_;
            if (!load_.persistent_) {
                asio::error_code ec;
                socket_->close(ec);
            }
            next();
        }
        void fail() {
            load_.failures_.fetch_add(1);
            asio::error_code ec;
            socket_->close(ec);
            ++exchange_;
            next();
        }

        Load& load_;
        int index_;
        asio::io_context* io_ = nullptr;
        std::unique_ptr<asio::ip::tcp::socket> socket_;
        int exchange_ = 0;
        int32_t id_ = -1;
        Clock::time_point start_;
        std::string out_, in_;
        std::array<char, 256> chunk_{};
    };

    std::vector<uint16_t> ports_;
    int exchanges_;
    bool persistent_;
    Dialect dialect_;
    int generation_;
    std::vector<std::vector<double>> latencies_;
    std::vector<std::unique_ptr<Client>> clients_;
    std::atomic<int> failures_{0};
};

inline double percentile(std::vector<double>& v, double p) {
    if (v.empty())
        return 0;
    size_t k = static_cast<size_t>(p * static_cast<double>(v.size() - 1));
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(k), v.end());
    return v[k];
}

} // namespace tessaro::bench
