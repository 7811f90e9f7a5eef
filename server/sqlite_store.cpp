/*
 * Keeps the players' rows and their run proofs in one SQLite file, through one connection and a
 * set of statements prepared once. open() connects, sets the journal mode, upgrades the schema and
 * then prepares the statements, which name columns that the upgrade creates. commit() applies a
 * batch of uploads in one transaction by way of apply(), while storeProof() runs a transaction of
 * its own. Both ask SQLite whether a transaction is still open before they roll back. The calls
 * share the connection and its statements, so they must not overlap.
 */
#include "server/sqlite_store.hpp"

#include <sqlite3.h>

#include "server/pseudo_key.hpp"

namespace tessaro::server {

namespace {

// Resets a statement whatever path leaves the scope.
struct Reset {
    sqlite3_stmt* statement;
    ~Reset() {
        // A statement that has been stepped refuses new bindings until it is reset, and a SELECT
        // stopped at a row would keep its read open.
        sqlite3_reset(statement);
        // A reset keeps the bindings. Clearing them drops the pointer to the proof that storeProof
        // binds without a copy, and leaves no value behind for the next use.
        sqlite3_clear_bindings(statement);
    }
};

// SQLite copies the text here, so the string may go before the statement runs. The length is
// passed, so no terminator is relied on. An empty string is bound as empty text, not as NULL; a
// caller that wants NULL must bind it itself.
bool bindText(sqlite3_stmt* s, int index, const std::string& text) {
    return sqlite3_bind_text(s, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT) ==
           SQLITE_OK;
}

// The unique index comes a step after the keys, once fillPseudoKeys has given them. Step 4 can
// clear the keys under that index because SQLite lets any number of NULLs stand in a unique index,
// and with the old keys gone a new one can't clash with them. The partial index of step 5 has the
// same condition as the topVerified_ query; SQLite uses such an index only when the query implies
// its condition.
constexpr SchemaStep steps[] = {
    {1, "CREATE TABLE IF NOT EXISTS players ("
        " id INTEGER PRIMARY KEY,"
        " pseudo TEXT NOT NULL UNIQUE,"
        " best INTEGER NOT NULL CHECK (best >= 0),"
        " average REAL NOT NULL,"
        " platform TEXT NOT NULL);"
        "CREATE INDEX IF NOT EXISTS players_by_best ON players(best DESC, pseudo);"},
    // Pseudos that differ only in letter case are one pseudo: each row gets its key, unique.
    {2, "ALTER TABLE players ADD COLUMN pseudo_key TEXT", fillPseudoKeys},
    {3, "CREATE UNIQUE INDEX players_by_key ON players(pseudo_key)"},
    // Keys that fold look-alikes too, given again to every row; and where and when each new row was
    // made, so that a first upload whose reply was lost can be sent again for its id.
    {4,
     "ALTER TABLE players ADD COLUMN created_from TEXT;"
     "ALTER TABLE players ADD COLUMN created_at INTEGER;"
     "UPDATE players SET pseudo_key = NULL",
     fillPseudoKeys},
    // Run proofs: the one each row keeps, apart, and the score it proves beside the best, so that
    // whether a row is verified is read off the row itself (a higher best uploaded since clears it).
    {5, "ALTER TABLE players ADD COLUMN proof_score INTEGER;"
        "CREATE TABLE proofs ("
        " id INTEGER PRIMARY KEY REFERENCES players(id),"
        " pseudo TEXT NOT NULL,"
        " score INTEGER NOT NULL,"
        " frames INTEGER NOT NULL,"
        " version TEXT NOT NULL,"
        " proof BLOB NOT NULL,"
        " stored_at INTEGER NOT NULL);"
        "CREATE INDEX proofs_by_pseudo ON proofs(pseudo);"
        "CREATE INDEX players_verified ON players(best DESC, pseudo) WHERE proof_score = best;"},
};

// The database's clock, in seconds: one clock for every server on the file.
#define TESSARO_SQLITE_NOW "CAST(strftime('%s', 'now') AS INTEGER)"

class SqliteSchema final : public SchemaTarget {
  public:
    explicit SqliteSchema(sqlite3* db) : db_(db) {}
    // Takes several statements parted by semicolons, as the schema steps need, and stops at the
    // first that fails; what ran before it is undone only if the caller holds a transaction.
    bool run(const char* sql, std::string* error) override {
        char* message = nullptr;
        if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) == SQLITE_OK)
            return true;
        // The message is SQLite's own allocation and must be freed below. It can be null, and then
        // the connection's last message stands in.
        if (error)
            *error = message ? message : sqlite3_errmsg(db_);
        sqlite3_free(message);
        return false;
    }
    // user_version is a number in the file's header, 0 in a new file. An empty result therefore
    // means that the read failed, not that the file is new.
    std::optional<int> version(std::string* error) override {
        sqlite3_stmt* s = nullptr;
        std::optional<int> found;
        if (sqlite3_prepare_v2(db_, "PRAGMA user_version", -1, &s, nullptr) == SQLITE_OK &&
            sqlite3_step(s) == SQLITE_ROW)
            found = sqlite3_column_int(s, 0);
        else if (error)
            *error = sqlite3_errmsg(db_);
        sqlite3_finalize(s);
        return found;
    }
    bool setVersion(int version, std::string* error) override {
        return run(("PRAGMA user_version = " + std::to_string(version)).c_str(), error);
    }
    // Unlike the run above, this executes a single statement, with its values bound; rows it
    // yields are dropped.
    bool run(const char* sql, std::span<const std::string> parameters, std::string* error) override {
        return each(sql, parameters, error, [](sqlite3_stmt*) {});
    }
    // Values come back as text and NULL as an empty string, so a caller that must tell the two
    // apart has to do so in its SQL. After a failure, rows may hold those read before it.
    bool query(const char* sql, std::vector<std::vector<std::string>>& rows, std::string* error) override {
        rows.clear();
        return each(sql, {}, error, [&](sqlite3_stmt* s) {
            auto& row = rows.emplace_back();
            for (int i = 0; i < sqlite3_column_count(s); ++i) {
                // The text is fetched before its size is asked for: sqlite3_column_bytes then
                // counts the bytes of that very form.
                auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
                row.emplace_back(p ? p : "", p ? static_cast<size_t>(sqlite3_column_bytes(s, i)) : 0);
            }
        });
    }

