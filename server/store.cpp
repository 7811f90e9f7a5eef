#include "server/store.hpp"

#include <cerrno>
#include <random>
#include <sqlite3.h>
#include <sys/random.h>

namespace tessaro::server {

namespace {

// Resets a statement whatever path leaves the scope.
struct Reset {
    sqlite3_stmt* statement;
    ~Reset() {
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
    }
};

bool bindText(sqlite3_stmt* s, int index, const std::string& text) {
    return sqlite3_bind_text(s, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT) ==
           SQLITE_OK;
}

} // namespace

const char* describe(StoreResult result) {
    switch (result) {
    case StoreResult::Stored:
        return "stored";
    case StoreResult::UnknownId:
        return "unknown id";
    case StoreResult::PseudoMismatch:
        return "the id belongs to another pseudo";
    case StoreResult::PseudoTaken:
        return "the pseudo is already taken";
    case StoreResult::Failed:
        return "store failure";
    }
    return "store failure";
}

ScoreStore::IdSource randomIds() {
    // An id is the only key to a row, so each one comes straight from the kernel's secure generator: a
    // seeded engine could be rebuilt from the ids it has handed out and the next ones predicted.
    return [] {
        for (;;) {
            uint32_t bits = 0;
            ssize_t got;
            do {
                got = ::getrandom(&bits, sizeof(bits), 0);
            } while (got < 0 && errno == EINTR);
            if (got != static_cast<ssize_t>(sizeof(bits)))
                bits = std::random_device{}(); // no getrandom (old kernel): the system's random device
            // 31 bits, 0 drawn again: uniform over 1 to 2^31 - 1.
            auto id = static_cast<int32_t>(bits & 0x7FFFFFFFu);
            if (id != 0)
                return id;
        }
    };
}

std::unique_ptr<ScoreStore> ScoreStore::open(const std::string& path, IdSource ids, std::string* error) {
    std::unique_ptr<ScoreStore> store(new ScoreStore());
    store->ids_ = ids ? std::move(ids) : randomIds();
    int rc = sqlite3_open_v2(path.c_str(), &store->db_,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        if (error)
            *error = store->db_ ? sqlite3_errmsg(store->db_) : sqlite3_errstr(rc);
        return nullptr;
    }
    sqlite3_busy_timeout(store->db_, 2000);
    const char* schema = "PRAGMA journal_mode=WAL;"
                         "PRAGMA synchronous=NORMAL;"
                         "CREATE TABLE IF NOT EXISTS players ("
                         " id INTEGER PRIMARY KEY,"
                         " pseudo TEXT NOT NULL UNIQUE,"
                         " best INTEGER NOT NULL CHECK (best >= 0),"
                         " average REAL NOT NULL,"
                         " platform TEXT NOT NULL);"
                         "CREATE INDEX IF NOT EXISTS players_by_best ON players(best DESC, pseudo);";
    char* message = nullptr;
    if (sqlite3_exec(store->db_, schema, nullptr, nullptr, &message) != SQLITE_OK) {
        if (error)
            *error = message ? message : "cannot create the schema";
        sqlite3_free(message);
        return nullptr;
    }
    if (!store->prepare(error))
        return nullptr;
    return store;
}

ScoreStore::~ScoreStore() {
    for (sqlite3_stmt* s : {begin_, commit_, rollback_, byId_, byPseudo_, insert_, update_, top_, count_})
        sqlite3_finalize(s);
    sqlite3_close(db_);
}

bool ScoreStore::prepare(std::string* error) {
    struct Entry {
        sqlite3_stmt** statement;
        const char* sql;
    };
    const Entry entries[] = {
        {&begin_, "BEGIN IMMEDIATE"},
        {&commit_, "COMMIT"},
        {&rollback_, "ROLLBACK"},
        {&byId_, "SELECT pseudo FROM players WHERE id = ?1"},
        {&byPseudo_, "SELECT id FROM players WHERE pseudo = ?1"},
        {&insert_, "INSERT INTO players (id, pseudo, best, average, platform) VALUES (?1, ?2, ?3, ?4, ?5)"},
        {&update_, "UPDATE players SET best = MAX(best, ?2), average = ?3, platform = ?4 WHERE id = ?1"},
        {&top_, "SELECT pseudo, best, average, platform FROM players ORDER BY best DESC, pseudo LIMIT ?1"},
        {&count_, "SELECT COUNT(*) FROM players"},
    };
    for (const Entry& e : entries) {
        if (sqlite3_prepare_v2(db_, e.sql, -1, e.statement, nullptr) != SQLITE_OK) {
            if (error)
                *error = lastError();
            return false;
        }
    }
    return true;
}

std::string ScoreStore::lastError() const {
    return sqlite3_errmsg(db_);
}

StoreResult ScoreStore::upload(const Upload& upload, int32_t* id, std::string* error) {
    auto fail = [&](StoreResult result) {
        if (error)
            *error = result == StoreResult::Failed ? lastError() : describe(result);
        for (sqlite3_stmt* s : {byId_, byPseudo_, insert_, update_})
            sqlite3_reset(s);
        sqlite3_step(rollback_);
        sqlite3_reset(rollback_);
        return result;
    };
    {
        Reset r{begin_};
        if (sqlite3_step(begin_) != SQLITE_DONE) {
            if (error)
                *error = lastError();
            return StoreResult::Failed;
        }
    }
    int32_t rowId = 0;
    if (upload.id) {
        Reset r{byId_};
        sqlite3_bind_int(byId_, 1, *upload.id);
        int rc = sqlite3_step(byId_);
        if (rc == SQLITE_DONE)
            return fail(StoreResult::UnknownId);
        if (rc != SQLITE_ROW)
            return fail(StoreResult::Failed);
        auto* stored = reinterpret_cast<const char*>(sqlite3_column_text(byId_, 0));
        int length = sqlite3_column_bytes(byId_, 0);
        if (!stored || std::string_view(stored, static_cast<size_t>(length)) != upload.pseudo)
            return fail(StoreResult::PseudoMismatch);
        rowId = *upload.id;
        Reset u{update_};
        sqlite3_bind_int(update_, 1, rowId);
        sqlite3_bind_int(update_, 2, upload.best);
        sqlite3_bind_double(update_, 3, upload.average);
        if (!bindText(update_, 4, upload.platform) || sqlite3_step(update_) != SQLITE_DONE)
            return fail(StoreResult::Failed);
    } else {
        {
            Reset r{byPseudo_};
            if (!bindText(byPseudo_, 1, upload.pseudo))
                return fail(StoreResult::Failed);
            int rc = sqlite3_step(byPseudo_);
            if (rc == SQLITE_ROW)
                return fail(StoreResult::PseudoTaken);
            if (rc != SQLITE_DONE)
                return fail(StoreResult::Failed);
        }
        bool inserted = false;
        for (int attempt = 0; attempt < 16 && !inserted; ++attempt) {
            rowId = ids_();
            if (rowId <= 0)
                continue;
            Reset r{byId_};
            sqlite3_bind_int(byId_, 1, rowId);
            int rc = sqlite3_step(byId_);
            if (rc == SQLITE_ROW)
                continue; // taken: draw again
            if (rc != SQLITE_DONE)
                return fail(StoreResult::Failed);
            Reset i{insert_};
            sqlite3_bind_int(insert_, 1, rowId);
            sqlite3_bind_int(insert_, 3, upload.best);
            sqlite3_bind_double(insert_, 4, upload.average);
            if (!bindText(insert_, 2, upload.pseudo) || !bindText(insert_, 5, upload.platform) ||
                sqlite3_step(insert_) != SQLITE_DONE)
                return fail(StoreResult::Failed);
            inserted = true;
        }
        if (!inserted) {
            if (error)
                *error = "no free id found";
            sqlite3_step(rollback_);
            sqlite3_reset(rollback_);
            return StoreResult::Failed;
        }
    }
    {
        Reset r{commit_};
        if (sqlite3_step(commit_) != SQLITE_DONE)
            return fail(StoreResult::Failed);
    }
    if (id)
        *id = rowId;
    return StoreResult::Stored;
}

bool ScoreStore::top(int limit, std::vector<TableRow>& rows, std::string* error) {
    rows.clear();
    Reset r{top_};
    sqlite3_bind_int(top_, 1, limit);
    int rc;
    while ((rc = sqlite3_step(top_)) == SQLITE_ROW) {
        TableRow row;
        auto text = [&](int column) {
            auto* p = reinterpret_cast<const char*>(sqlite3_column_text(top_, column));
            return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(top_, column)))
                     : std::string();
        };
        row.pseudo = text(0);
        row.best = sqlite3_column_int(top_, 1);
        row.average = sqlite3_column_double(top_, 2);
        row.platform = text(3);
        rows.push_back(std::move(row));
    }
    if (rc != SQLITE_DONE) {
        if (error)
            *error = lastError();
        rows.clear();
        return false;
    }
    return true;
}

int64_t ScoreStore::rowCount() {
    Reset r{count_};
    return sqlite3_step(count_) == SQLITE_ROW ? sqlite3_column_int64(count_, 0) : -1;
}

} // namespace tessaro::server
