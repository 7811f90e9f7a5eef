#include "leaderboard/connexion_server.hpp"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstdio>
#include <mutex>
#include <optional>
#include <utility>

#include "foundations/keys.hpp"
#include "foundations/names.hpp"
#include "foundations/saved_progress.hpp"
#include "leaderboard/color_top100.hpp"
#include "leaderboard/pseudo_rules.hpp"
#include "leaderboard/table_text.hpp"
#include "platform/run_journal.hpp"
#include "platform/run_viewer.hpp"
#include "platform/runtime/runtime.hpp"
#include "platform/runtime/scene.hpp"
#include "platform/util/line_text.hpp"
#include "platform/util/unicode.hpp"
#include "platform/workers.hpp"

namespace tessaro {

namespace leaderboard {

namespace {

// Texts from outside (the server, the saved friends) go to the log as plain data: whatever could drive
// a terminal or hide or reorder text is shown as "?".
std::string plain(std::string_view text) {
    return plainText(text);
}

// Worker lines carry server text (a table of up to 1 MiB, an id reply, excerpts of bad fields): each
// goes out as plain text and at most this long.
constexpr size_t kMaxLineBytes = 2000;

std::string workerLine(std::string_view line) {
    if (line.size() <= kMaxLineBytes)
        return plain(line);
    size_t cut = kMaxLineBytes;
    while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80)
        --cut; // whole characters
    return plain(line.substr(0, cut)) + "... (" + std::to_string(line.size() - cut) + " bytes cut)";
}

// Log lines of workers wait here until the frame step hands them to the runtime's log: a worker never
// holds on to a Log that a reload or a shutdown may destroy.
class QueuedLines final : public LogSink {
  public:
    void write(LogLevel level, std::string_view line) override {
        std::string text = workerLine(line);
        std::lock_guard lock(mutex_);
        if (lines_.size() < kMaxLines)
            lines_.emplace_back(level, std::move(text));
    }
    std::vector<std::pair<LogLevel, std::string>> take() {
        std::lock_guard lock(mutex_);
        return std::exchange(lines_, {});
    }

  private:
    static constexpr size_t kMaxLines = 256;
    std::mutex mutex_;
    std::vector<std::pair<LogLevel, std::string>> lines_;
};

// The lanes of the workers' service: one fetch and one upload at a time, whatever the number of scenes
// or requests, so a slow server never makes workers pile up.
constexpr std::string_view kFetchLane = "leaderboard fetch";
constexpr std::string_view kUploadLane = "leaderboard upload";
constexpr std::string_view kProofLane = "leaderboard proof";
constexpr std::string_view kWatchLane = "leaderboard watch";

// A proof the server could not take yet (busy, unreachable) is sent again at a later scene, this many
// times at most.
constexpr int kProofAttempts = 5;

// The run journal's channels: whether the client is online at load, what a frame step took from the
// workers, and the connection as a handler read it.
constexpr std::string_view kLoadChannel = "leaderboard.load";
constexpr std::string_view kObservationChannel = "leaderboard";
constexpr std::string_view kViewChannel = "leaderboard.view";
constexpr std::string_view kPromptChannel = "leaderboard.prompt"; // the prompt says the last pseudo was taken
constexpr std::string_view kWatchChannel = "leaderboard.watch";   // what became of a WATCH (never the proof)
// A replay knows that an id came, never which: a proof holds nothing that identifies the player.
constexpr int32_t kReplayedId = 0;

// A frame step's observation as a note: a first line of words (c1|c0 connected, m1|m0 more than ten
// games, u1|u0 the server unreachable, v outdated, t a table, i an id, k an id claimed, r a pseudo
// refused), then a "refused NAME"
// line and one "row NAME<tab>BEST<tab>AVERAGE<tab>PLATFORM<tab>VERIFIED" line per row of the table.
struct Observation {
    bool connected = false, moreThan10 = false, unreachable = false, lowerVersion = false, table = false,
         id = false, claimed = false, refused = false;
    std::string refusedName;
    std::vector<PlayerScore> rows;
};

std::string formatObservation(const Observation& o) {
    std::string out = o.connected ? "c1" : "c0";
    out += o.moreThan10 ? " m1" : " m0";
    out += o.unreachable ? " u1" : " u0";
    if (o.lowerVersion)
        out += " v";
    if (o.table)
        out += " t";
    if (o.id)
        out += " i";
    if (o.claimed)
        out += " k";
    if (o.refused)
        out += " r\nrefused " + escapeLine(o.refusedName);
    for (const PlayerScore& row : o.rows) {
        char average[32];
        std::snprintf(average, sizeof average, "%.9g",
                      static_cast<double>(static_cast<float>(row.scoreMoyen)));
        out += "\nrow " + escapeLine(row.Name) + "\t" + std::to_string(row.highScore) + "\t" + average +
               "\t" + escapeLine(row.OperatingSystem) + (row.verified ? "\t1" : "\t0");
    }
    return out;
}

std::optional<Observation> parseObservation(std::string_view text) {
    Observation o;
    size_t nl = text.find('\n');
    std::string_view words = text.substr(0, nl);
    text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
    while (!words.empty()) {
        size_t sp = words.find(' ');
        std::string_view w = words.substr(0, sp);
        words = sp == std::string_view::npos ? std::string_view{} : words.substr(sp + 1);
        if (w == "c1" || w == "c0")
            o.connected = w == "c1";
        else if (w == "m1" || w == "m0")
            o.moreThan10 = w == "m1";
        else if (w == "u1" || w == "u0")
            o.unreachable = w == "u1";
        else if (w == "v")
            o.lowerVersion = true;
        else if (w == "t")
            o.table = true;
        else if (w == "i")
            o.id = true;
        else if (w == "k")
            o.claimed = true;
        else if (w == "r")
            o.refused = true;
        else
            return std::nullopt;
    }
    while (!text.empty()) {
        nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
        if (line.starts_with("refused ")) {
            auto name = unescapeLine(line.substr(8));
            if (!name)
                return std::nullopt;
            o.refusedName = std::move(*name);
            continue;
        }
        if (!line.starts_with("row "))
            return std::nullopt;
        line.remove_prefix(4);
        std::string_view f[5];
        for (int i = 0; i < 5; ++i) {
            size_t tab = line.find('\t');
            if ((tab == std::string_view::npos) != (i == 4))
                return std::nullopt;
            f[i] = line.substr(0, tab);
            line = tab == std::string_view::npos ? std::string_view{} : line.substr(tab + 1);
        }
        auto name = unescapeLine(f[0]), platform = unescapeLine(f[3]);
        auto best = protocol::readInteger(f[1]);
        float average = 0;
        auto [end, ec] = std::from_chars(f[2].data(), f[2].data() + f[2].size(), average);
        if (!name || !platform || !best || ec != std::errc() || end != f[2].data() + f[2].size() ||
            (f[4] != "0" && f[4] != "1"))
            return std::nullopt;
        o.rows.emplace_back(std::move(*name), *best, static_cast<double>(average), std::move(*platform));
        o.rows.back().verified = f[4] == "1";
    }
    return o;
}

} // namespace

// What the leaderboard keeps across scenes, in the workers' service (which lives as long as main).
struct Session {
    // The server's addresses, resolved once: a reload never waits on the resolver again (a failure is
    // tried again at the next load).
    std::mutex resolveMutex;
    std::string resolvedHost;
    std::vector<NetAddress> resolved;