  private:
    // One statement, its parameters bound by name ($1, $2, ...), and a call for each row it yields.
    template <typename Row>
    bool each(const char* sql, std::span<const std::string> parameters, std::string* error, Row row) {
        sqlite3_stmt* s = nullptr;
        int rc = sqlite3_prepare_v2(db_, sql, -1, &s, nullptr);
        for (size_t i = 0; rc == SQLITE_OK && i < parameters.size(); ++i) {
            // SQLite takes "$1" as a name, not as a position, and numbers names as they first
            // appear: in "SET a = $2 WHERE id = $1" the name $2 has index 1. Binding by plain
            // index would swap the two. A name missing from the SQL gives 0 and ends the call
            // before anything runs.
            const int at = sqlite3_bind_parameter_index(s, ("$" + std::to_string(i + 1)).c_str());
            rc = at > 0 ? sqlite3_bind_text(s, at, parameters[i].data(),
                                            static_cast<int>(parameters[i].size()), SQLITE_TRANSIENT)
                        : SQLITE_RANGE;
        }
        // Entered only if preparing and binding went well. It runs on while rows come and ends
        // with SQLITE_DONE or an error.
        while (rc == SQLITE_OK || rc == SQLITE_ROW) {
            rc = sqlite3_step(s);
            if (rc == SQLITE_ROW)
                row(s);
        }
        // The message is read before the statement is finalized, which is a further call on the
        // connection.
        if (rc != SQLITE_DONE && error)
            *error = sqlite3_errmsg(db_);
        sqlite3_finalize(s);
        return rc == SQLITE_DONE;
    }

