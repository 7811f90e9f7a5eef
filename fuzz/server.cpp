// The score server's whole connection handling: each input is the bytes one client sends on one real
// loopback connection (the first byte says how they are cut into sends), to a server that lives as long
// as the fuzzer, with its event loop, its writer thread and a SQLite store in memory. What comes back
// must be, byte for byte, the replies to the requests read off the front of the input, in order, up to
// the first bad request or refused upload; what reaches the store must be exactly those uploads, each
// plain and in range; and the store must keep its rules (a pseudo's key once, an id only for its own
// pseudo, a row's id again only to the very first upload that made it).
//
// Nothing here is judged by the clock, so a loaded machine cannot fail it: the input is sent while the
// replies are read (neither side ever waits on the other's buffers), the connection is waited for until
// the server has closed it and let go of it (its upload, if any, answered by the store), and a connection
// that the server cut for time (its time-out counter says so) may end its replies early. A server that
// neither answers nor closes hangs the input, which libFuzzer reports as a time-out.
#include <arpa/inet.h>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <set>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <utility>

#include "platform/util/unicode.hpp"
#include "server/pseudo_key.hpp"
#include "server/server.hpp"
#include "server/sqlite_store.hpp"

namespace {

using namespace tessaro;
using namespace tessaro::server;

void require(bool holds) {
    if (!holds)
        std::abort();
}

// The store behind the server, recording what each commit was given and what came of it, and checking
// the outcomes against a model of the rules.
class RecordingStore final : public ScoreStore {
  public:
    explicit RecordingStore(std::unique_ptr<ScoreStore> inner)
        : ScoreStore(randomIds()), inner_(std::move(inner)) {}

    void commit(std::span<const Upload> uploads, std::vector<StoreOutcome>& outcomes) override {
        inner_->commit(uploads, outcomes);
        std::lock_guard lock(mutex_);
        for (size_t i = 0; i < uploads.size(); ++i) {
            const Upload& u = uploads[i];
            const StoreOutcome& o = outcomes[i];
            if (o.result == StoreResult::Stored && !u.id && o.resent) {
                // The first upload that made the row, sent again before its id was used.
                auto made = made_.find(o.id);
                require(made != made_.end() && sameFirst(made->second, u) && !claimed_.count(o.id));
            } else if (o.result == StoreResult::Stored && !u.id) {
                require(o.id > 0 && !owners_.count(o.id));
                require(keys_.emplace(pseudoKey(u.pseudo), o.id).second); // no look-alike of it was stored
                owners_[o.id] = u.pseudo;
                made_[o.id] = u;
            } else if (o.result == StoreResult::Stored) {
                require(o.id == *u.id && owners_.count(o.id) && owners_[o.id] == u.pseudo);
                claimed_.insert(o.id);
            } else if (o.result == StoreResult::PseudoTaken) {
                auto key = keys_.find(pseudoKey(u.pseudo));
                require(!u.id && key != keys_.end());
                // The very first upload again, its id not yet used, would have had its id back.
                require(claimed_.count(key->second) || !sameFirst(made_[key->second], u));
            } else if (o.result == StoreResult::UnknownId) {
                require(u.id && !owners_.count(*u.id));
            } else if (o.result == StoreResult::PseudoMismatch) {
                require(u.id && owners_.count(*u.id) && owners_[*u.id] != u.pseudo);
            }
            log_.push_back({u, o});
        }
    }
    bool top(int limit, std::vector<TableRow>& rows, std::string* error = nullptr) override {
        return inner_->top(limit, rows, error);
    }
    bool topVerified(int limit, std::vector<TableRow>& rows, std::string* error = nullptr) override {
        return inner_->topVerified(limit, rows, error);
    }
    ProofOutcome storeProof(const ProvenRun& run) override { return inner_->storeProof(run); }
    ProofLookup markedProof(const std::string& pseudo, std::string& proof, std::string* error) override {
        return inner_->markedProof(pseudo, proof, error);
    }
    int64_t rowCount() override { return inner_->rowCount(); }
    const char* kind() const override { return inner_->kind(); }
    void setResendWindow(std::chrono::seconds window) override { inner_->setResendWindow(window); }

    std::vector<std::pair<Upload, StoreOutcome>> take() {
        std::lock_guard lock(mutex_);
        return std::exchange(log_, {});
    }