    // Which pseudo has an upload without an id under way (two of them would ask the server for two ids),
    // and the id that such an upload brought back after its client was gone. The server refuses a second
    // id for a taken pseudo, so dropping that id would lock the player out; the next client of the same
    // pseudo takes it instead.
    std::mutex mutex;
    bool uploadWithoutIdUnderWay = false;
    std::string unclaimedName;
    int32_t unclaimedId = -1;
    std::atomic<bool> hasUnclaimed{false};
    // The upload without an id that went out whole and brought no id back: the server may have stored it
    // and lost its reply (it went down, the network dropped). The next upload of that pseudo sends it
    // again exactly, best and average as they were, since the server gives a row's id back only to the
    // very upload that made it, sent again from the same address within a few minutes.
    std::optional<protocol::UploadRequest> unanswered;

    // The fetches' buffers, kept from one to the next (a large table then needs no fresh memory), and the
    // rows of the table a client no longer shows, given back for the next fetch to fill. The spare has a
    // lock of its own: the frame step never waits on a fetch that is under way.
    std::mutex tableMutex;
    protocol::TableBuffers table;
    // The pseudo the server refused in an earlier scene (the game over's upload), so the next scene's
    // prompt says why it asks again. Main thread only.
    std::string refusedPseudo;
    std::mutex spareMutex;
    std::vector<PlayerScore> spareRows;

    // The server answered the table with marks by closing: an older server; the Parts' table from now on.
    std::atomic<bool> noMarks{false};

    // The proof of the player's best waiting to be sent (empty: none), the score it claims, how many
    // times the server could not take it yet, and whether a job sends it now. After a failed attempt it
    // waits for a client of a later scene (a serial past waitPast). And the best the server last took.
    std::mutex proofMutex;
    std::string proof;
    int32_t proofScore = -1;
    int proofAttempts = 0;
    bool proofInFlight = false;
    uint64_t proofWaitPast = 0;
    int32_t uploadedBest = -1;
    std::atomic<uint64_t> clients{0}; // the clients' serials, one per scene
    // The proofs' outcomes go to whichever client's frame step comes next: a scene may end meanwhile.
    QueuedLines proofLines;
    Log proofLog;
    Session() { proofLog.addSink(&proofLines); }
    ~Session() { proofLog.removeSink(&proofLines); }

    void keepUnclaimed(const std::string& name, int32_t id) {
        std::lock_guard lock(mutex);
        unclaimedName = name;
        unclaimedId = id;
        hasUnclaimed.store(true);
    }
};

namespace {

// Held by the one upload without an id from its request until its job has ended or was dropped unrun.
class WithoutIdTicket {
  public:
    // Null while another upload without an id is under way.
    static std::shared_ptr<WithoutIdTicket> take(const std::shared_ptr<Session>& session) {
        std::lock_guard lock(session->mutex);
        if (session->uploadWithoutIdUnderWay)
            return nullptr;
        session->uploadWithoutIdUnderWay = true;
        return std::shared_ptr<WithoutIdTicket>(new WithoutIdTicket(session));
    }
    ~WithoutIdTicket() {
        std::lock_guard lock(session_->mutex);
        session_->uploadWithoutIdUnderWay = false;
    }
    WithoutIdTicket(const WithoutIdTicket&) = delete;
    WithoutIdTicket& operator=(const WithoutIdTicket&) = delete;

  private:
    explicit WithoutIdTicket(std::shared_ptr<Session> session) : session_(std::move(session)) {}
    std::shared_ptr<Session> session_;
};

// A numeric host needs no resolver; a name is resolved once per session.
bool resolveServer(Network& network, Session& session, const std::string& host, std::vector<NetAddress>& out,
                   std::string& error) {
    if (auto numeric = NetAddress::parse(host)) {
        out = {*numeric};
        return true;
    }
    std::lock_guard lock(session.resolveMutex);
    if (!session.resolved.empty() && session.resolvedHost == host) {
        out = session.resolved;
        return true;
    }
    ResolveResult resolved = network.resolve(host);
    if (!resolved.ok()) {
        error = resolved.error.empty() ? "no address for the leaderboard server " + host : resolved.error;
        return false;
    }
    session.resolvedHost = host;
    session.resolved = resolved.addresses;
    out = std::move(resolved.addresses);
    return true;
}

} // namespace

// What a client and its workers share. Values under the lock; flags atomic (a worker writes its data,
// then sets the flag with release; the frame step exchanges the flag with acquire, then reads the data).
struct ClientState {
    std::mutex mutex;
    // Under mutex.
    std::string Name;
    int32_t HighScore = 0;
    float MoyenneScore = 0;
    int32_t Id = -1;
    std::string AppliVersion;
    // The newest table not yet taken by the frame step, announced by isFinished; empty once taken, so a
    // frame that meets the flag again after a second publication never replaces week with nothing.
    // Fetches run one at a time in the order they were asked for, so no older table ever comes last.
    std::optional<std::vector<PlayerScore>> received;
    bool attached = true;        // the client is alive
    bool pendingIdIsNew = false; // the id announced by Updateid answered an upload without one
    std::string refusedName;     // the pseudo announced by pseudoRefused