    sqlite3* db_;
};

} // namespace

std::span<const SchemaStep> sqliteSchema() {
    return steps;
}

// Each failure returns null and lets the half-built store go, whose destructor finalizes what was
// prepared and closes the connection.
std::unique_ptr<SqliteStore> SqliteStore::open(const std::string& path, IdSource ids, std::string* error,
                                               std::span<const SchemaStep> schema) {
    std::unique_ptr<SqliteStore> store(new SqliteStore(std::move(ids)));
    // SQLite usually hands back a connection even when opening fails; it holds the reason and
    // still has to be closed. Without the connection's mutex, two threads must never use it at the
    // same time.
    int rc = sqlite3_open_v2(path.c_str(), &store->db_,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        if (error)
            *error = store->db_ ? sqlite3_errmsg(store->db_) : sqlite3_errstr(rc);
        return nullptr;
    }
    sqlite3_busy_timeout(store->db_, 5000);
    // FULL: a commit returns once the WAL is synced, so an acknowledged upload survives a power cut.
    SqliteSchema pragmas(store->db_);
    if (!pragmas.run("PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;", error) ||
        !store->upgrade(schema, error) || !store->prepare(error))
        return nullptr;
    return store;
}

SqliteStore::~SqliteStore() {
    // sqlite3_close refuses while a statement is left, so a statement added to prepare() must be
    // added here too. Finalizing a null one does nothing.
    for (sqlite3_stmt* s : {begin_, commit_, rollback_, idExists_, keyHolder_, insert_, update_, top_,
                            topVerified_, count_, proofRow_, saveProof_, markRow_, markedProof_})
        sqlite3_finalize(s);
    sqlite3_close(db_);
}

bool SqliteStore::upgrade(std::span<const SchemaStep> schema, std::string* error) {
    SqliteSchema target(db_);
    // IMMEDIATE takes the write lock at once, so what the upgrade reads can't be changed by
    // another server before the commit. A second server starting on the file waits here and then
    // sees the finished schema.
    if (!target.run("BEGIN IMMEDIATE", error))
        return false;
    if (!upgradeSchema(target, schema, &schemaNote_, error) || !target.run("COMMIT", error)) {
        // SQLite undoes table changes as well, so the file is left at its former version. The
        // rollback gets no error pointer, which keeps the first reason.
        target.run("ROLLBACK", nullptr);
        return false;
    }
    return true;
}