  private:
    static bool sameFirst(const Upload& a, const Upload& b) {
        return a.pseudo == b.pseudo && a.best == b.best && a.average == b.average &&
               a.platform == b.platform && a.from == b.from;
    }

    std::unique_ptr<ScoreStore> inner_;
    std::mutex mutex_;
    std::vector<std::pair<Upload, StoreOutcome>> log_;
    std::map<int32_t, std::string> owners_; // id -> pseudo
    std::map<std::string, int32_t> keys_;   // pseudo key -> id
    std::map<int32_t, Upload> made_;        // id -> the first upload that made the row
    std::set<int32_t> claimed_;             // ids an upload has carried since
};

struct Fixture {
    Fixture() {
        std::string error;
        store = std::make_unique<RecordingStore>(SqliteStore::open(":memory:", randomIds(), &error));
        settings.port = 0;
        settings.ioThreads = 1;
        settings.uploadRate = 1'000'000'000;
        settings.maxConnectionsPerAddress = settings.maxConnections;
        settings.readTimeoutMs = 3000;
        settings.tableSize = 20;
        settings.resendWindowS = 86400;   // never runs out within a run: the model needs no clock
        settings.proofs = ProofMode::Off; // proofs refused, nothing marked or watched: no verifier runs
        server = std::make_unique<ScoreServer>(settings, *store, log);
        require(server->start(&error));
        thread = std::thread([this] { server->run(); });
    }
    ServerSettings settings;
    Log log; // no sink: the lines cost nothing
    std::unique_ptr<RecordingStore> store;
    std::unique_ptr<ScoreServer> server;
    std::thread thread; // never joined: the server lives as long as the process
};

Fixture& fixture() {
    static Fixture* f = new Fixture();
    return *f;
}

int connectToServer(uint16_t port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    require(fd >= 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    ::inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof(to)) != 0) {
        require(errno == EINPROGRESS);
        pollfd p{fd, POLLOUT, 0};
        while (::poll(&p, 1, -1) < 0)
            require(errno == EINTR);
        int error = 0;
        socklen_t length = sizeof(error);
        ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length);
        require(error == 0);
    }
    // A reset at the close: no TIME_WAIT left behind for each of millions of inputs.
    linger reset{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof(reset));
    return fd;
}

// What came back on one connection, and how it ended.
struct Conversation {
    std::string got;
    bool clean = false; // closed by the server (not reset)
};

// Sends the input in sends of cut bytes (0: all at once) while reading what comes back, half-closes once
// it is all sent (or the server stopped taking it: it read enough to refuse), and reads until the server
// closes. No time-out: the server ends every connection by itself.
Conversation converse(int fd, std::string_view input, size_t cut) {
    Conversation c;
    size_t at = 0, leftOfCut = 0;
    bool writing = !input.empty();
    if (!writing)
        ::shutdown(fd, SHUT_WR);
    for (;;) {
        pollfd p{fd, static_cast<short>(POLLIN | (writing ? POLLOUT : 0)), 0};
        if (::poll(&p, 1, -1) < 0) {
            require(errno == EINTR);
            continue;
        }
        if (p.revents & (POLLIN | POLLHUP | POLLERR)) {
            char buffer[65536];
            ssize_t n = ::recv(fd, buffer, sizeof(buffer), 0);
            if (n > 0) {
                c.got.append(buffer, static_cast<size_t>(n));
                require(c.got.size() < (size_t{64} << 20));
                continue;
            }
            if (n == 0) {
                c.clean = true;
                return c;
            }
            if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
                return c; // reset
        }
        if (writing && (p.revents & POLLOUT)) {
            if (leftOfCut == 0)
                leftOfCut = cut == 0 ? input.size() - at : std::min(cut, input.size() - at);
            ssize_t n = ::send(fd, input.data() + at, leftOfCut, MSG_NOSIGNAL);
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
                continue;
            if (n > 0) {
                at += static_cast<size_t>(n);
                leftOfCut -= static_cast<size_t>(n);
            }
            if (n < 0 || at == input.size()) {
                writing = false;
                ::shutdown(fd, SHUT_WR);
            }
        }
    }
}