    std::atomic<int> Games{0};
    std::atomic<bool> isFinished{false};
    std::atomic<bool> Updateid{false};
    std::atomic<bool> isConnected{false};
    std::atomic<bool> isMoreThan10{false};
    std::atomic<bool> isLowerVersion{false};
    // The server refused an upload without an id: its pseudo belongs to another row.
    std::atomic<bool> pseudoRefused{false};
    // The last exchange got no answer from the server (no connection, or none that replied in time).
    std::atomic<bool> unreachable{false};
    uint64_t serial = 0; // this client's among the session's, fixed at load
    // A WATCH's download, announced by watched (under mutex).
    std::optional<protocol::WatchOutcome> watch;
    std::string watchPseudo;
    std::atomic<bool> watched{false};

    // Fixed at load, before the first worker starts. The network is not owned: its owner (main, a test)
    // stops the workers' service before it destroys the network. The default clock of the exchanges is
    // never destroyed, and everything else a worker touches lives in this block or in the session.
    Network* network = nullptr;
    Workers* workers = nullptr;
    std::shared_ptr<Session> session;
    protocol::ClientSettings settings;

    QueuedLines lines;
    Log log;
    ClientState() { log.addSink(&lines); }
    ~ClientState() { log.removeSink(&lines); }
};

namespace {

void fetchWorker(const std::shared_ptr<ClientState>& state, NetAddress address, uint16_t port) {
    Log& log = state->log;
    log.info("starting the server...");
    protocol::ClientSettings settings = state->settings;
    ConnectResult connected = protocol::connectForExchange(*state->network, address, port, settings);
    if (!connected.connection) {
        log.info("Connexion echoué !");
        log.info(LogLine() << "the connection failed: " << connected.error);
        state->unreachable.store(true, std::memory_order_release);
        return;
    }
    log.info("the serveur start");
    {
        std::lock_guard lock(state->mutex);
        settings.AppliVersion = state->AppliVersion;
    }
    protocol::FetchOutcome outcome;
    {
        Session& session = *state->session;
        std::lock_guard tableLock(session.tableMutex);
        {
            std::lock_guard spareLock(session.spareMutex);
            if (session.table.rows.capacity() < session.spareRows.capacity())
                std::swap(session.table.rows, session.spareRows);
        }
        const bool marks = !session.noMarks.load();
        outcome = protocol::version(*connected.connection, settings, log, &session.table, marks);
        if (marks && outcome.marksRefused) {
            // An older server: the Parts' table, on a new connection, for the rest of the session.
            session.noMarks.store(true);
            log.info("the server has no table with marks: the table as the older servers give it");
            connected.connection->close();
            settings = state->settings;
            settings.AppliVersion = outcome.AppliVersion;
            connected = protocol::connectForExchange(*state->network, address, port, settings);
            if (!connected.connection) {
                log.info("Connexion echoué !");
                log.info(LogLine() << "the connection failed: " << connected.error);
                return;
            }
            outcome = protocol::version(*connected.connection, settings, log, &session.table, false);
        }
    }
    connected.connection->close();
    std::lock_guard lock(state->mutex);
    if (!outcome.AppliVersion.empty())
        state->AppliVersion = outcome.AppliVersion;
    state->unreachable.store(outcome.status == protocol::FetchStatus::Failure, std::memory_order_release);
    switch (outcome.status) {
    case protocol::FetchStatus::Outdated:
        state->isLowerVersion.store(true, std::memory_order_release);
        break;
    case protocol::FetchStatus::Table:
        state->received = std::move(outcome.rows);
        state->isFinished.store(true, std::memory_order_release);
        if (state->Games.load() >= 10)
            state->isMoreThan10.store(true, std::memory_order_release);
        state->isConnected.store(true, std::memory_order_release);
        break;
    case protocol::FetchStatus::EmptyTable:
        state->isConnected.store(true, std::memory_order_release);
        break;
    case protocol::FetchStatus::Failure:
        break; // already logged by the exchange
    }
}

void uploadWorker(const std::shared_ptr<ClientState>& state, NetAddress address, uint16_t port) {
    Log& log = state->log;
    Session& session = *state->session;
    log.info("Trying to do something");
    log.info("Sending Something");
    // The values are taken once the connection is up, as late as possible.
    protocol::UploadRequest sent;
    bool resending = false; // sent is the upload without an id that got no answer, sent again
    auto takeValues = [&] {
        std::lock_guard lock(state->mutex);
        std::lock_guard idLock(session.mutex);
        if (state->Id < 0 && session.hasUnclaimed.load() && session.unclaimedName == state->Name) {
            state->Id = session.unclaimedId;
            session.hasUnclaimed.store(false);
        }
        sent = {state->Name, state->HighScore, state->MoyenneScore, state->Id};
        resending = sent.Id < 0 && session.unanswered && session.unanswered->Name == sent.Name;
        if (resending)
            sent = *session.unanswered;
        return sent;
    };
    auto exchange = [&] {
        return protocol::uploadScore(*state->network, address, port, takeValues, state->settings, log);
    };
    protocol::UploadOutcome outcome = exchange();
    auto keepUnanswered = [&] {
        std::lock_guard idLock(session.mutex);
        session.unanswered = sent;
    };
    if (!outcome.ok && outcome.refused && !resending) {
        // Closed without an id: the pseudo is another player's, or the server stored this upload and went
        // down before its reply. The same upload again tells which: it gets the id, or it is refused.
        keepUnanswered();
        log.info("no id came back: the same upload goes again");
        outcome = exchange();
    } else if (!outcome.ok && outcome.sent && sent.Id < 0) {
        keepUnanswered(); // a time-out or a reset once it was sent: the next upload sends it again
    }
    if (sent.Id < 0 && (outcome.ok || outcome.refused)) {
        std::lock_guard idLock(session.mutex);
        if (session.unanswered && session.unanswered->Name == sent.Name)
            session.unanswered.reset(); // answered at last, one way or the other
    }
    if (outcome.ok && resending) {
        // The id came back for the values sent first: the newer best and average follow under it.
        protocol::UploadRequest now;
        {
            std::lock_guard lock(state->mutex);
            now = {sent.Name, state->HighScore, state->MoyenneScore, outcome.id};
        }
        if (now.HighScore != sent.HighScore || now.MoyenneScore != sent.MoyenneScore) {
            auto next = protocol::uploadScore(
                *state->network, address, port, [&] { return now; }, state->settings, log);
            if (!next.ok)
                log.info(LogLine() << "the newer best goes up with the next upload: " << next.error);
            else
                sent.HighScore = now.HighScore;
        }
    }
    if (outcome.ok) {
        std::lock_guard proofLock(session.proofMutex);
        session.uploadedBest = sent.HighScore; // a proof of this best may go now
    }
    const int32_t sentId = sent.Id;
    const std::string& sentName = sent.Name;
    std::lock_guard lock(state->mutex);
    state->unreachable.store(!outcome.ok && !outcome.refused, std::memory_order_release);
    if (outcome.ok) {
        if (state->attached) {
            state->Id = outcome.id;
            state->pendingIdIsNew = sentId < 0;
            state->Updateid.store(true, std::memory_order_release);
        } else if (sentId < 0) {
            // A new id that its client will never store: kept for the next client.
            session.keepUnclaimed(state->Name, outcome.id);
        }
        return;
    }
    log.warning("La connection n'a pas pu être établie");
    log.info(LogLine() << "the upload failed: " << outcome.error);
    state->isConnected.store(false, std::memory_order_release);
    // Uploading "null" for this pseudo would fail at every game over from now on: the frame step
    // forgets it and asks for another. Only while the pseudo is still the one sent.
    if (outcome.refused && state->attached && !sentName.empty() && state->Name == sentName) {
        log.warning(LogLine() << "the server refused the pseudo " << sentName << ": choose another");
        state->refusedName = sentName;
        state->pseudoRefused.store(true, std::memory_order_release);
    }
}

void watchWorker(const std::shared_ptr<ClientState>& state, NetAddress address, uint16_t port,
                 std::string pseudo) {
    Log& log = state->log;
    protocol::ClientSettings settings = state->settings;
    settings.exchangeTimeout = std::chrono::seconds(30); // up to a megabyte
    protocol::WatchOutcome outcome =
        protocol::downloadProof(*state->network, address, port, pseudo, settings);
    if (outcome.ok)
        log.info(LogLine() << "the run of " << pseudo << " is downloaded ("
                           << static_cast<int64_t>(outcome.proof.size()) << " bytes)");
    else if (outcome.none)
        log.info(LogLine() << "the server has no verified run of " << pseudo);
    else
        log.info(LogLine() << "the run of " << pseudo << " could not be downloaded: " << outcome.error);
    std::lock_guard lock(state->mutex);
    state->watch = std::move(outcome);
    state->watchPseudo = std::move(pseudo);
    state->watched.store(true, std::memory_order_release);
}

void proofWorker(const std::shared_ptr<Session>& session, Network* network, NetAddress address, uint16_t port,
                 protocol::ClientSettings settings, int32_t id, uint64_t serial, const std::string& proof,
                 int32_t score) {
    Log& log = session->proofLog;
    // The server answers once the proof is replayed and its result stored: it may take a while.
    settings.receiveTimeout = std::chrono::seconds(30);
    settings.exchangeTimeout = std::chrono::seconds(40);
    protocol::ProofOutcome outcome = protocol::sendProof(*network, address, port, id, proof, settings);
    bool done = true; // answered (or never will be): the proof goes
    switch (outcome.reply) {
    case protocol::ProofReply::Verified:
        log.info(LogLine() << "the proof of the best of " << score << " is verified: the table marks it");
        break;
    case protocol::ProofReply::Stored:
        log.info(LogLine() << "the proof of the best of " << score
                           << " replayed on the server, but the table holds another best: no mark");
        break;
    case protocol::ProofReply::Refused:
        log.warning(LogLine() << "the server refused the proof of the best of " << score << ": "
                              << outcome.reason);
        break;
    case protocol::ProofReply::Busy:
        log.info(LogLine() << "the server is busy: the proof of the best of " << score
                           << " goes again later");
        done = false;
        break;
    case protocol::ProofReply::Unanswered:
        if (outcome.closedSilently) {
            log.info(LogLine() << "the server takes no proofs (an older server): the best of " << score
                               << " stays unproven");
        } else {
            log.info(LogLine() << "the proof of the best of " << score
                               << " was not sent: " << outcome.reason);
            done = false;
        }
        break;
    }
    std::lock_guard lock(session->proofMutex);
    session->proofInFlight = false;
    if (session->proof != proof)
        return; // a newer best's proof came meanwhile
    if (!done && ++session->proofAttempts < kProofAttempts) {
        session->proofWaitPast = serial; // again from a later scene
        return;
    }
    if (!done)
        log.info(LogLine() << "the proof of the best of " << score << " is given up after " << kProofAttempts
                           << " attempts");
    session->proof.clear();
    session->proofScore = -1;
}

} // namespace

void offerProof(Workers& workers, std::string proof, int32_t score) {
    std::shared_ptr<Session> session = workers.shared<Session>();
    std::lock_guard lock(session->proofMutex);
    session->proof = std::move(proof);
    session->proofScore = score;
    session->proofAttempts = 0;
}

} // namespace leaderboard