bool SqliteStore::prepare(std::string* error) {
    struct Entry {
        sqlite3_stmt** statement;
        const char* sql;
    };
    // The numbers ?1, ?2 and so on are the positions the methods below bind, so the two must
    // change together. Some rules live in the SQL alone: an update never lowers the best (500
    // stays when 300 is uploaded) but does replace the average and platform, and equal scores are
    // listed by pseudo. With a window of 300, a row made at second 1000 matches a repeated upload
    // up to second 1300.
    const Entry entries[] = {
        {&begin_, "BEGIN IMMEDIATE"},
        {&commit_, "COMMIT"},
        {&rollback_, "ROLLBACK"},
        {&idExists_, "SELECT 1 FROM players WHERE id = ?1"},
        // The row holding the key, and whether this upload is the one that made it, sent again.
        {&keyHolder_, "SELECT id, pseudo = ?2 AND best = ?3 AND average = ?4 AND platform = ?5"
                      " AND created_from = ?6 AND ?7 > 0 AND created_at >= " TESSARO_SQLITE_NOW " - ?7"
                      " FROM players WHERE pseudo_key = ?1"},
        // The id, the pseudo and its key are all unique: a clash with any of them inserts nothing.
        {&insert_, "INSERT INTO players (id, pseudo, best, average, platform, pseudo_key, created_from,"
                   " created_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, " TESSARO_SQLITE_NOW ")"
                   " ON CONFLICT DO NOTHING"},
        // Its owner has the id: the row's first upload can no longer be sent again.
        {&update_, "UPDATE players SET best = MAX(best, ?2), average = ?3, platform = ?4, created_from = NULL"
                   " WHERE id = ?1 AND pseudo IN (?5, ?6)"},
        {&top_, "SELECT pseudo, best, average, platform, proof_score FROM players"
                " ORDER BY best DESC, pseudo LIMIT ?1"},
        {&topVerified_, "SELECT pseudo, best, average, platform, proof_score FROM players"
                        " WHERE proof_score = best ORDER BY best DESC, pseudo LIMIT ?1"},
        {&count_, "SELECT COUNT(*) FROM players"},
        {&proofRow_, "SELECT pseudo, best, average, platform, proof_score FROM players WHERE id = ?1"},
        {&saveProof_, "INSERT INTO proofs (id, pseudo, score, frames, version, proof, stored_at)"
                      " VALUES (?1, ?2, ?3, ?4, ?5, ?6, " TESSARO_SQLITE_NOW ")"
                      " ON CONFLICT (id) DO UPDATE SET pseudo = excluded.pseudo, score = excluded.score,"
                      " frames = excluded.frames, version = excluded.version, proof = excluded.proof,"
                      " stored_at = excluded.stored_at"},
        {&markRow_, "UPDATE players SET proof_score = ?2 WHERE id = ?1"},
        {&markedProof_, "SELECT pr.proof FROM proofs pr JOIN players p ON p.id = pr.id"
                        " WHERE pr.pseudo = ?1 AND p.proof_score = p.best AND pr.score = p.best"},
    };
    for (const Entry& e : entries) {
        // Stops at the first that fails; those already prepared are left to the destructor.
        if (sqlite3_prepare_v2(db_, e.sql, -1, e.statement, nullptr) != SQLITE_OK) {
            if (error)
                *error = lastError();
            return false;
        }
    }
    return true;
}

std::string SqliteStore::lastError() const {
    // Describes the latest call on the connection, so it has to be read before the next one, a
    // rollback included.
    return sqlite3_errmsg(db_);
}

