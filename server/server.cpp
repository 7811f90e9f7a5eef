#include "server/server.hpp"

#include <array>
#include <charconv>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <thread>
#include <unistd.h>
#include <unordered_set>

#include "server/address_key.hpp"
#include "server/asio.hpp"
#include "server/connection_counts.hpp"
#include "server/listener.hpp"
#include "server/metrics_endpoint.hpp"
#include "server/proof.hpp"
#include "server/pseudo_key.hpp"
#include "server/request.hpp"
#include "server/upload_rates.hpp"
#include "server/upload_writer.hpp"
#include "server/verifier_pool.hpp"
#include "server/warning_throttle.hpp"

namespace tessaro::server {

using asio::ip::tcp;
using Clock = std::chrono::steady_clock;

namespace {

WriterSettings writerSettings(const ServerSettings& s, bool refreshes) {
    WriterSettings w;
    w.maxBatch = static_cast<size_t>(s.maxBatch);
    w.refresh = std::chrono::milliseconds(s.tableRefreshMs);
    w.refreshes = refreshes;
    return w;
}

MetricsLimits metricsLimits(const ServerSettings& s) {
    MetricsLimits m;
    m.readTimeoutMs = s.metricsReadTimeoutMs;
    return m;
}

VerifierPoolSettings poolSettings(const ServerSettings& s) {
    VerifierPoolSettings p;
    p.verifiers = s.verifiers;
    if (p.verifiers.empty())
        p.verifiers.push_back({"", defaultVerifierPath()});
    p.workers = s.verifyWorkers;
    p.queue = static_cast<size_t>(std::max(0, s.verifyQueue));
    p.limits.wall = std::chrono::milliseconds(s.verifyTimeoutMs);
    p.limits.cpuSeconds = (s.verifyTimeoutMs + 999) / 1000;
    p.limits.memoryBytes = static_cast<size_t>(s.verifyMemoryMiB) << 20;
    return p;
}

TableRules tableRules(const ServerSettings& s) {
    TableRules r;
    r.verifiedOnly = s.proofs == ProofMode::Require;
    r.marks = s.proofs != ProofMode::Off;
    return r;
}

} // namespace

struct ScoreServer::Impl {
    class Session;

    // One event loop: its own thread, its own connections and its own copy of the table reply.
    struct Loop {
        explicit Loop(size_t i) : index(i), work(asio::make_work_guard(io)), acceptor(io), retry(io) {}
        size_t index;
        asio::io_context io;
        asio::executor_work_guard<asio::io_context::executor_type> work; // until the loop stops
        // Every loop accepts on its own copy of the listening socket: a new connection is served by the
        // loop that took it, with no hand-over between threads.
        tcp::acceptor acceptor;
        asio::steady_timer retry;
        std::unordered_set<Session*> sessions;
        std::shared_ptr<const std::string> table;  // the reply to "s", replaced whole by a writer
        std::shared_ptr<const std::string> marked; // the reply to "t", replaced with it
        uint64_t tableVersion = 0;                 // the newest table wins, whichever writer sent it
        bool stopping = false;
    };

    Impl(ServerSettings s, ScoreStore& st, Log& l, const NetClock& c)
        : settings(std::move(s)), log(l), clock(c), loops(makeLoops(settings)), summaryTimer(main().io),
          warningTimer(main().io), perAddress(settings.maxConnectionsPerAddress),
          rates(settings.uploadRate, static_cast<size_t>(settings.maxRateAddresses)),
          warnings(log, std::chrono::milliseconds(settings.warningIntervalMs),
                   static_cast<size_t>(settings.maxRateAddresses)),
          metrics(main().io, counters, log, metricsLimits(settings)), store(st),
          table(settings.tableSize, settings.maxTableBytes, tableRules(settings)),
          verifiers(poolSettings(settings), counters, log,
                    [this](VerifyJob&& job, Verdict&& v) { verified(std::move(job), std::move(v)); }) {
        limits.maxScore = settings.maxScore;
        versionReply = std::make_shared<const std::string>(settings.versionText);
        // Long enough for every proof queued before it and its own verification, then its store.
        const auto pool = verifiers.settings();
        verifyWait = std::chrono::milliseconds(settings.verifyTimeoutMs) *
                         (static_cast<int64_t>(pool.queue) / std::max(1, pool.workers) + 2) +
                     std::chrono::milliseconds(settings.readTimeoutMs);
        addWriter(st);
    }

