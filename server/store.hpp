#pragma once
// The score server's store: one SQLite file in WAL mode, one row per player id with the pseudo, the best
// score, the average and the platform. Every statement is prepared with bound parameters; every upload
// is one transaction, so a failure leaves the stored rows as they were.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "server/request.hpp"

struct sqlite3;
struct sqlite3_stmt;

namespace tessaro::server {

enum class StoreResult {
    Stored,
    UnknownId,      // the upload's id names no row
    PseudoMismatch, // the id's row belongs to another pseudo
    PseudoTaken,    // a first upload ("null") with a pseudo another row already has
    Failed,         // SQLite failed; nothing changed
};

const char* describe(StoreResult result);

class ScoreStore {
  public:
    // Draws a candidate id for a new player, 1 to 2^31 - 1. Ids are random, not sequential, so that
    // they cannot be guessed from one's own.
    using IdSource = std::function<int32_t()>;

    // Opens (creating if needed) the file; error explains a failure. ":memory:" works for tests.
    static std::unique_ptr<ScoreStore> open(const std::string& path, IdSource ids, std::string* error);
    ~ScoreStore();
    ScoreStore(const ScoreStore&) = delete;
    ScoreStore& operator=(const ScoreStore&) = delete;

    // The rule for uploads:
    // - id "null": a new row with a fresh id, unless the pseudo already belongs to a row (pseudos are
    //   unique, case-sensitive);
    // - an id: only the row with that id AND the same pseudo is updated: the best score becomes the
    //   higher of the stored and the uploaded one, the average and platform are replaced.
    StoreResult upload(const Upload& upload, int32_t* id, std::string* error = nullptr);

    // The top rows by best score (ties by pseudo), at most limit.
    bool top(int limit, std::vector<TableRow>& rows, std::string* error = nullptr);

    int64_t rowCount();

  private:
    ScoreStore() = default;
    bool prepare(std::string* error);
    std::string lastError() const;

    sqlite3* db_ = nullptr;
    IdSource ids_;
    sqlite3_stmt* begin_ = nullptr;
    sqlite3_stmt* commit_ = nullptr;
    sqlite3_stmt* rollback_ = nullptr;
    sqlite3_stmt* byId_ = nullptr;
    sqlite3_stmt* byPseudo_ = nullptr;
    sqlite3_stmt* insert_ = nullptr;
    sqlite3_stmt* update_ = nullptr;
    sqlite3_stmt* top_ = nullptr;
    sqlite3_stmt* count_ = nullptr;
};

// The default id source: every id drawn from the kernel's secure random generator (getrandom).
ScoreStore::IdSource randomIds();

} // namespace tessaro::server
