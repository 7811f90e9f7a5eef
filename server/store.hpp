#pragma once
// The score server's store: one row per player id with the pseudo, the best score, the average and the
// platform. Two back ends keep the same rules: SQLite (one file, nothing to set up) and PostgreSQL
// (several server instances on one database). Uploads are committed in batches: the uploads of a batch
// are applied in order in one transaction, and commit() returns only once that transaction is durably
// on disk. An upload that breaks a rule is refused alone; the others of its batch go on.
//
// A store is used by one thread at a time. Every statement takes bound parameters.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "server/request.hpp"

namespace tessaro::server {

enum class StoreResult {
    Stored,
    UnknownId,      // the upload's id names no row
    PseudoMismatch, // the id's row belongs to another pseudo
    PseudoTaken,    // a first upload ("null") with a pseudo another row already has
    Failed,         // the store failed; this upload changed nothing
};

const char* describe(StoreResult result);

struct StoreOutcome {
    StoreResult result = StoreResult::Failed;
    int32_t id = 0;      // the row's id when stored
    std::string error;   // why, when not stored
    bool resent = false; // a first upload sent again: its row was already there, the id is that row's
};

// A proof that a verifier replayed to its score, for the row it names.
struct ProvenRun {
    int32_t id = 0;
    std::string pseudo;     // the proof's pseudo, composed (NFC) as rows are
    std::string sentPseudo; // its bytes as the proof has them, when they are not already composed
    int32_t score = 0;
    int64_t frames = 0;
    std::string version;
    std::shared_ptr<const std::string> proof;
};

enum class ProofResult {
    Marked,         // its score is the row's best: the row is verified
    Unmarked,       // it replayed, but its score is not the row's best: no mark
    UnknownId,      // the id names no row
    PseudoMismatch, // the id's row belongs to another pseudo: a proof copied onto another player
    Failed,         // the store failed; nothing changed
};

struct ProofOutcome {
    ProofResult result = ProofResult::Failed;
    bool kept = false; // the proof is now the row's (Marked, or Unmarked when it beats the one kept)
    TableRow row;      // the row as it stands after, its proven score included (Marked, Unmarked)
    std::string error; // why, when Failed
};

const char* describe(ProofResult result);

enum class ProofLookup { Found, None, Failed };

class ScoreStore {
  public:
    // Draws a candidate id for a new player, 1 to 2^31 - 1. Ids are random, not sequential, so that
    // they cannot be guessed from one's own.
    using IdSource = std::function<int32_t()>;

    // "postgresql://..." (or "postgres://...") opens PostgreSQL; anything else names a SQLite file,
    // created if needed (":memory:" works for tests). The schema is created or upgraded in place.
    static std::unique_ptr<ScoreStore> open(const std::string& where, IdSource ids, std::string* error);

    virtual ~ScoreStore() = default;
    ScoreStore(const ScoreStore&) = delete;
    ScoreStore& operator=(const ScoreStore&) = delete;

    // The rule for each upload:
    // - id "null": a new row with a fresh id, unless a row already has the pseudo's key (pseudos are
    //   unique by their pseudoKey: letter case, compatibility forms and look-alikes folded). Such an
    //   upload is the same first upload sent again when that row was made by one exactly like it (the
    //   same pseudo, best, average and platform, from the same address) within the resend window and
    //   nobody has uploaded with its id since: it gets that row's id, as its first reply was lost;
    //   any other is refused.
    // - an id: only the row with that id AND the same pseudo (composed, or byte for byte as sent) is
    //   updated: the best score becomes the higher of the stored and the uploaded one, the average and
    //   platform are replaced.
    // outcomes gets one entry per upload. When the transaction itself fails, every outcome is Failed
    // and nothing changed.
    virtual void commit(std::span<const Upload> uploads, std::vector<StoreOutcome>& outcomes) = 0;

    // The top rows by best score (ties by pseudo, byte order), at most limit, each with the score of its
    // proof when it has one.
    virtual bool top(int limit, std::vector<TableRow>& rows, std::string* error = nullptr) = 0;
    // The same, of the verified rows alone.
    virtual bool topVerified(int limit, std::vector<TableRow>& rows, std::string* error = nullptr) = 0;

    // A row keeps one proof, the one that says most: a proof of its best (which marks it) replaces any
    // other; failing that, the higher score. The row must be the id's, and its pseudo the proof's
    // (composed, or byte for byte as sent): a proof replayed onto another player's row changes nothing.
    // Committed durably before it returns.
    virtual ProofOutcome storeProof(const ProvenRun& run) = 0;
    // The proof that marks the row of this pseudo (byte for byte as the table shows it).
    virtual ProofLookup markedProof(const std::string& pseudo, std::string& proof, std::string* error) = 0;

    virtual int64_t rowCount() = 0;

    // "SQLite" or "PostgreSQL".
    virtual const char* kind() const = 0;

    // Another connection to the same database, for a writer of its own whose commits overlap this
    // one's; null with an empty error when the back end is best written by one connection (SQLite,
    // where one writer at a time holds the file), null with the reason when it cannot be opened.
    virtual std::unique_ptr<ScoreStore> another(std::string* error) {
        if (error)
            error->clear();
        return nullptr;
    }

    // What opening did to the schema ("created the schema at version 1", "upgraded the schema from
    // version 0 to 1"); empty when it was current.
    const std::string& schemaNote() const { return schemaNote_; }

    // Whether a proof replaces the one a row keeps (proven: its score, when it has one).
    static bool proofReplaces(int32_t score, int32_t best, std::optional<int32_t> proven);

    // One upload as a batch of its own.
    StoreResult upload(const Upload& upload, int32_t* id, std::string* error = nullptr);

    // How long after its row was made a first upload may be sent again for its id (0: never). Set it
    // before the store is used by another thread.
    // A store that wraps another passes it on.
    virtual void setResendWindow(std::chrono::seconds window) { resendWindow_ = window; }
    std::chrono::seconds resendWindow() const { return resendWindow_; }
    static constexpr std::chrono::seconds defaultResendWindow{300};

  protected:
    explicit ScoreStore(IdSource ids);
    // A fresh candidate id, never 0 or below.
    int32_t drawId();
    const IdSource& idSource() const { return ids_; }

    std::string schemaNote_;
    std::chrono::seconds resendWindow_ = defaultResendWindow;

  private:
    IdSource ids_;
};

// True when the text names a PostgreSQL database rather than a SQLite file.
bool isPostgresUri(const std::string& where);

// The store's location as it may be logged: a password in a PostgreSQL URI is replaced by "***".
std::string redactedLocation(const std::string& where);

// The default id source: every id drawn from the kernel's secure random generator (getrandom).
ScoreStore::IdSource randomIds();

} // namespace tessaro::server