// Must run inside commit()'s transaction. Returns true when the batch can go on, even if this
// upload was refused or failed, and false once SQLite has ended the transaction. An upload with an
// id updates that row; one without gets a new row under a drawn id.
bool SqliteStore::apply(const Upload& upload, StoreOutcome& outcome) {
    // A failed statement is undone alone and the transaction goes on, unless SQLite rolled it all back
    // (an I/O error, a full disk): then the caller fails the whole batch.
    auto failed = [&] {
        // Runs before the Reset in the caller's scope does, so the message is still that of the
        // failed statement.
        outcome = {StoreResult::Failed, 0, lastError()};
        // 0 means that a transaction is still open.
        return sqlite3_get_autocommit(db_) == 0;
    };
    if (upload.id) {
        {
            Reset r{update_};
            sqlite3_bind_int(update_, 1, *upload.id);
            sqlite3_bind_int(update_, 2, upload.best);
            sqlite3_bind_double(update_, 3, upload.average);
            // The row may hold either form of the pseudo. When no separate sent form exists, the
            // same text is bound twice and the condition tests just one.
            if (!bindText(update_, 4, upload.platform) || !bindText(update_, 5, upload.pseudo) ||
                !bindText(update_, 6, upload.sentPseudo.empty() ? upload.pseudo : upload.sentPseudo) ||
                sqlite3_step(update_) != SQLITE_DONE)
                return failed();
        }
        // Counts the rows the UPDATE matched, even if their values stay the same, so an upload
        // below the best is still stored. The id is the primary key, so the count is 0 or 1.
        if (sqlite3_changes(db_) == 1) {
            outcome = {StoreResult::Stored, *upload.id, {}};
            return true;
        }
        // Nothing matched: either the id doesn't exist or its row has another pseudo, and this
        // query tells which.
        Reset r{idExists_};
        sqlite3_bind_int(idExists_, 1, *upload.id);
        const int rc = sqlite3_step(idExists_);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            return failed();
        StoreResult result = rc == SQLITE_ROW ? StoreResult::PseudoMismatch : StoreResult::UnknownId;
        outcome = {result, 0, describe(result)};
        return true;
    }
    const std::string key = pseudoKey(upload.pseudo);
    // An upload without an address binds NULL. In SQL a comparison with NULL is never true, so
    // such an upload is never taken for one sent again.
    auto bindFrom = [&](sqlite3_stmt* s, int index) {
        return upload.from.empty() ? sqlite3_bind_null(s, index) == SQLITE_OK
                                   : bindText(s, index, upload.from);
    };
    // Another draw helps only against a taken id; a taken key ends the loop inside. After 16
    // clashes, or a draw of 0 or less, this upload alone fails and the batch goes on.
    for (int attempt = 0; attempt < 16; ++attempt) {
        int32_t id = drawId();
        if (id <= 0)
            break;
        {
            Reset r{insert_};
            sqlite3_bind_int(insert_, 1, id);
            sqlite3_bind_int(insert_, 3, upload.best);
            sqlite3_bind_double(insert_, 4, upload.average);
            if (!bindText(insert_, 2, upload.pseudo) || !bindText(insert_, 5, upload.platform) ||
                !bindText(insert_, 6, key) || !bindFrom(insert_, 7) || sqlite3_step(insert_) != SQLITE_DONE)
                return failed();
        }
        // A clash is no error: the INSERT ends with SQLITE_DONE either way, and only the count
        // tells a new row (1) from none (0).
        if (sqlite3_changes(db_) == 1) {
            outcome = {StoreResult::Stored, id, {}};
            return true;
        }
        // The key is looked up before the id is blamed, since no other id would help an upload
        // whose key is held.
        Reset r{keyHolder_};
        sqlite3_bind_int(keyHolder_, 3, upload.best);
        sqlite3_bind_double(keyHolder_, 4, upload.average);
        sqlite3_bind_int64(keyHolder_, 7, resendWindow_.count());
        if (!bindText(keyHolder_, 1, key) || !bindText(keyHolder_, 2, upload.pseudo) ||
            !bindText(keyHolder_, 5, upload.platform) || !bindFrom(keyHolder_, 6))
            return failed();
        const int rc = sqlite3_step(keyHolder_);
        if (rc == SQLITE_ROW) {
            // Column 1 is 1 only if all the conditions hold; a NULL among them reads as 0 and
            // counts as taken. The repeated upload gets the row's id and the outcome's last field
            // set, and writes nothing.
            if (sqlite3_column_int(keyHolder_, 1) == 1)
                outcome = {StoreResult::Stored, sqlite3_column_int(keyHolder_, 0), {}, true};
            else
                outcome = {StoreResult::PseudoTaken, 0, describe(StoreResult::PseudoTaken)};
            return true;
        }
        if (rc != SQLITE_DONE)
            return failed();
        // The id was taken: draw again.
    }
    outcome = {StoreResult::Failed, 0, "no free id was drawn"};
    return true;
}