// ---- ConnexionServer ---------------------------------------------------------------------------------

ConnexionServer::ConnexionServer() : state_(std::make_shared<leaderboard::ClientState>()) {}

ConnexionServer::ConnexionServer(const ConnexionServer& o)
    : ComponentOf(o), friendsList(o.friendsList), port(o.port), MonClassement(o.MonClassement), Id(o.Id),
      isBuiled(o.isBuiled), Pseudo(o.Pseudo), Classement(o.Classement), Basique(o.Basique),
      newPseudo(o.newPseudo), MustHave(o.MustHave), ButtonScoreBoard(o.ButtonScoreBoard),
      PanelLowerVersion(o.PanelLowerVersion), limits(o.limits), ScorePlayer(o.ScorePlayer),
      attachPoint(o.attachPoint), first(o.first), scroll(o.scroll), Content(o.Content),
      imageHighScore(o.imageHighScore), imageAverageScore(o.imageAverageScore), imagePoint(o.imagePoint),
      up(o.up), down(o.down), upAndDown(o.upAndDown), motClé(o.motClé), colorTop100(o.colorTop100),
      PseudoLecture(o.PseudoLecture), referenceLecture(o.referenceLecture), lectureBox(o.lectureBox),
      watchStatus(o.watchStatus), contentTop(o.contentTop), contentEnd(o.contentEnd),
      lectureSpeed(o.lectureSpeed), lectureHeight(o.lectureHeight),
      state_(std::make_shared<leaderboard::ClientState>()) {}

