#include "server/server.hpp"

// Asio's handler fences trip GCC's ThreadSanitizer warning; the loop runs on one thread, so they order
// nothing that TSan cannot already see.
#if defined(__GNUC__) && !defined(__clang__) && defined(__SANITIZE_THREAD__)
#pragma GCC diagnostic ignored "-Wtsan"
#endif

#include <array>
#include <asio.hpp>
#include <charconv>
#include <unordered_map>
#include <unordered_set>

#include "server/request.hpp"
#include "server/upload_rates.hpp"

namespace tessaro::server {

using asio::ip::tcp;

struct ScoreServer::Impl {
    class Session;

    Impl(ServerSettings s, ScoreStore& st, Log& l, const NetClock& c)
        : settings(std::move(s)), store(st), log(l), clock(c), acceptor(io), retry(io),
          rates(settings.uploadRate, static_cast<size_t>(settings.maxRateAddresses)) {
        limits.maxScore = settings.maxScore;
    }

    void accept();
    void shutdown();
    const std::string* table(std::string& error);
    bool allowUpload(const std::string& address);

    ServerSettings settings;
    RequestLimits limits;
    ScoreStore& store;
    Log& log;
    const NetClock& clock;
    ServerCounters counters;
    asio::io_context io;
    tcp::acceptor acceptor;
    asio::steady_timer retry;
    uint16_t port = 0;
    bool stopping = false;
    std::unordered_set<Session*> sessions;
    UploadRates rates;
    std::string tableCache;
    bool tableValid = false;
    bool tableCutLogged = false; // the warning about a cut table is written once
};

class ScoreServer::Impl::Session : public std::enable_shared_from_this<Session> {
  public:
    Session(Impl& server, tcp::socket socket)
        : server_(server), socket_(std::move(socket)), timer_(server.io) {
        asio::error_code ec;
        auto endpoint = socket_.remote_endpoint(ec);
        peer_ = ec ? std::string("?") : endpoint.address().to_string();
        server_.sessions.insert(this);
        server_.counters.open.fetch_add(1, std::memory_order_relaxed);
    }

    ~Session() {
        server_.sessions.erase(this);
        server_.counters.open.fetch_sub(1, std::memory_order_relaxed);
    }

    void start() {
        armTimer();
        read();
    }

    void close() {
        if (closed_)
            return;
        closed_ = true;
        asio::error_code ec;
        socket_.shutdown(tcp::socket::shutdown_both, ec);
        socket_.close(ec);
        timer_.cancel();
    }

    // Closes with a log line naming the peer and the reason.
    void refuse(std::string_view reason) {
        LogLine line;
        line << peer_ << " closed: " << reason;
        server_.log.warning(line);
        close();
    }

  private:
    // The deadline covers one whole request (or one reply): bytes trickling in do not extend it.
    void armTimer() {
        uint64_t generation = ++timerGeneration_;
        timer_.expires_after(std::chrono::milliseconds(server_.settings.readTimeoutMs));
        timer_.async_wait([self = shared_from_this(), generation](const asio::error_code& ec) {
            if (ec || self->closed_ || generation != self->timerGeneration_)
                return;
            self->server_.counters.timeouts.fetch_add(1, std::memory_order_relaxed);
            self->refuse(self->in_.empty() ? "time-out waiting for a request"
                                           : "time-out in the middle of a request");
        });
    }

    void read() {
        socket_.async_read_some(
            asio::buffer(chunk_),
            [self = shared_from_this()](const asio::error_code& ec, size_t n) { self->onRead(ec, n); });
    }

    void onRead(const asio::error_code& ec, size_t n) {
        if (closed_)
            return;
        if (ec) {
            if (ec == asio::error::eof && in_.empty()) {
                close(); // the client is done
            } else if (ec == asio::error::eof) {
                refuse("disconnected in the middle of a request");
            } else {
                refuse(ec.message());
            }
            return;
        }
        in_.append(chunk_.data(), n);
        process();
    }

    void process() {
        Request request = parseRequest(in_, server_.limits);
        switch (request.kind) {
        case RequestKind::Incomplete:
            read();
            return;
        case RequestKind::Bad:
            server_.counters.badRequests.fetch_add(1, std::memory_order_relaxed);
            refuse(request.reason);
            return;
        case RequestKind::Version:
            server_.counters.versions.fetch_add(1, std::memory_order_relaxed);
            reply(server_.settings.versionText, request.consumed);
            return;
        case RequestKind::Table: {
            std::string error;
            const std::string* table = server_.table(error);
            if (!table) {
                refuse("the table cannot be read: " + error);
                return;
            }
            server_.counters.tables.fetch_add(1, std::memory_order_relaxed);
            reply(*table, request.consumed);
            return;
        }
        case RequestKind::Upload:
            upload(request);
            return;
        }
    }

    void upload(const Request& request) {
        if (!server_.allowUpload(peer_)) {
            server_.counters.rateLimited.fetch_add(1, std::memory_order_relaxed);
            refuse("upload rate exceeded");
            return;
        }
        int32_t id = 0;
        std::string error;
        StoreResult result = server_.store.upload(request.upload, &id, &error);
        if (result != StoreResult::Stored) {
            server_.counters.badRequests.fetch_add(1, std::memory_order_relaxed);
            refuse("upload refused: " + error);
            return;
        }
        server_.tableValid = false;
        server_.counters.uploads.fetch_add(1, std::memory_order_relaxed);
        char text[16];
        auto r = std::to_chars(text, text + sizeof(text), id);
        reply(std::string(text, r.ptr), request.consumed);
    }

