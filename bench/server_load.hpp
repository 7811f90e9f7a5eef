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
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "server/asio.hpp"

namespace tessaro::bench {

using Clock = std::chrono::steady_clock;

// What one exchange sends and what it must get back.
enum class Reply {
    Partial, // more bytes to come
    Good,    // the whole reply, and the one this exchange must get
    Wrong,   // anything else: the exchange failed
};
struct Dialect {
    // The request for exchange number i of a client (id: what the last reply said, -1 before any).
    std::string (*request)(int client, int exchange, int generation, int32_t id);
    // Judges the bytes so far; id is what the last reply said and gets the number this one carries.
    Reply (*reply)(const std::string& bytes, int exchange, int32_t& id);
};

// The game's upload: "z-<pseudo>-<best>-<average>-<platform>-<id|null>-", each a better best than the
// last, answered by the player's id alone (one read, as the game's client reads it): a new id for the
// first, the same id for every later one.
inline Dialect tessaroUploads() {
    return {[](int client, int exchange, int generation, int32_t id) {
                std::string r = "z-bench" + std::to_string(generation) + "x" + std::to_string(client) + "-" +
                                std::to_string((exchange + 1) * 10) + "-3,5-Android-";
                r += id < 0 ? std::string("null") : std::to_string(id);
                r += '-';
                return r;
            },
            [](const std::string& bytes, int, int32_t& id) {
                int32_t got = 0;
                auto r = std::from_chars(bytes.data(), bytes.data() + bytes.size(), got);
                if (bytes.empty() || r.ec != std::errc() || r.ptr != bytes.data() + bytes.size() ||
                    got <= 0 || (id >= 0 && got != id))
                    return Reply::Wrong;
                id = got;
                return Reply::Good;
            }};
}

// The same work for Redis: one ZADD of the player's best to the generation's sorted set, answered ":1"
// when it adds the player (the first exchange) and ":0" when it updates the score (every later one).
inline std::string redisBoard(int generation) {
    return "board" + std::to_string(generation);
}
inline std::string redisMember(int generation, int client) {
    return "bench" + std::to_string(generation) + "x" + std::to_string(client);
}
inline std::string redisCommand(std::initializer_list<std::string> words) {
    std::string out = "*" + std::to_string(words.size()) + "\r\n";
    for (const std::string& w : words)
        out += "$" + std::to_string(w.size()) + "\r\n" + w + "\r\n";
    return out;
}
inline Dialect redisZadd() {
    return {[](int client, int exchange, int generation, int32_t) {
                return redisCommand({"ZADD", redisBoard(generation), std::to_string((exchange + 1) * 10),
                                     redisMember(generation, client)});
            },
            [](const std::string& bytes, int exchange, int32_t&) {
                const std::string_view expected = exchange == 0 ? ":1\r\n" : ":0\r\n";
                if (bytes.size() < expected.size() && std::string_view(expected).starts_with(bytes))
                    return Reply::Partial;
                return bytes == expected ? Reply::Good : Reply::Wrong;
            }};
}

struct LoadResult {
    std::vector<double> latenciesUs; // one per exchange that got its reply
    int failures = 0;
    std::string firstFailure; // what went wrong first, when something did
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
        result.firstFailure = firstFailure_;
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
                                           return fail("connect: " + ec.message());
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
                    return fail("send: " + ec.message());
                read();
            });
        }
        void read() {
            socket_->async_read_some(asio::buffer(chunk_), [this](const asio::error_code& ec, size_t n) {
                if (ec)
                    return fail("read: " + ec.message() + (in_.empty() ? "" : " after \"" + in_ + "\""));
                in_.append(chunk_.data(), n);
                switch (load_.dialect_.reply(in_, exchange_, id_)) {
                case Reply::Partial:
                    return read();
                case Reply::Wrong:
                    return fail("reply \"" + in_.substr(0, 64) + "\" to \"" + out_ + "\"");
                case Reply::Good:
                    return done();
                }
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
        void fail(const std::string& why) {
            if (load_.failures_.fetch_add(1) == 0) {
                std::lock_guard lock(load_.failureMutex_);
                load_.firstFailure_ = why;
            }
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
    std::mutex failureMutex_;
    std::string firstFailure_;
};

inline double percentile(std::vector<double>& v, double p) {
    if (v.empty())
        return 0;
    size_t k = static_cast<size_t>(p * static_cast<double>(v.size() - 1));
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(k), v.end());
    return v[k];
}

} // namespace tessaro::bench