ConnexionServer::~ConnexionServer() {
    // From here on the workers' results are dropped, except an id not yet stored.
    std::lock_guard lock(state_->mutex);
    state_->attached = false;
    if (state_->Updateid.exchange(false) && state_->pendingIdIsNew && state_->Id >= 0 && state_->session)
        state_->session->keepUnclaimed(state_->Name, state_->Id);
}

void ConnexionServer::references(References& r) {
    r(TESSARO_REF(MonClassement));
    r(TESSARO_REF(Pseudo));
    r(TESSARO_REF(Classement));
    r(TESSARO_REF(Basique));
    r(TESSARO_REF(newPseudo));
    r(TESSARO_REF(MustHave));
    r(TESSARO_REF(ButtonScoreBoard));
    r(TESSARO_REF(PanelLowerVersion));
    r(TESSARO_REF(ScorePlayer));
    r(TESSARO_REF(attachPoint));
    r(TESSARO_REF(first));
    r(TESSARO_REF(scroll));
    r(TESSARO_REF(Content));
    r(TESSARO_REF(imageHighScore));
    r(TESSARO_REF(imageAverageScore));
    r(TESSARO_REF(imagePoint));
    r(TESSARO_REF(motClé));
    r(TESSARO_REF(colorTop100));
    r(TESSARO_REF(PseudoLecture), Need::Optional);    // no new-high-score list
    r(TESSARO_REF(referenceLecture), Need::Optional); // no new-high-score list
    r(TESSARO_REF(lectureBox), Need::Optional);       // the list is all there is of it
    r(TESSARO_REF(watchStatus), Need::Optional);      // a WATCH says nothing on the screen
}

std::string ConnexionServer::storePage() const {
    return storePageOf(runtime().settings());
}

std::string ConnexionServer::storePageOf(const AppSettings& settings) {
    return settings.storeAddress + "/store/apps/details?id=com.Morvane.Tessaro&hl=fr&gl=US";
}

void ConnexionServer::awake() {
    Runtime& rt = runtime();
    const AppSettings& settings = rt.settings();
    if (settings.leaderboardPort >= 1 && settings.leaderboardPort <= 65535)
        port = settings.leaderboardPort;

    addresses.clear();
    journal_ = rt.journal();
    if (replaying()) {
        // A replay is online or not as its run was; what the workers brought comes from the journal.
        std::optional<std::string> load = journal_->take(leaderboard::kLoadChannel);
        if (load && *load == "online")
            addresses.push_back(*NetAddress::parse("127.0.0.1"));
        return;
    }
    struct NoteAtEnd { // however the load ends
        ConnexionServer& client;
        ~NoteAtEnd() { client.noteLoad(); }
    } noteAtEnd{*this};
    Network* network = rt.network();
    Workers* workers = rt.workers();
    if (!network || !workers) {
        rt.log().console(!network ? "no network: the leaderboard stays offline"
                                  : "no worker threads: the leaderboard stays offline");
        return;
    }
    state_->network = network;
    state_->workers = workers;
    state_->session = workers->shared<leaderboard::Session>();
    state_->serial = ++state_->session->clients;
    state_->log.addSink(&state_->lines, rt.log().lowestLevel()); // queue no line the log leaves out
    std::string error;
    if (!leaderboard::resolveServer(*network, *state_->session, settings.leaderboardHost, addresses, error)) {
        rt.log().console(error);
        return;
    }

    Preferences& prefs = rt.prefs();
    for (int64_t n = 0;; ++n) {
        auto key = keys::friendName(n);
        if (!prefs.hasKey(key))
            break;
        friendsList.push_back(prefs.getStringCopy(key));
        rt.log().warning(leaderboard::plain(friendsList.back()));
    }
}

void ConnexionServer::start() {
    Runtime& rt = runtime();
    Preferences& prefs = rt.prefs();
    {
        std::lock_guard lock(state_->mutex);
        state_->AppliVersion = rt.settings().appVersion;
    }
    prefs.setInt(keys::Tuto, 1);
    bestSeen_ = prefs.getInt(keys::HighScore);
    if (addresses.empty())
        return; // offline until the next scene
    ip = addresses.front();
    rt.log().info(LogLine() << ip->text() << "l'adresse ip est cele ci");

    Games = savedGameCount(prefs);
    Name = prefs.getStringCopy(keys::Name);
    // A missing "id" means no id yet.
    Id = prefs.getInt(keys::id, -1);
    const std::string& platform = rt.settings().devicePlatform;
    state_->settings = limits;
    state_->settings.clock = nullptr;
    state_->settings.isBuiled = isBuiled;
    state_->settings.platform = platform == "android" ? protocol::RunningPlatform::Android
                                : platform == "ios"   ? protocol::RunningPlatform::IPhone
                                                      : protocol::RunningPlatform::Other;
    state_->Games.store(Games);
    {
        std::lock_guard lock(state_->mutex);
        state_->MoyenneScore = prefs.getFloat(keys::Moyenne);
        state_->HighScore = prefs.getInt(keys::HighScore);
        state_->Name = Name;
        state_->Id = Id;
    }
    rt.log().console(LogLine() << "Le nom du joueur est : " << leaderboard::plain(Name));
    if (Name.empty() && Basique && Basique->activeSelf()) {
        Basique->setActive(false);
        setActive(Pseudo, true);
        // Asked again because the server refused the last one: the prompt says so.
        bool taken = false;
        if (replaying()) {
            taken = journal_->take(leaderboard::kPromptChannel).has_value();
        } else if (state_->session && !state_->session->refusedPseudo.empty()) {
            state_->session->refusedPseudo.clear();
            taken = true;
            if (journal_)
                journal_->note(leaderboard::kPromptChannel, "taken");
        }
        if (taken)
            showPseudoProblem(leaderboard::PseudoProblem::TakenOnServer);
    }
    if (replaying()) {
        std::optional<std::string> claim = journal_->take(leaderboard::kLoadChannel);
        if (claim && *claim == "claim" && Id < 0 && !Name.empty()) {
            Id = state_->Id = leaderboard::kReplayedId;
            prefs.setInt(keys::id, Id);
        }
    } else if (claimUnclaimedId() && journal_) {
        journal_->note(leaderboard::kLoadChannel, "claim");
    }
    getInformation();
}