    // A writer on the store, the first one reading and refreshing the table.
    void addWriter(ScoreStore& on) {
        writers.push_back(std::make_unique<UploadWriter>(
            on, table, writerSettings(settings, writers.empty()), counters, log,
            [this](std::vector<std::shared_ptr<UploadWaiter>>&& waiters,
                   std::vector<StoreOutcome>&& outcomes) {
                deliver(std::move(waiters), std::move(outcomes));
            },
            [this](PublishedTable t) { publish(std::move(t)); }, queue,
            [this](std::shared_ptr<UploadWaiter>&& w, std::function<void(UploadWaiter&)>&& call) {
                handTo(std::move(w), std::move(call));
            }));
    }

    static std::vector<std::unique_ptr<Loop>> makeLoops(const ServerSettings& s) {
        std::vector<std::unique_ptr<Loop>> out;
        for (int i = 0; i < std::max(1, s.ioThreads); ++i)
            out.push_back(std::make_unique<Loop>(static_cast<size_t>(i)));
        return out;
    }
    // The first loop also accepts, serves the metrics and writes the summary line.
    Loop& main() { return *loops.front(); }

    void accept(Loop& loop);
    void shutdown(bool graceful);
    void shutdownLoop(Loop& loop, bool graceful);
    void sessionEnded();
    void summarize();
    void flushWarnings();
    void deliver(std::vector<std::shared_ptr<UploadWaiter>>&& waiters, std::vector<StoreOutcome>&& outcomes);
    void publish(PublishedTable table);
    // A call for a waiter (a connection), run on its loop's thread, where it is let go of too.
    void handTo(std::shared_ptr<UploadWaiter>&& waiter, std::function<void(UploadWaiter&)>&& call);
    // On a verifier's thread: a proof that replayed goes to the store, any other outcome to its
    // connection.
    void verified(VerifyJob&& job, Verdict&& v);
    void describeProofs();
    // Keyed by addressKey: an IPv6 client counts by its /64.
    bool allowUpload(const std::string& key) {
        std::lock_guard lock(ratesMutex);
        return rates.allow(key, clock.now());
    }
    // Proof bytes being received, counted at their announced size.
    bool reserveProofBytes(size_t n) {
        std::atomic<int64_t>& receiving = counters.proofBytesReceiving;
        int64_t now = receiving.load();
        do {
            if (static_cast<size_t>(now) + n > settings.maxProofBytesReceiving)
                return false;
        } while (!receiving.compare_exchange_weak(now, now + static_cast<int64_t>(n)));
        return true;
    }
    void releaseProofBytes(size_t n) { counters.proofBytesReceiving.fetch_sub(static_cast<int64_t>(n)); }
    bool openFor(const std::string& key) {
        std::lock_guard lock(connectionsMutex);
        return perAddress.open(key);
    }
    void closedFor(const std::string& key) {
        std::lock_guard lock(connectionsMutex);
        perAddress.close(key);
    }
    // A warning about a client: one line per address per interval, the rest counted.
    void warn(const std::string& key, std::string_view line) { warnings.warn(key, line, clock.now()); }