    // Sends one reply, then goes on with whatever the client sent after the request.
    void reply(std::string text, size_t consumed) {
        in_.erase(0, consumed);
        out_ = std::move(text);
        armTimer();
        asio::async_write(socket_, asio::buffer(out_),
                          [self = shared_from_this()](const asio::error_code& ec, size_t) {
                              if (self->closed_)
                                  return;
                              if (ec) {
                                  self->refuse(ec.message());
                                  return;
                              }
                              self->armTimer();
                              if (self->in_.empty())
                                  self->read();
                              else
                                  self->process();
                          });
    }

    Impl& server_;
    tcp::socket socket_;
    asio::steady_timer timer_;
    std::array<char, 4096> chunk_{};
    std::string in_, out_;
    std::string peer_;
    uint64_t timerGeneration_ = 0;
    bool closed_ = false;
};

void ScoreServer::Impl::accept() {
    acceptor.async_accept([this](const asio::error_code& ec, tcp::socket socket) {
        if (stopping)
            return;
        if (ec) {
            if (ec == asio::error::operation_aborted)
                return;
            LogLine line;
            line << "accept failed: " << ec.message();
            log.error(line);
            // Out of descriptors and the like: wait a little instead of spinning.
            retry.expires_after(std::chrono::milliseconds(100));
            retry.async_wait([this](const asio::error_code& e) {
                if (!e && !stopping)
                    accept();
            });
            return;
        }
        counters.accepted.fetch_add(1, std::memory_order_relaxed);
        if (sessions.size() >= static_cast<size_t>(settings.maxConnections)) {
            counters.refused.fetch_add(1, std::memory_order_relaxed);
            asio::error_code e;
            auto endpoint = socket.remote_endpoint(e);
            LogLine line;
            line << (e ? std::string("?") : endpoint.address().to_string())
                 << " closed: too many connections";
            log.warning(line);
            socket.close(e);
        } else {
            std::make_shared<Session>(*this, std::move(socket))->start();
        }
        accept();
    });
}

void ScoreServer::Impl::shutdown() {
    stopping = true;
    asio::error_code ec;
    acceptor.close(ec);
    retry.cancel();
    // Copy: closing never erases, but be safe against it.
    std::vector<Session*> open(sessions.begin(), sessions.end());
    for (Session* s : open)
        s->close();
}

const std::string* ScoreServer::Impl::table(std::string& error) {
    if (!tableValid) {
        std::vector<TableRow> rows;
        if (!store.top(settings.tableSize, rows, &error))
            return nullptr;
        static constexpr std::string_view end = "%end%";
        tableCache.clear();
        std::string row;
        size_t kept = 0;
        for (; kept < rows.size(); ++kept) {
            row.clear();
            if (kept)
                row += '-';
            appendRow(row, rows[kept]);
            if (tableCache.size() + row.size() + end.size() > settings.maxTableBytes)
                break;
            tableCache += row;
        }
        if (kept < rows.size() && !tableCutLogged) {
            tableCutLogged = true;
            LogLine line;
            line << "the table reply holds only " << static_cast<int64_t>(kept) << " of "
                 << static_cast<int64_t>(rows.size()) << " rows: more would pass "
                 << static_cast<int64_t>(settings.maxTableBytes) << " bytes, which the game refuses";
            log.warning(line);
        }
        if (kept == 0)
            tableCache = "%null%";
        tableCache += end;
        tableValid = true;
    }
    return &tableCache;
}

bool ScoreServer::Impl::allowUpload(const std::string& address) {
    return rates.allow(address, clock.now());
}

ScoreServer::ScoreServer(ServerSettings settings, ScoreStore& store, Log& log, const NetClock& clock)
    : impl_(std::make_unique<Impl>(std::move(settings), store, log, clock)) {}

ScoreServer::~ScoreServer() {
    // Whatever is still queued is closed and drained here, before the members it refers to go.
    impl_->shutdown();
    impl_->io.restart();
    impl_->io.run();
}

bool ScoreServer::start(std::string* error) {
    asio::error_code ec;
    auto address = asio::ip::make_address(impl_->settings.bind, ec);
    if (ec) {
        if (error)
            *error = "bad bind address " + impl_->settings.bind + ": " + ec.message();
        return false;
    }
    tcp::endpoint endpoint(address, impl_->settings.port);
    auto fail = [&](const char* what) {
        if (error)
            *error = std::string(what) + ": " + ec.message();
        asio::error_code ignored;
        impl_->acceptor.close(ignored);
        return false;
    };
    impl_->acceptor.open(endpoint.protocol(), ec);
    if (ec)
        return fail("cannot open the socket");
    impl_->acceptor.set_option(tcp::acceptor::reuse_address(true), ec);
    if (ec)
        return fail("cannot set SO_REUSEADDR");
    impl_->acceptor.bind(endpoint, ec);
    if (ec)
        return fail("cannot bind");
    impl_->acceptor.listen(asio::socket_base::max_listen_connections, ec);
    if (ec)
        return fail("cannot listen");
    impl_->port = impl_->acceptor.local_endpoint(ec).port();
    impl_->accept();
    LogLine line;
    line << "listening on " << impl_->settings.bind << " port " << static_cast<int>(impl_->port);
    impl_->log.info(line);
    return true;
}

uint16_t ScoreServer::port() const {
    return impl_->port;
}

void ScoreServer::run() {
    impl_->io.run();
}

void ScoreServer::stop() {
    asio::post(impl_->io, [impl = impl_.get()] { impl->shutdown(); });
}

const ServerCounters& ScoreServer::counters() const {
    return impl_->counters;
}

} // namespace tessaro::server