// A table reply as the server writes it: "%null%" or rows of four non-empty fields (five, the last
// "0", for the marked table of a server that verifies nothing).
bool wellFormedTable(std::string_view text, bool marked = false) {
    if (text == "%null%")
        return true;
    size_t fields = 0;
    for (size_t start = 0;;) {
        size_t end = text.find('-', start);
        std::string_view field = text.substr(start, end == std::string_view::npos ? end : end - start);
        if (field.empty() || field.find('%') != std::string_view::npos)
            return false;
        if (marked && fields % 5 == 4 && field != "0")
            return false;
        ++fields;
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
    return fields % (marked ? 5 : 4) == 0;
}

bool sameUpload(const Upload& a, const Upload& b) {
    return a.pseudo == b.pseudo && a.best == b.best && a.average == b.average && a.platform == b.platform &&
           a.id == b.id;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    Fixture& f = fixture();
    const size_t cut = data[0] % 16; // 0: one send; otherwise sends of this many bytes
    const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);

    const ServerCounters& counters = f.server->counters();
    const uint64_t timeoutsBefore = counters.timeouts.load();
    int fd = connectToServer(f.server->port());
    const Conversation conversation = converse(fd, input, cut);
    ::close(fd);
    // The server lets go of a connection once its upload has its outcome: then the store has logged it.
    while (counters.open.load() != 0)
        std::this_thread::yield();
    const std::string& got = conversation.got;
    // A connection the server cut for time (under load a reply can take longer than its deadline) may
    // stop short, as one that ended with a reset may have lost its end.
    const bool clean = conversation.clean && counters.timeouts.load() == timeoutsBefore;
    const auto stored = f.store->take();

    // Replay the input as the server reads it, matching each reply. A connection that ended with a reset
    // (the server closed with bytes of the input unread) may have lost the end of what it was sent.
    size_t pos = 0, uploads = 0;
    bool ended = false; // the server must have closed here
    auto expect = [&](std::string_view want) {
        if (got.compare(pos, want.size(), want) == 0) {
            pos += want.size();
            return true;
        }
        require(!clean && got.size() - pos < want.size() &&
                want.substr(0, got.size() - pos) == got.substr(pos));
        pos = got.size();
        return false;
    };
    std::string_view rest = input;
    RequestLimits limits;
    limits.maxScore = f.settings.maxScore;
    while (!ended) {
        Request r = parseRequest(rest, limits);
        switch (r.kind) {
        case RequestKind::Incomplete:
        case RequestKind::Bad:
            ended = true;
            break;
        case RequestKind::Version:
            ended = !expect(f.settings.versionText);
            break;
        case RequestKind::Table:
        case RequestKind::MarkedTable: {
            const size_t end = got.find("%end%", pos);
            if (end == std::string::npos) {
                require(!clean);
                pos = got.size();
                ended = true;
                break;
            }
            require(wellFormedTable(std::string_view(got).substr(pos, end - pos),
                                    r.kind == RequestKind::MarkedTable));
            pos = end + 5;
            break;
        }
        case RequestKind::Watch:
            ended = !expect("none-");
            break;
        case RequestKind::Proof:
            // Refused with proofs off; its reply ends the connection.
            expect("refused-proofs off-");
            ended = true;
            break;
        case RequestKind::Refused:
            expect("refused-" + r.reason + "-");
            ended = true;
            break;
        case RequestKind::Upload: {
            const Upload& u = r.upload;
            // What the parser let through is what players will read: plain, and possible in a game.
            auto decoded = unicode::decode(u.pseudo);
            require(decoded && !decoded->empty());
            for (char32_t c : *decoded)
                require(!unicode::misleads(c) && c != U'-' && c != U'%');
            require(u.best >= 0 && std::isfinite(u.average) && u.average >= 0);
            require(u.average <= u.best + (u.best >= 10'000'000 ? u.best * 5e-7 : 0));
            if (uploads >= stored.size()) {
                require(!clean); // a clean close, and this upload neither stored nor refused
                ended = true;
                break;
            }
            const auto& [given, outcome] = stored[uploads++];
            require(sameUpload(given, u));
            // Refused: closed without a reply.
            ended = outcome.result != StoreResult::Stored || !expect(std::to_string(outcome.id));
            break;
        }
        }
        rest.remove_prefix(r.consumed);
    }
    require(uploads == stored.size()); // nothing reached the store that the input did not hold
    require(pos == got.size());        // and nothing came back that it did not ask for
    return 0;
}