void ConnexionServer::update() {
    Runtime& rt = runtime();
    Preferences& prefs = rt.prefs();
    // What the workers published is taken once, at the start: the connection first, then the flags
    // (raised before it, after the data they announce), then the log (written before any flag). So the
    // connection shown, the results acted on and their log lines belong to one moment, even while a
    // worker goes on publishing during the frame.
    if (replaying())
        replayObservation(); // what the run's frame took, in the workers' place
    const bool connected = state_->isConnected.load(std::memory_order_acquire);
    const bool lowerVersion = state_->isLowerVersion.exchange(false, std::memory_order_acq_rel);
    const bool tableArrived = state_->isFinished.exchange(false, std::memory_order_acq_rel);
    const bool idArrived = state_->Updateid.exchange(false, std::memory_order_acq_rel);
    const bool pseudoRefused = state_->pseudoRefused.exchange(false, std::memory_order_acq_rel);
    const bool unreachable = state_->unreachable.load(std::memory_order_acquire);
    drainWorkerLog();
    const bool claimed = claimUnclaimedId();
    const std::vector<PlayerScore>* tableTaken = nullptr;
    std::string refusedTaken;

    if (lowerVersion && !lowerVersionShown_) {
        // Every refresh finds the version outdated again: the panel and the store page once per scene.
        lowerVersionShown_ = true;
        setActive(PanelLowerVersion, true);
        openUrl();
    }
    isMoreThan10 = state_->isMoreThan10.load(std::memory_order_acquire);
    if (ButtonScoreBoard && ButtonScoreBoard->activeSelf() != isMoreThan10)
        ButtonScoreBoard->setActive(isMoreThan10);
    {
        std::lock_guard lock(state_->mutex);
        state_->MoyenneScore = prefs.getFloat(keys::Moyenne);
        state_->HighScore = prefs.getInt(keys::HighScore);
    }
    if (rt.input().getKey(names::input::LogTopThree)) {
        for (size_t i = 0; i < week.size() && i < 3; ++i)
            rt.log().debug(
                [&](LogLine& l) { l << leaderboard::plain(week[i].Name) << static_cast<int>(i + 1); });
    }
    keepScrollInBounds();
    if (tableArrived) {
        std::optional<std::vector<PlayerScore>> table;
        {
            std::lock_guard lock(state_->mutex);
            table = std::exchange(state_->received, std::nullopt);
        }
        // Empty when a table published after the flag was taken has already been moved in.
        if (table) {
            std::swap(week, *table);
            ++tableReceived_;
            tableTaken = &week;
            FindMyClassement();
            if (state_->session) {
                std::lock_guard spareLock(state_->session->spareMutex);
                state_->session->spareRows = std::move(*table);
            }
        }
    }
    if (idArrived) {
        {
            std::lock_guard lock(state_->mutex);
            Id = state_->Id;
        }
        prefs.setInt(keys::id, Id);
        getInformation();
    }
    if (pseudoRefused) {
        std::string refused;
        {
            std::lock_guard lock(state_->mutex);
            refused = std::exchange(state_->refusedName, {});
        }
        refusedTaken = refused;
        if (!Name.empty() && refused == Name) {
            // As if the player never had a pseudo: the prompt again, with the refusal message (in this
            // scene, and in the next one if this one ends first, as after a game over).
            forgetPseudo();
            setActive(Basique, false);
            setActive(Pseudo, true);
            showPseudoProblem(leaderboard::PseudoProblem::TakenOnServer);
            if (state_->session)
                state_->session->refusedPseudo = refused;
        }
    }
    // While the prompt asks and says nothing else, it tells when the server cannot be reached: whether
    // the pseudo is free is then found only later.
    if (Pseudo && Pseudo->activeInHierarchy() && !leaderboard::refuses(shownProblem_)) {
        if (unreachable != (shownProblem_ == leaderboard::PseudoProblem::Unreachable))
            showPseudoProblem(unreachable ? leaderboard::PseudoProblem::Unreachable
                                          : leaderboard::PseudoProblem::None);
    }
    isConnected = connected;
    {
        std::lock_guard lock(state_->mutex);
        Id = state_->Id;
    }
    if (journal_ && !journal_->replaying())
        noteObservation(lowerVersion, tableTaken, idArrived, pseudoRefused, refusedTaken, claimed,
                        unreachable);
    takeWatch();
    sendProofIfDue();
    followNewHighScore();
}

bool ConnexionServer::replaying() const {
    return journal_ && journal_->replaying();
}

void ConnexionServer::noteLoad() {
    if (journal_ && !journal_->replaying())
        journal_->note(leaderboard::kLoadChannel, addresses.empty() ? "offline" : "online");
}

void ConnexionServer::noteObservation(bool lowerVersion, const std::vector<PlayerScore>* table,
                                      bool idArrived, bool pseudoRefused, const std::string& refusedName,
                                      bool claimed, bool unreachable) {
    const bool moreThan10 = isMoreThan10;
    if (!lowerVersion && !table && !idArrived && !pseudoRefused && !claimed &&
        isConnected == notedConnected_ && moreThan10 == notedMoreThan10_ && unreachable == notedUnreachable_)
        return; // nothing happened: nothing to say
    leaderboard::Observation o;
    o.connected = notedConnected_ = isConnected;
    o.moreThan10 = notedMoreThan10_ = moreThan10;
    o.unreachable = notedUnreachable_ = unreachable;
    o.lowerVersion = lowerVersion;
    o.table = table != nullptr;
    if (table)
        o.rows = *table;
    o.id = idArrived;
    o.claimed = claimed;
    o.refused = pseudoRefused;
    o.refusedName = refusedName;
    journal_->note(leaderboard::kObservationChannel, leaderboard::formatObservation(o));
}