    ServerSettings settings;
    std::shared_ptr<const std::string> versionReply;
    RequestLimits limits;
    Log& log;
    const NetClock& clock;
    ServerCounters counters;
    std::vector<std::unique_ptr<Loop>> loops;
    asio::steady_timer summaryTimer;
    asio::steady_timer warningTimer;
    uint16_t port = 0;
    std::atomic<bool> stopping{false};
    std::atomic<size_t> closedAcceptors{0}; // any loop may read it; set once
    std::vector<std::thread> threads;       // the loops past the first, while run() runs
    std::mutex connectionsMutex;            // connections per address, counted across loops
    ConnectionCounts perAddress;
    std::mutex ratesMutex; // the upload rates are shared by every loop
    UploadRates rates;
    WarningThrottle warnings;
    MetricsEndpoint metrics;
    CounterSnapshot lastSummary;
    ScoreStore& store;
    std::vector<std::unique_ptr<ScoreStore>> moreStores; // a connection for each loop past the first
    TableKeeper table;
    std::shared_ptr<UploadQueue> queue = std::make_shared<UploadQueue>(); // every writer takes from it
    std::chrono::milliseconds verifyWait{0}; // the longest a connection waits for its proof's outcome
    // Last: their threads stop before the members they post to go (the verifiers hand proofs to the
    // writers, so they stop first).
    std::vector<std::unique_ptr<UploadWriter>> writers;
    VerifierPool verifiers;
};

class ScoreServer::Impl::Session : public std::enable_shared_from_this<Session>, public UploadWaiter {
  public:
    // The connection was counted in counters.open and under its address when it was accepted.
    Session(Impl& server, Loop& loop, tcp::socket socket, std::string peer, std::string key)
        : server_(server), loop_(loop), socket_(std::move(socket)), timer_(loop.io), peer_(std::move(peer)),
          key_(std::move(key)) {
        loop_.sessions.insert(this);
    }

    ~Session() override {
        releaseProof();
        loop_.sessions.erase(this);
        server_.closedFor(key_);
        server_.counters.open.fetch_sub(1, std::memory_order_relaxed);
        server_.sessionEnded();
    }

    void start() {
        if (loop_.stopping) {
            close(); // accepted just before the stop
            return;
        }
        armTimer();
        read();
    }

    size_t loopIndex() const { return loop_.index; }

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
        if (!waitingStore_ && !waitingProof_ && !writing_ && in_.empty())
            close();
    }