// outcomes gets one entry for each upload, in the same order. An upload refused on its own leaves
// the others standing, but if the transaction is lost they all become Failed, so no outcome counts
// until this returns.
void SqliteStore::commit(std::span<const Upload> uploads, std::vector<StoreOutcome>& outcomes) {
    outcomes.assign(uploads.size(), {});
    auto failAll = [&](const std::string& why) {
        // After a failed BEGIN, or when SQLite has rolled back by itself, there is no transaction
        // left to end.
        if (sqlite3_get_autocommit(db_) == 0) {
            Reset r{rollback_};
            sqlite3_step(rollback_);
        }
        // why may be the text inside one of these outcomes. Each assignment first builds a copy,
        // so it keeps its value throughout the loop.
        for (StoreOutcome& o : outcomes)
            o = {StoreResult::Failed, 0, why};
    };
    {
        Reset r{begin_};
        // Takes the write lock up front, so a wait for another server happens here and not halfway
        // through the batch.
        if (sqlite3_step(begin_) != SQLITE_DONE)
            return failAll(lastError());
    }
    for (size_t i = 0; i < uploads.size(); ++i)
        if (!apply(uploads[i], outcomes[i]))
            return failAll(outcomes[i].error);
    Reset r{commit_};
    // Outcomes marked Stored so far hold only if this succeeds; a failed commit overwrites them.
    if (sqlite3_step(commit_) != SQLITE_DONE)
        failAll(lastError());
}

namespace {

// pseudo, best, average, platform, proof_score.
TableRow readRow(sqlite3_stmt* s) {
    TableRow row;
    auto text = [&](int column) {
        // The pointer belongs to the statement and lasts until its next step or reset, hence the
        // copy.
        auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s, column));
        return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(s, column))) : std::string();
    };
    row.pseudo = text(0);
    row.best = sqlite3_column_int(s, 1);
    row.average = sqlite3_column_double(s, 2);
    row.platform = text(3);
    // A NULL read as a number would be 0, the same as a proven score of 0, so proven is set only
    // when the column has a value.
    if (sqlite3_column_type(s, 4) != SQLITE_NULL)
        row.proven = sqlite3_column_int(s, 4);
    return row;
}

} // namespace

bool SqliteStore::top(int limit, std::vector<TableRow>& rows, std::string* error) {
    return readTop(top_, limit, rows, error);
}

bool SqliteStore::topVerified(int limit, std::vector<TableRow>& rows, std::string* error) {
    return readTop(topVerified_, limit, rows, error);
}

// Serves both table queries, which must keep the same columns in the same order and the limit as
// their one parameter.
bool SqliteStore::readTop(sqlite3_stmt* query, int limit, std::vector<TableRow>& rows, std::string* error) {
    rows.clear();
    Reset r{query};
    sqlite3_bind_int(query, 1, limit);
    int rc;
    while ((rc = sqlite3_step(query)) == SQLITE_ROW)
        rows.push_back(readRow(query));
    if (rc != SQLITE_DONE) {
        if (error)
            *error = lastError();
        // An error can come after some rows; they are dropped so that a short table can't pass for
        // the whole one.
        rows.clear();
        return false;
    }
    return true;
}