void ConnexionServer::replayObservation() {
    std::optional<std::string> note = journal_->take(leaderboard::kObservationChannel);
    if (!note)
        return;
    std::optional<leaderboard::Observation> o = leaderboard::parseObservation(*note);
    if (!o) {
        runtime().log().warning("a replay's leaderboard note cannot be read: left out");
        return;
    }
    std::lock_guard lock(state_->mutex);
    state_->isConnected.store(o->connected);
    state_->isMoreThan10.store(o->moreThan10);
    state_->unreachable.store(o->unreachable);
    if (o->lowerVersion)
        state_->isLowerVersion.store(true);
    if (o->table) {
        state_->received = std::move(o->rows);
        state_->isFinished.store(true);
    }
    if (o->id) {
        if (state_->Id < 0)
            state_->Id = leaderboard::kReplayedId;
        state_->Updateid.store(true);
    }
    if (o->claimed && state_->Id < 0 && !Name.empty()) {
        state_->Id = leaderboard::kReplayedId;
        Id = state_->Id;
        runtime().prefs().setInt(keys::id, Id);
    }
    if (o->refused) {
        state_->refusedName = std::move(o->refusedName);
        state_->pseudoRefused.store(true);
    }
}

void ConnexionServer::forgetPseudo() {
    Name.clear();
    {
        std::lock_guard lock(state_->mutex);
        state_->Name.clear();
    }
    runtime().prefs().deleteKey(keys::Name);
}

void ConnexionServer::refreshView() {
    if (replaying()) {
        if (std::optional<std::string> seen = journal_->take(leaderboard::kViewChannel))
            state_->isConnected.store(*seen == "c1");
    }
    isConnected = state_->isConnected.load(std::memory_order_acquire);
    if (journal_ && !journal_->replaying())
        journal_->note(leaderboard::kViewChannel, isConnected ? "c1" : "c0");
    std::lock_guard lock(state_->mutex);
    Id = state_->Id;
}

void ConnexionServer::drainWorkerLog() {
    Log& log = runtime().log();
    for (auto& [level, line] : state_->lines.take())
        log.write(level, line);
    if (state_->session)
        for (auto& [level, line] : state_->session->proofLines.take())
            log.write(level, line);
}

void ConnexionServer::Watch(const std::string& pseudo) {
    const std::string shown = leaderboard::plain(pseudo);
    if (watchStatus)
        watchStatus->text = "Downloading " + shown + "'s run...";
    if (replaying())
        return; // what became of it comes from the journal
    if (!ip || !state_->workers) {
        if (watchStatus)
            watchStatus->text = shown + "'s run cannot be downloaded now";
        return;
    }
    runtime().log().info(LogLine() << "WATCH " << shown << ": the run is asked for");
    state_->workers->submit(leaderboard::kWatchLane,
                            [state = state_, address = *ip, p = static_cast<uint16_t>(port), pseudo] {
                                leaderboard::watchWorker(state, address, p, pseudo);
                            });
}

void ConnexionServer::takeWatch() {
    // What became of a WATCH: a label's text, noted (never the proof); the run goes to the viewer.
    std::string what, pseudo, proof;
    if (replaying()) {
        std::optional<std::string> note = journal_->take(leaderboard::kWatchChannel);
        if (!note)
            return;
        size_t space = note->find(' ');
        what = note->substr(0, space);
        pseudo = space == std::string::npos ? std::string() : note->substr(space + 1);
    } else {
        if (!state_->watched.exchange(false, std::memory_order_acq_rel))
            return;
        std::optional<protocol::WatchOutcome> outcome;
        {
            std::lock_guard lock(state_->mutex);
            outcome = std::exchange(state_->watch, std::nullopt);
            pseudo = state_->watchPseudo;
        }
        if (!outcome)
            return;
        what = outcome->ok ? "ok" : outcome->none ? "none" : "failed";
        proof = std::move(outcome->proof);
        if (journal_)
            journal_->note(leaderboard::kWatchChannel, what + " " + pseudo);
    }
    const std::string shown = leaderboard::plain(pseudo);
    if (watchStatus)
        watchStatus->text = what == "ok"     ? std::string()
                            : what == "none" ? shown + "'s run cannot be watched"
                                             : shown + "'s run cannot be downloaded now";
    if (what == "ok" && !replaying()) {
        if (RunViewer* viewer = runtime().viewer())
            viewer->watch(std::move(proof), pseudo);
        else
            runtime().log().info("no window to watch the run in");
    }
}

void ConnexionServer::sendProofIfDue() {
    if (replaying() || !ip || !state_->workers || !state_->session || !state_->network)
        return;
    int32_t id = -1;
    {
        std::lock_guard lock(state_->mutex);
        id = state_->Id;
    }
    if (id < 0)
        return; // the proof goes with the player's id, once an upload brought it
    std::shared_ptr<leaderboard::Session> session = state_->session;
    std::string proof;
    int32_t score = -1;
    {
        std::lock_guard lock(session->proofMutex);
        // Only once the server holds the best it proves; after a failed attempt, from a later scene.
        if (session->proof.empty() || session->proofInFlight || session->proofWaitPast >= state_->serial ||
            session->uploadedBest != session->proofScore)
            return;
        proof = session->proof;
        score = session->proofScore;
        session->proofInFlight = true;
    }
    runtime().log().info(LogLine() << "the proof of the best of " << score << " goes to the server");
    auto submitted = state_->workers->submit(
        leaderboard::kProofLane,
        [session, network = state_->network, address = *ip, p = static_cast<uint16_t>(port),
         settings = state_->settings, id, serial = state_->serial, proof, score] {
            leaderboard::proofWorker(session, network, address, p, settings, id, serial, proof, score);
        });
    if (submitted == Workers::Submitted::Refused) {
        std::lock_guard lock(session->proofMutex);
        session->proofInFlight = false;
    }
}