    // Closes with a log line naming the peer and the reason.
    void refuse(std::string_view reason) {
        LogLine line;
        line << peer_ << " closed: " << reason;
        server_.warn(key_, line);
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
            if (outcome.resent)
                c.idsResent.fetch_add(1, std::memory_order_relaxed);
            char text[16];
            auto r = std::to_chars(text, text + sizeof(text), outcome.id);
            reply(std::make_shared<const std::string>(text, r.ptr), pendingConsumed_);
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

    // A proof the verifier did not pass (or could not judge), on the loop's thread.
    void verificationEnded(const Verdict& v) {
        waitingProof_ = false;
        if (closed_)
            return;
        server_.counters.countProof(v.kind == Verdict::Kind::Refused ? ProofCount::Refused
                                                                     : ProofCount::Failed);
        answerProof("refused-" + v.reason + "-");
    }

    // A proof that replayed, once the store has it (or has refused it).
    void proofStored(const ProofOutcome& outcome) override {
        waitingProof_ = false;
        if (closed_)
            return;
        ServerCounters& c = server_.counters;
        const std::string score = std::to_string(proofScore_);
        switch (outcome.result) {
        case ProofResult::Marked:
            c.countProof(ProofCount::Verified);
            return answerProof("verified-" + score + "-");
        case ProofResult::Unmarked:
            c.countProof(ProofCount::Stored);
            return answerProof("stored-" + score + "-");
        case ProofResult::UnknownId:
            c.countProof(ProofCount::Refused);
            return answerProof("refused-unknown id-");
        case ProofResult::PseudoMismatch:
            c.countProof(ProofCount::Refused);
            return answerProof("refused-pseudo mismatch-");
        case ProofResult::Failed:
            // Replayed but not stored: it may be sent again later.
            c.countProof(ProofCount::Failed);
            return answerProof("busy-");
        }
    }

    // A watched row's verified proof: "<bytes>-" and the bytes, or "none-".
    void watched(std::shared_ptr<const std::string> proof, bool failed) override {
        waitingStore_ = false;
        if (closed_)
            return;
        if (failed) {
            server_.counters.storeFailures.fetch_add(1, std::memory_order_relaxed);
            refuse("the watched proof could not be read");
            return;
        }
        if (!proof)
            return reply(noProof(), pendingConsumed_);
        auto text = std::make_shared<std::string>(std::to_string(proof->size()) + "-");
        *text += *proof;
        reply(std::move(text), pendingConsumed_);
    }

  private:
    static std::shared_ptr<const std::string> noProof() {
        static const auto none = std::make_shared<const std::string>("none-");
        return none;
    }

    // Ends the connection once its reply is out: the write side now, the rest once the client has
    // closed (or within the read time-out). Closing at once with bytes of the request unread (a proof
    // refused from its header while its body still comes) would reset the connection, and the client
    // could lose the reply.
    void closeAfterReply() {
        asio::error_code ec;
        socket_.shutdown(tcp::socket::shutdown_send, ec);
        in_.clear();
        lingering_ = true;
        armTimer();
        discard();
    }
    void discard() {
        socket_.async_read_some(asio::buffer(chunk_),
                                [self = shared_from_this()](const asio::error_code& ec, size_t) {
                                    if (self->closed_)
                                        return;
                                    if (ec) {
                                        self->close();
                                        return;
                                    }
                                    self->discard();
                                });
    }

    // A proof's reply ends its connection.
    void answerProof(std::string text) {
        reply(std::make_shared<const std::string>(std::move(text)), pendingConsumed_, true);
    }

    void releaseProof() {
        if (reservedProof_ > 0)
            server_.releaseProofBytes(reservedProof_);
        reservedProof_ = 0;
    }

    void proof(const Request& request) {
        requestType_ = RequestType::Proof;
        pendingConsumed_ = request.consumed;
        releaseProof(); // the queue bounds it from here
        ServerCounters& c = server_.counters;
        if (server_.settings.proofs == ProofMode::Off) {
            c.countProof(ProofCount::Refused);
            return answerProof("refused-proofs off-");
        }
        if (!server_.allowUpload(key_)) {
            c.rateLimited.fetch_add(1, std::memory_order_relaxed);
            refuse("upload rate exceeded");
            return;
        }
        // Whose run it is and what it claims, read here (its header is short); the replay is the
        // verifier's.
        std::string why;
        auto header = readProofHeader(request.proof, server_.settings.maxScore, &why);
        if (!header) {
            c.countProof(ProofCount::Refused);
            return answerProof("refused-" + replyReason(why) + "-");
        }
        VerifyJob job;
        job.run.id = request.proofId;
        job.run.pseudo = composedPseudo(header->pseudo);
        if (job.run.pseudo != header->pseudo)
            job.run.sentPseudo = header->pseudo;
        job.run.score = header->score;
        job.run.version = std::move(header->version);
        job.run.proof = std::make_shared<const std::string>(request.proof);
        job.waiter = shared_from_this();
        proofScore_ = job.run.score;
        if (!server_.verifiers.submit(job)) {
            job.waiter.reset();
            c.countProof(ProofCount::Busy);
            return answerProof("busy-");
        }
        waitingProof_ = true;
        armTimer(server_.verifyWait);
    }

    void watch(Request request) {
        requestType_ = RequestType::Watch;
        server_.counters.watches.fetch_add(1, std::memory_order_relaxed);
        // Nothing is verified with proofs off, and a pseudo no row can have has none.
        if (server_.settings.proofs == ProofMode::Off || request.pseudo.empty() ||
            !isPlainText(request.pseudo))
            return reply(noProof(), request.consumed);
        // A proof is up to 1 MiB read from the store: watches count with the address's uploads.
        if (!server_.allowUpload(key_)) {
            server_.counters.rateLimited.fetch_add(1, std::memory_order_relaxed);
            refuse("upload rate exceeded");
            return;
        }
        waitingStore_ = true;
        pendingConsumed_ = request.consumed;
        armTimer();
        server_.writers.front()->submit(
            PendingWatch{std::move(request.pseudo), shared_from_this()}); // the free one takes it
    }

    // The deadline covers one whole request, the store's answer to an upload, or one reply: bytes
    // trickling in do not extend it.
    // A connection waiting for its proof's outcome has verifyWait instead.
    void armTimer() { armTimer(std::chrono::milliseconds(server_.settings.readTimeoutMs)); }
    void armTimer(std::chrono::milliseconds after) {
        uint64_t generation = ++timerGeneration_;
        timer_.expires_after(after);
        timer_.async_wait([self = shared_from_this(), generation](const asio::error_code& ec) {
            if (ec || self->closed_ || generation != self->timerGeneration_)
                return;
            if (self->lingering_) { // its reply is out: nothing is refused
                self->close();
                return;
            }
            self->server_.counters.timeouts.fetch_add(1, std::memory_order_relaxed);
            self->refuse(self->waitingProof_   ? "time-out waiting for the verifier"
                         : self->waitingStore_ ? "time-out waiting for the store"
                         : self->in_.empty()   ? "time-out waiting for a request"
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
            // A proof's header has come: its bytes are reserved while they come, or it waits for room.
            if (request.announced > 0 && reservedProof_ == 0) {
                if (!server_.reserveProofBytes(request.announced)) {
                    requestType_ = RequestType::Proof;
                    requestStart_ = Clock::now();
                    server_.counters.countProof(ProofCount::Busy);
                    answerProof("busy-");
                    return;
                }
                reservedProof_ = request.announced;
            }
            read();
            return;
        case RequestKind::Bad:
            server_.counters.badRequests.fetch_add(1, std::memory_order_relaxed);
            refuse(request.reason);
            return;
        case RequestKind::Version:
            server_.counters.versions.fetch_add(1, std::memory_order_relaxed);
            requestType_ = RequestType::Version;
            reply(server_.versionReply, request.consumed);
            return;
        case RequestKind::Table:
            server_.counters.tables.fetch_add(1, std::memory_order_relaxed);
            requestType_ = RequestType::Table;
            reply(loop_.table, request.consumed);
            return;
        case RequestKind::MarkedTable:
            server_.counters.markedTables.fetch_add(1, std::memory_order_relaxed);
            requestType_ = RequestType::Table;
            reply(loop_.marked, request.consumed);
            return;
        case RequestKind::Upload:
            requestType_ = RequestType::Upload;
            upload(std::move(request));
            return;
        case RequestKind::Proof:
            proof(request);
            return;
        case RequestKind::Refused:
            requestType_ = RequestType::Proof;
            pendingConsumed_ = request.consumed;
            server_.counters.countProof(ProofCount::Refused);
            answerProof("refused-" + request.reason + "-");
            return;
        case RequestKind::Watch:
            watch(std::move(request));
            return;
        }
    }

    void upload(Request request) {
        if (!server_.allowUpload(key_)) {
            server_.counters.rateLimited.fetch_add(1, std::memory_order_relaxed);
            refuse("upload rate exceeded");
            return;
        }
        waitingStore_ = true;
        pendingConsumed_ = request.consumed;
        request.upload.from = key_;
        armTimer();
        server_.writers.front()->submit(
            {std::move(request.upload), shared_from_this()}); // the free one takes it
    }

    // Sends one reply, then goes on with whatever the client sent after the request. The text is shared,
    // never copied: every connection sending the table sends the one text its loop holds, which a new
    // table replaces without touching the replies still being written.
    // closeAfter: the connection ends with this reply (a proof's).
    void reply(std::shared_ptr<const std::string> text, size_t consumed, bool closeAfter = false) {
        in_.erase(0, std::min(consumed, in_.size()));
        out_ = std::move(text);
        writing_ = true;
        armTimer();
        asio::async_write(
            socket_, asio::buffer(*out_),
            [self = shared_from_this(), closeAfter](const asio::error_code& ec, size_t) {
                self->writing_ = false;
                self->out_.reset(); // an idle connection keeps no old table alive
                if (self->closed_)
                    return;
                if (ec) {
                    self->refuse(ec.message());
                    return;
                }
                self->server_.counters.requestHistogram(self->requestType_)
                    .observe(std::chrono::duration<double>(Clock::now() - self->requestStart_).count());
                if (closeAfter) {
                    self->closeAfterReply();
                    return;
                }
                if (self->loop_.stopping) {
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
    Loop& loop_;
    tcp::socket socket_;
    asio::steady_timer timer_;
    std::array<char, 4096> chunk_{};
    std::string peer_;
    std::string key_; // what the peer is counted under
    std::string in_;
    std::shared_ptr<const std::string> out_; // the reply being written
    uint64_t timerGeneration_ = 0;
    size_t pendingConsumed_ = 0; // bytes of the upload (or proof, or watch) waiting for its outcome
    int32_t proofScore_ = 0;     // the score the proof being verified claims
    size_t reservedProof_ = 0;   // the proof being received, as announced
    Clock::time_point requestStart_;
    RequestType requestType_ = RequestType::Version;
    bool waitingStore_ = false;
    bool waitingProof_ = false; // for the verifier, then the store
    bool lingering_ = false;    // its last reply is out; waiting for the client to close
    bool writing_ = false;
    bool closed_ = false;
};

void ScoreServer::Impl::accept(Loop& loop) {
    loop.acceptor.async_accept([this, &loop](const asio::error_code& ec, tcp::socket socket) {
        if (loop.stopping)
            return;
        if (ec) {
            // Another loop took the connection first: wait for the next one.
            if (ec == asio::error::operation_aborted)
                return;
            if (ec == asio::error::would_block || ec == asio::error::try_again)
                return accept(loop);
            LogLine line;
            line << "accept failed: " << ec.message();
            log.error(line);
            // Out of descriptors and the like: wait a little instead of spinning.
            loop.retry.expires_after(std::chrono::milliseconds(100));
            loop.retry.async_wait([this, &loop](const asio::error_code& e) {
                if (!e && !loop.stopping)
                    accept(loop);
            });
            return;
        }
        counters.accepted.fetch_add(1, std::memory_order_relaxed);
        asio::error_code e;
        auto endpoint = socket.remote_endpoint(e);
        std::string peer = e ? std::string("?") : endpoint.address().to_string();
        std::string key = addressKey(peer);
        auto turnAway = [&](std::string_view why) {
            counters.refused.fetch_add(1, std::memory_order_relaxed);
            LogLine line;
            line << peer << " closed: " << why;
            warn(key, line);
            socket.close(e);
        };
        // The address's own limit first: one address at its limit leaves the rest to the others.
        if (!openFor(key)) {
            turnAway("too many connections from this address");
        } else if (counters.open.fetch_add(1, std::memory_order_relaxed) >= settings.maxConnections) {
            counters.open.fetch_sub(1, std::memory_order_relaxed);
            closedFor(key);
            turnAway("too many connections");
        } else {
            std::make_shared<Session>(*this, loop, std::move(socket), std::move(peer), std::move(key))
                ->start();
        }
        accept(loop);
    });
}

void ScoreServer::Impl::shutdown(bool graceful) {
    stopping.store(true);
    for (auto& l : loops)
        asio::post(l->io, [this, loop = l.get(), graceful] { shutdownLoop(*loop, graceful); });
}

void ScoreServer::Impl::shutdownLoop(Loop& loop, bool graceful) {
    const bool first = !loop.stopping;
    loop.stopping = true;
    asio::error_code ec;
    loop.acceptor.close(ec);
    loop.retry.cancel();
    // The listening socket is gone once every loop has closed its copy.
    if (first && closedAcceptors.fetch_add(1) + 1 == loops.size()) {
        LogLine line;
        line << "stopping: no longer accepting, " << counters.open.load(std::memory_order_relaxed)
             << " connections to finish";
        log.info(line);
    }
    if (&loop == &main()) {
        summaryTimer.cancel();
        warningTimer.cancel();
        warnings.flush(std::chrono::milliseconds::max()); // what was dropped so far is told now
        metrics.stop();
    }
    // Copy: closing can end a session, which erases it.
    std::vector<Session*> open(loop.sessions.begin(), loop.sessions.end());
    for (Session* s : open)
        graceful ? s->drain() : s->close();
    loop.work.reset(); // the loop's run() returns once its last connection is done
}

void ScoreServer::Impl::sessionEnded() {
    if (stopping.load() && counters.open.load() == 0)
        log.info("every connection is finished");
}

void ScoreServer::Impl::deliver(std::vector<std::shared_ptr<UploadWaiter>>&& waiters,
                                std::vector<StoreOutcome>&& outcomes) {
    // Each answer goes to the loop that owns its connection.
    struct Part {
        std::vector<std::shared_ptr<UploadWaiter>> waiters;
        std::vector<StoreOutcome> outcomes;
    };
    std::vector<Part> parts(loops.size());
    for (size_t i = 0; i < waiters.size(); ++i) {
        Part& part = parts[static_cast<Session*>(waiters[i].get())->loopIndex()];
        part.waiters.push_back(std::move(waiters[i]));
        part.outcomes.push_back(std::move(outcomes[i]));
    }
    for (size_t l = 0; l < loops.size(); ++l) {
        if (parts[l].waiters.empty())
            continue;
        asio::post(loops[l]->io, [part = std::move(parts[l])] {
            for (size_t i = 0; i < part.waiters.size(); ++i)
                part.waiters[i]->stored(part.outcomes[i]);
        });
    }
}

void ScoreServer::Impl::publish(PublishedTable t) {
    for (auto& l : loops)
        asio::post(l->io, [loop = l.get(), t] {
            if (t.version > loop->tableVersion) {
                loop->table = t.text;
                loop->marked = t.marked;
                loop->tableVersion = t.version;
            }
        });
}

void ScoreServer::Impl::handTo(std::shared_ptr<UploadWaiter>&& waiter,
                               std::function<void(UploadWaiter&)>&& call) {
    if (!waiter)
        return;
    const size_t loop = static_cast<Session*>(waiter.get())->loopIndex();
    asio::post(loops[loop]->io, [waiter = std::move(waiter), call = std::move(call)] { call(*waiter); });
}

void ScoreServer::Impl::verified(VerifyJob&& job, Verdict&& v) {
    // The verifier replays the proof; its score line is what the server read. They must agree.
    if (v.kind == Verdict::Kind::Ok && v.score != job.run.score) {
        v.kind = Verdict::Kind::Refused;
        v.reason = "score differs";
    }
    if (v.kind == Verdict::Kind::Ok) {
        job.run.frames = v.frames;
        writers.front()->submit(
            PendingProof{std::move(job.run), std::move(job.waiter)}); // the free one takes it
        return;
    }
    handTo(std::move(job.waiter),
           [v = std::move(v)](UploadWaiter& w) { static_cast<Session&>(w).verificationEnded(v); });
}

void ScoreServer::Impl::describeProofs() {
    LogLine line;
    line << "proofs: " << describe(settings.proofs);
    if (settings.proofs == ProofMode::Off) {
        log.info(line);
        return;
    }
    const VerifierPoolSettings& pool = verifiers.settings();
    line << ", " << static_cast<int64_t>(pool.workers) << " verifiers at once, "
         << static_cast<int64_t>(pool.queue) << " waiting at most";
    for (const VerifierChoice& c : pool.verifiers) {
        const bool alone = pool.verifiers.size() == 1;
        line << "; "
             << (!c.version.empty() ? "version " + c.version
                 : alone            ? std::string("every version")
                                    : std::string("every other version"))
             << ": " << c.path;
    }
    log.info(line);
    for (const VerifierChoice& c : pool.verifiers) {
        if (::access(c.path.c_str(), X_OK) == 0)
            continue;
        LogLine missing;
        missing << "no verifier can be run at " << c.path
                << ": its proofs are refused (\"verifier unavailable\")";
        log.warning(missing);
    }
}

void ScoreServer::Impl::flushWarnings() {
    if (settings.warningIntervalMs <= 0)
        return; // every warning is written
    warningTimer.expires_after(std::chrono::milliseconds(settings.warningIntervalMs));
    warningTimer.async_wait([this](const asio::error_code& ec) {
        if (ec || main().stopping)
            return;
        warnings.flush(clock.now());
        flushWarnings();
    });
}

void ScoreServer::Impl::summarize() {
    summaryTimer.expires_after(std::chrono::milliseconds(settings.summaryIntervalMs));
    summaryTimer.async_wait([this](const asio::error_code& ec) {
        if (ec || main().stopping)
            return;
        CounterSnapshot now = CounterSnapshot::take(counters);
        log.info(summaryLine(lastSummary, now));
        lastSummary = now;
        summarize();
    });
}

ScoreServer::ScoreServer(ServerSettings settings, ScoreStore& store, Log& log, const NetClock& clock)
    : impl_(std::make_unique<Impl>(std::move(settings), store, log, clock)) {
    store.setResendWindow(std::chrono::seconds(impl_->settings.resendWindowS));
}

ScoreServer::~ScoreServer() {
    // Whatever is still queued is closed and drained here, before the members it refers to go: the
    // writer finishes first, so that every answer it posts is run (and dropped) below.
    impl_->shutdown(false);
    auto drain = [&] {
        for (auto& l : impl_->loops) {
            l->io.restart();
            l->io.run();
        }
    };
    drain();
    impl_->verifiers.stop(true);
    for (auto& w : impl_->writers)
        w->stop();
    drain();
}

bool ScoreServer::start(std::string* error, int listening) {
    auto giveUp = [&] {
        if (listening >= 0)
            ::close(listening);
        return false;
    };
    // A store that takes several writers gets one for each loop, so that their commits overlap.
    for (size_t i = 1; i < impl_->loops.size(); ++i) {
        std::string why;
        auto more = impl_->store.another(&why);
        if (!more) {
            if (why.empty())
                break; // one writer is best for this store
            if (error)
                *error = "cannot open another store connection: " + why;
            return giveUp();
        }
        impl_->addWriter(*more);
        impl_->moreStores.push_back(std::move(more));
    }
    PublishedTable first = impl_->writers.front()->start(error);
    if (!first.text)
        return giveUp();
    for (size_t i = 1; i < impl_->writers.size(); ++i)
        impl_->writers[i]->start(nullptr);
    for (auto& l : impl_->loops) {
        l->table = first.text;
        l->marked = first.marked;
        l->tableVersion = first.version;
    }
    if (listening < 0)
        listening = listenOn(impl_->settings.bind, impl_->settings.port, error);
    if (listening < 0)
        return false;
    asio::error_code ec;
    auto address = asio::ip::make_address(impl_->settings.bind, ec);
    const tcp protocol = address.is_v6() ? tcp::v6() : tcp::v4();
    tcp::acceptor& listener = impl_->main().acceptor;
    listener.assign(protocol, listening, ec);
    auto fail = [&](const char* what) {
        if (error)
            *error = std::string(what) + ": " + ec.message();
        asio::error_code ignored;
        for (auto& l : impl_->loops)
            l->acceptor.close(ignored);
        return false;
    };
    if (ec) {
        ::close(listening);
        return fail("cannot take the listening socket");
    }
    impl_->port = listener.local_endpoint(ec).port();
    for (size_t i = 1; i < impl_->loops.size(); ++i) {
        int copy = ::fcntl(listener.native_handle(), F_DUPFD_CLOEXEC, 0);
        if (copy < 0) {
            ec = asio::error_code(errno, asio::system_category());
            return fail("cannot share the listening socket");
        }
        impl_->loops[i]->acceptor.assign(protocol, copy, ec);
        if (ec) {
            ::close(copy);
            return fail("cannot share the listening socket");
        }
    }
    if (!impl_->settings.metricsBind.empty() &&
        !impl_->metrics.start(impl_->settings.metricsBind, impl_->settings.metricsPort, error)) {
        asio::error_code ignored;
        for (auto& l : impl_->loops)
            l->acceptor.close(ignored);
        return false;
    }
    if (impl_->settings.proofs != ProofMode::Off)
        impl_->verifiers.start();
    impl_->describeProofs();
    for (auto& l : impl_->loops)
        impl_->accept(*l);
    impl_->lastSummary = CounterSnapshot::take(impl_->counters);
    impl_->summarize();
    impl_->flushWarnings();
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
    for (size_t i = 1; i < impl_->loops.size(); ++i)
        impl_->threads.emplace_back([loop = impl_->loops[i].get()] { loop->io.run(); });
    impl_->main().io.run();
    for (auto& t : impl_->threads)
        t.join();
    impl_->threads.clear();
}

void ScoreServer::stop() {
    impl_->shutdown(true);
}

void ScoreServer::stopNow() {
    impl_->shutdown(false);
}

const ServerCounters& ScoreServer::counters() const {
    return impl_->counters;
}

} // namespace tessaro::server
