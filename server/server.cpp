#include "server/server.hpp"

#include <unistd.h>

#include "server/listener.hpp"

#include <array>
#include <charconv>
#include <optional>
#include <unordered_set>

#include "server/asio.hpp"
#include "server/metrics_endpoint.hpp"
#include "server/request.hpp"
#include "server/upload_rates.hpp"
#include "server/upload_writer.hpp"

namespace tessaro::server {

using asio::ip::tcp;
using Clock = std::chrono::steady_clock;

namespace {

WriterSettings writerSettings(const ServerSettings& s) {
    WriterSettings w;
    w.maxBatch = static_cast<size_t>(s.maxBatch);
    w.tableSize = s.tableSize;
    w.maxTableBytes = s.maxTableBytes;
    w.refresh = std::chrono::milliseconds(s.tableRefreshMs);
    return w;
}

} // namespace

struct ScoreServer::Impl {
    class Session;

    Impl(ServerSettings s, ScoreStore& st, Log& l, const NetClock& c)
        : settings(std::move(s)), log(l), clock(c), acceptor(io), retry(io), summaryTimer(io),
          rates(settings.uploadRate, static_cast<size_t>(settings.maxRateAddresses)),
          metrics(io, counters, log),
          writer(
              st, writerSettings(settings), counters, log,
              [this](std::vector<std::shared_ptr<UploadWaiter>>&& waiters,
                     std::vector<StoreOutcome>&& outcomes) {
                  asio::post(io, [waiters = std::move(waiters), outcomes = std::move(outcomes)] {
                      for (size_t i = 0; i < waiters.size(); ++i)
                          waiters[i]->stored(outcomes[i]);
                  });
              },
              [this](std::shared_ptr<const std::string> text) {
                  asio::post(io, [this, text = std::move(text)]() mutable { table = std::move(text); });
              }) {
        limits.maxScore = settings.maxScore;
    }

    void accept();
    void shutdown(bool graceful);
    void sessionEnded();
    void summarize();

    ServerSettings settings;
    RequestLimits limits;
    Log& log;
    const NetClock& clock;
    ServerCounters counters;
    asio::io_context io;
    tcp::acceptor acceptor;
    asio::steady_timer retry;
    asio::steady_timer summaryTimer;
    uint16_t port = 0;
    bool stopping = false;
    std::unordered_set<Session*> sessions;
    UploadRates rates;
    MetricsEndpoint metrics;
    std::shared_ptr<const std::string> table; // the reply to "s", replaced whole by the writer
    CounterSnapshot lastSummary;
    UploadWriter writer; // last: its thread stops before the members it posts to go
};

class ScoreServer::Impl::Session : public std::enable_shared_from_this<Session>, public UploadWaiter {
  public:
    Session(Impl& server, tcp::socket socket)
        : server_(server), socket_(std::move(socket)), timer_(server.io) {
        asio::error_code ec;
        auto endpoint = socket_.remote_endpoint(ec);
        peer_ = ec ? std::string("?") : endpoint.address().to_string();
        server_.sessions.insert(this);
        server_.counters.open.fetch_add(1, std::memory_order_relaxed);
    }