bool ConnexionServer::claimUnclaimedId() {
    leaderboard::Session* session = state_->session.get();
    if (!session || !session->hasUnclaimed.load() || Name.empty())
        return false;
    int32_t id = -1;
    {
        std::lock_guard lock(state_->mutex);
        if (state_->Id >= 0)
            return false;
        std::lock_guard idLock(session->mutex);
        if (!session->hasUnclaimed.load() || session->unclaimedName != Name)
            return false;
        id = session->unclaimedId;
        session->hasUnclaimed.store(false);
        state_->Id = id;
    }
    Id = id;
    runtime().prefs().setInt(keys::id, id);
    return true;
}

void ConnexionServer::getInformation() {
    if (replaying())
        return; // its table, if the run had one, comes from the journal
    auto submitted = Workers::Submitted::Refused;
    if (ip && state_->workers)
        submitted = state_->workers->submit(leaderboard::kFetchLane,
                                            [state = state_, address = *ip, p = static_cast<uint16_t>(port)] {
                                                leaderboard::fetchWorker(state, address, p);
                                            });
    if (submitted == Workers::Submitted::Waiting)
        runtime().log().info("a table fetch is still under way: this one follows it");
    else if (submitted == Workers::Submitted::Refused)
        runtime().log().info("Connexion echoué !");
}

void ConnexionServer::ConnectAndSendHighScore() {
    Log& log = runtime().log();
    if (ip && replaying())
        return; // the upload's outcome, if the run saw one, comes from the journal
    if (!ip || !state_->workers) {
        // Offline since the load: the upload fails at once, as it would for want of an address.
        log.warning("La connection n'a pas pu être établie");
        state_->isConnected.store(false);
        refreshView();
        return;
    }
    if (Name.empty())
        return;
    bool withoutId;
    {
        // The saved best and average as they are now: the frame step refreshes them too, but a best saved
        // since the last frame would otherwise race the worker's late read.
        Preferences& prefs = runtime().prefs();
        std::lock_guard lock(state_->mutex);
        state_->MoyenneScore = prefs.getFloat(keys::Moyenne);
        state_->HighScore = prefs.getInt(keys::HighScore);
        withoutId = state_->Id < 0;
    }
    std::shared_ptr<leaderboard::WithoutIdTicket> ticket;
    if (withoutId) {
        // Two uploads without an id would ask the server for two ids for one pseudo.
        ticket = leaderboard::WithoutIdTicket::take(state_->session);
        if (!ticket) {
            log.info("an upload without an id is already under way: this one waits for its id");
            return;
        }
    }
    auto submitted = state_->workers->submit(leaderboard::kUploadLane,
                                             [state = state_, address = *ip, p = static_cast<uint16_t>(port),
                                              ticket] { leaderboard::uploadWorker(state, address, p); });
    if (submitted == Workers::Submitted::Waiting)
        log.info("an upload is still under way: this one follows it");
    else if (submitted == Workers::Submitted::Refused)
        log.info("La connection n'as pas pu être établie");
}

void ConnexionServer::TryConnect() {
    refreshView();
    if (!isConnected) {
        ConnectAndSendHighScore();
        return;
    }
    Preferences& prefs = runtime().prefs();
    if (prefs.getInt(keys::scoardboarduse) == 0)
        prefs.setInt(keys::scoardboarduse, 1);
    setActive(Basique, false);
    setActive(Classement, true);
    openTable();
}

void ConnexionServer::CreatePseudo() {
    if (!newPseudo)
        return;
    const std::string t = newPseudo->text();
    // The prompt says which rule the pseudo breaks (leaderboard/pseudo_rules.hpp). Only the table
    // received so far tells a taken pseudo: before it comes, or while the server cannot be reached, the
    // server's refusal of the first upload tells it, and brings the prompt back.
    leaderboard::PseudoProblem problem = leaderboard::pseudoProblem(t, week);
    if (leaderboard::refuses(problem)) {
        showPseudoProblem(problem);
        return;
    }
    showPseudoProblem(leaderboard::PseudoProblem::None);
    if (state_->session)
        state_->session->refusedPseudo.clear();
    Name = t;
    {
        std::lock_guard lock(state_->mutex);
        state_->Name = t;
    }
    runtime().prefs().setString(keys::Name, t);
    setActive(Basique, true);
    setActive(Pseudo, false);
}

void ConnexionServer::showPseudoProblem(leaderboard::PseudoProblem problem) {
    shownProblem_ = problem;
    if (!MustHave)
        return;
    const bool shown = problem != leaderboard::PseudoProblem::None;
    if (auto* line = MustHave->getComponent<Text>(); line && shown)
        line->text = leaderboard::pseudoMessage(problem);
    if (MustHave->activeSelf() != shown)
        MustHave->setActive(shown);
}

void ConnexionServer::openUrl() {
    runtime().urls().open(storePage());
}

void ConnexionServer::resetId() {
    // Both the stored and the in-memory id: keeping the old one in memory would write it back. The
    // pseudo goes too: the server keeps it for the old id, so an upload without an id under that pseudo
    // would be refused. The prompt asks for a new one at the next start.
    runtime().prefs().setInt(keys::id, -1);
    {
        std::lock_guard lock(state_->mutex);
        state_->Id = -1;
        Id = -1;
    }
    forgetPseudo();
}

void ConnexionServer::FindMyClassement() {
    Preferences& prefs = runtime().prefs();
    int g = savedGameCount(prefs);
    bool written = false;
    if (g <= 9) {
        rank_ = std::to_string(10 - g) + " more games";
        written = true;
    } else {
        // Every row is visited: with the name twice, the last position stays.
        std::string_view me = prefs.getString(keys::Name);
        for (size_t i = 0; i < week.size(); ++i) {
            if (week[i].Name != me)
                continue;
            prefs.setInt(keys::Classement, static_cast<int32_t>(i + 1));
            rank_ = "#" + std::to_string(i + 1);
            written = true;
        }
    }
    // Not in the table: the label keeps its text.
    if (written && MonClassement)
        MonClassement->text = rank_;
}

} // namespace tessaro