// Checks the row, keeps the proof if it is to replace the old one, and marks the row, in one
// transaction. It can't be called within another, as SQLite refuses a nested BEGIN.
ProofOutcome SqliteStore::storeProof(const ProvenRun& run) {
    ProofOutcome outcome;
    // Starts from an empty outcome, so that a row read before the failure isn't reported, and
    // takes the message before the rollback replaces it.
    auto fail = [&] {
        outcome = {};
        outcome.error = lastError();
        if (sqlite3_get_autocommit(db_) == 0) {
            Reset r{rollback_};
            sqlite3_step(rollback_);
        }
        return outcome;
    };
    {
        Reset r{begin_};
        // The write lock comes before the read, so the best score that the decision rests on can't
        // change before the commit.
        if (sqlite3_step(begin_) != SQLITE_DONE)
            return fail();
    }
    {
        Reset r{proofRow_};
        sqlite3_bind_int(proofRow_, 1, run.id);
        const int rc = sqlite3_step(proofRow_);
        // SQLITE_DONE on the first step means that no row has this id.
        if (rc == SQLITE_DONE) {
            outcome.result = ProofResult::UnknownId;
        } else if (rc != SQLITE_ROW) {
            return fail();
        } else {
            outcome.row = readRow(proofRow_);
            // The same two forms of the pseudo that the update accepts.
            const std::string& sent = run.sentPseudo.empty() ? run.pseudo : run.sentPseudo;
            if (outcome.row.pseudo != run.pseudo && outcome.row.pseudo != sent)
                outcome.result = ProofResult::PseudoMismatch;
        }
    }
    if (outcome.result == ProofResult::UnknownId || outcome.result == ProofResult::PseudoMismatch) {
        // Nothing has been written, so this just ends the transaction and frees the lock. The row
        // is cleared too: a sender with the wrong pseudo must not be given the data of the row's
        // owner.
        Reset r{rollback_};
        sqlite3_step(rollback_);
        outcome.row = {};
        return outcome;
    }
    // When the proof isn't kept, the transaction still commits below, with no change in it.
    outcome.kept = proofReplaces(run.score, outcome.row.best, outcome.row.proven);
    if (outcome.kept) {
        // A named string that outlives the block below, where it is bound as SQLITE_STATIC: SQLite
        // reads these bytes in place, and the block's Reset drops the pointer first.
        const std::string& proof = run.proof ? *run.proof : std::string();
        {
            Reset r{saveProof_};
            sqlite3_bind_int(saveProof_, 1, run.id);
            sqlite3_bind_int(saveProof_, 3, run.score);
            sqlite3_bind_int64(saveProof_, 4, run.frames);
            // Stored under the row's own pseudo, not the form sent, because markedProof() searches
            // by it. A second proof for the same id replaces the first.
            if (!bindText(saveProof_, 2, outcome.row.pseudo) || !bindText(saveProof_, 5, run.version) ||
                sqlite3_bind_blob64(saveProof_, 6, proof.data(), proof.size(), SQLITE_STATIC) != SQLITE_OK ||
                sqlite3_step(saveProof_) != SQLITE_DONE)
                return fail();
        }
        // The proven score is stored even when it differs from the best. The row counts as
        // verified only while the two are equal, so a higher best uploaded later ends that without
        // another write.
        Reset r{markRow_};
        sqlite3_bind_int(markRow_, 1, run.id);
        sqlite3_bind_int(markRow_, 2, run.score);
        if (sqlite3_step(markRow_) != SQLITE_DONE)
            return fail();
        outcome.row.proven = run.score;
    }
    {
        Reset r{commit_};
        if (sqlite3_step(commit_) != SQLITE_DONE)
            return fail();
    }
    // Judged by the score and not by whether the proof was kept: with a best of 500, a run of 500
    // is Marked and one of 450 is Unmarked.
    outcome.result = run.score == outcome.row.best ? ProofResult::Marked : ProofResult::Unmarked;
    return outcome;
}

// Looks up the pseudo exactly as stored. None covers an unknown pseudo, a row without a proof and
// a proof for a score that is no longer the best; Failed is left for database errors.
ProofLookup SqliteStore::markedProof(const std::string& pseudo, std::string& proof, std::string* error) {
    Reset r{markedProof_};
    if (!bindText(markedProof_, 1, pseudo)) {
        if (error)
            *error = lastError();
        return ProofLookup::Failed;
    }
    const int rc = sqlite3_step(markedProof_);
    if (rc == SQLITE_DONE)
        return ProofLookup::None;
    if (rc != SQLITE_ROW) {
        if (error)
            *error = lastError();
        return ProofLookup::Failed;
    }
    // SQLite gives a null pointer for an empty blob, so an empty text stands in. The bytes are
    // copied before the Reset makes the pointer invalid.
    const auto* bytes = static_cast<const char*>(sqlite3_column_blob(markedProof_, 0));
    proof.assign(bytes ? bytes : "", static_cast<size_t>(sqlite3_column_bytes(markedProof_, 0)));
    return ProofLookup::Found;
}

// -1 means that the count failed, which keeps 0 for an empty table.
int64_t SqliteStore::rowCount() {
    Reset r{count_};
    return sqlite3_step(count_) == SQLITE_ROW ? sqlite3_column_int64(count_, 0) : -1;
}

} // namespace tessaro::server