    ~Session() override {
        server_.sessions.erase(this);
        server_.counters.open.fetch_sub(1, std::memory_order_relaxed);
        server_.sessionEnded();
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

    // A graceful stop: a connection between requests goes now, one in the middle of a request after
    // its reply.
    void drain() {
        if (!waitingStore_ && !writing_ && in_.empty())
            close();
    }

    // Closes with a log line naming the peer and the reason.
    void refuse(std::string_view reason) {
        LogLine line;
        line << peer_ << " closed: " << reason;
        server_.log.warning(line);
        close();
    }

    // The store's answer to this connection's upload, on the loop's thread.
    void stored(const StoreOutcome& outcome) override {
        waitingStore_ = false;
        if (closed_)
            return;
        ServerCounters& c = server_.counters;
        switch (outcome.result) {
        case StoreResult::Stored: {
            c.uploads.fetch_add(1, std::memory_order_relaxed);
            char text[16];
            auto r = std::to_chars(text, text + sizeof(text), outcome.id);
            reply(std::string(text, r.ptr), pendingConsumed_);
            return;
        }
        case StoreResult::UnknownId:
            c.unknownIds.fetch_add(1, std::memory_order_relaxed);
            break;
        case StoreResult::PseudoMismatch:
            c.pseudoMismatches.fetch_add(1, std::memory_order_relaxed);
            break;
        case StoreResult::PseudoTaken:
            c.pseudosTaken.fetch_add(1, std::memory_order_relaxed);
            break;
        case StoreResult::Failed:
            c.storeFailures.fetch_add(1, std::memory_order_relaxed);
            break;
        }
        refuse("upload refused: " + outcome.error);
    }

  private:
    // The deadline covers one whole request, the store's answer to an upload, or one reply: bytes
    // trickling in do not extend it.
    void armTimer() {
        uint64_t generation = ++timerGeneration_;
        timer_.expires_after(std::chrono::milliseconds(server_.settings.readTimeoutMs));
        timer_.async_wait([self = shared_from_this(), generation](const asio::error_code& ec) {
            if (ec || self->closed_ || generation != self->timerGeneration_)
                return;
            self->server_.counters.timeouts.fetch_add(1, std::memory_order_relaxed);
            self->refuse(self->waitingStore_ ? "time-out waiting for the store"
                         : self->in_.empty() ? "time-out waiting for a request"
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
        if (request.kind != RequestKind::Incomplete)
            requestStart_ = Clock::now();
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
            requestType_ = RequestType::Version;
            reply(server_.settings.versionText, request.consumed);
            return;
        case RequestKind::Table:
            server_.counters.tables.fetch_add(1, std::memory_order_relaxed);
            requestType_ = RequestType::Table;
            reply(*server_.table, request.consumed);
            return;
        case RequestKind::Upload:
            requestType_ = RequestType::Upload;
            upload(std::move(request));
            return;
        }
    }

    void upload(Request request) {
        if (!server_.rates.allow(peer_, server_.clock.now())) {
            server_.counters.rateLimited.fetch_add(1, std::memory_order_relaxed);
            refuse("upload rate exceeded");
            return;
        }
        waitingStore_ = true;
        pendingConsumed_ = request.consumed;
        armTimer();
        server_.writer.submit({std::move(request.upload), shared_from_this()});
    }

    // Sends one reply, then goes on with whatever the client sent after the request.
    void reply(std::string text, size_t consumed) {
        in_.erase(0, consumed);
        out_ = std::move(text);
        writing_ = true;
        armTimer();
        asio::async_write(
            socket_, asio::buffer(out_), [self = shared_from_this()](const asio::error_code& ec, size_t) {
                self->writing_ = false;
                if (self->closed_)
                    return;
                if (ec) {
                    self->refuse(ec.message());
                    return;
                }
                self->server_.counters.requestHistogram(self->requestType_)
                    .observe(std::chrono::duration<double>(Clock::now() - self->requestStart_).count());
                if (self->server_.stopping) {
                    self->close();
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
    size_t pendingConsumed_ = 0; // bytes of the upload waiting for the store
    Clock::time_point requestStart_;
    RequestType requestType_ = RequestType::Version;
    bool waitingStore_ = false;
    bool writing_ = false;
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

void ScoreServer::Impl::shutdown(bool graceful) {
    if (!stopping && graceful) {
        LogLine line;
        line << "stopping: " << static_cast<int64_t>(sessions.size()) << " connections to finish";
        log.info(line);
    }
    stopping = true;
    asio::error_code ec;
    acceptor.close(ec);
    retry.cancel();
    summaryTimer.cancel();
    metrics.stop();
    // Copy: closing can end a session, which erases it.
    std::vector<Session*> open(sessions.begin(), sessions.end());
    for (Session* s : open)
        graceful ? s->drain() : s->close();
}

void ScoreServer::Impl::sessionEnded() {
    if (stopping && sessions.empty())
        log.info("every connection is finished");
}

void ScoreServer::Impl::summarize() {
    summaryTimer.expires_after(std::chrono::milliseconds(settings.summaryIntervalMs));
    summaryTimer.async_wait([this](const asio::error_code& ec) {
        if (ec || stopping)
            return;
        CounterSnapshot now = CounterSnapshot::take(counters);
        log.info(summaryLine(lastSummary, now));
        lastSummary = now;
        summarize();
    });
}

ScoreServer::ScoreServer(ServerSettings settings, ScoreStore& store, Log& log, const NetClock& clock)
    : impl_(std::make_unique<Impl>(std::move(settings), store, log, clock)) {}

ScoreServer::~ScoreServer() {
    // Whatever is still queued is closed and drained here, before the members it refers to go: the
    // writer finishes first, so that every answer it posts is run (and dropped) below.
    asio::post(impl_->io, [impl = impl_.get()] { impl->shutdown(false); });
    impl_->io.restart();
    impl_->io.run();
    impl_->writer.stop();
    impl_->io.restart();
    impl_->io.run();
}

bool ScoreServer::start(std::string* error, int listening) {
    impl_->table = impl_->writer.start(error);
    if (!impl_->table) {
        if (listening >= 0)
            ::close(listening);
        return false;
    }
    if (listening < 0)
        listening = listenOn(impl_->settings.bind, impl_->settings.port, error);
    if (listening < 0)
        return false;
    asio::error_code ec;
    auto address = asio::ip::make_address(impl_->settings.bind, ec);
    impl_->acceptor.assign(address.is_v6() ? tcp::v6() : tcp::v4(), listening, ec);
    if (ec) {
        ::close(listening);
        if (error)
            *error = "cannot take the listening socket: " + ec.message();
        return false;
    }
    impl_->port = impl_->acceptor.local_endpoint(ec).port();
    if (!impl_->settings.metricsBind.empty() &&
        !impl_->metrics.start(impl_->settings.metricsBind, impl_->settings.metricsPort, error)) {
        asio::error_code ignored;
        impl_->acceptor.close(ignored);
        return false;
    }
    impl_->accept();
    impl_->lastSummary = CounterSnapshot::take(impl_->counters);
    impl_->summarize();
    LogLine line;
    line << "listening on " << impl_->settings.bind << " port " << static_cast<int>(impl_->port);
    impl_->log.info(line);
    return true;
}

uint16_t ScoreServer::port() const {
    return impl_->port;
}

uint16_t ScoreServer::metricsPort() const {
    return impl_->metrics.port();
}

void ScoreServer::run() {
    impl_->io.run();
}

void ScoreServer::stop() {
    asio::post(impl_->io, [impl = impl_.get()] { impl->shutdown(true); });
}

void ScoreServer::stopNow() {
    asio::post(impl_->io, [impl = impl_.get()] { impl->shutdown(false); });
}

const ServerCounters& ScoreServer::counters() const {
    return impl_->counters;
}

} // namespace tessaro::server
