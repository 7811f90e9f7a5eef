#include "server/postgres_store.hpp"

#include <algorithm>
#include <charconv>
#include <libpq-fe.h>

#include "server/pseudo_key.hpp"

namespace tessaro::server {

namespace {

constexpr SchemaStep steps[] = {
    {1, "CREATE TABLE players ("
        " id integer PRIMARY KEY CHECK (id > 0),"
        " pseudo text COLLATE \"C\" NOT NULL UNIQUE,"
        " best integer NOT NULL CHECK (best >= 0),"
        " average double precision NOT NULL,"
        " platform text NOT NULL);"
        "CREATE INDEX players_by_best ON players (best DESC, pseudo);"},
    // Pseudos that differ only in letter case are one pseudo: each row gets its key, unique.
    {2, "ALTER TABLE players ADD COLUMN pseudo_key text COLLATE \"C\"", fillPseudoKeys},
    {3, "CREATE UNIQUE INDEX players_by_key ON players (pseudo_key)"},
    // Keys that fold look-alikes too, given again to every row; and where and when each new row was
    // made, so that a first upload whose reply was lost can be sent again for its id.
    {4,
     "ALTER TABLE players ADD COLUMN created_from text COLLATE \"C\", ADD COLUMN created_at bigint;"
     "UPDATE players SET pseudo_key = NULL",
     fillPseudoKeys},
};

// Instances starting together queue on this lock, so only one of them upgrades the schema.
constexpr const char* lockSchema = "SELECT pg_advisory_xact_lock(7630584411520874351)";
constexpr const char* versionTable = "CREATE TABLE IF NOT EXISTS tessaro_schema (version integer NOT NULL)";

constexpr Oid int4Type = 23, float8Type = 701, textType = 25;

struct Statement {
    const char* name;
    const char* sql;
    int parameters;
    Oid types[8];
};

// The database's clock, in seconds: one clock for every instance.
#define TESSARO_PG_NOW "extract(epoch FROM now())::bigint"

// Each upload is one statement whose answers tell its outcome: whether it changed the row, and whether
// the row it looked for (by id) or the pseudo it wanted (by key) was there; for a first upload, also
// the id of the row that this very upload made, when it is sent again within the window (its owner
// clears created_from with the first upload that carries the id).
constexpr Statement statements[] = {
    {"tessaro_update",
     "WITH changed AS (UPDATE players SET best = GREATEST(best, $2), average = $3, platform = $4,"
     " created_from = NULL WHERE id = $1 AND pseudo IN ($5, $6) RETURNING 1)"
     " SELECT EXISTS (SELECT 1 FROM changed), EXISTS (SELECT 1 FROM players WHERE id = $1)",
     6,
     {int4Type, int4Type, float8Type, textType, textType, textType}},
    {"tessaro_insert",
     "WITH added AS (INSERT INTO players (id, pseudo, best, average, platform, pseudo_key, created_from,"
     " created_at) VALUES ($1, $2, $3, $4, $5, $6, $7, " TESSARO_PG_NOW
     ") ON CONFLICT DO NOTHING RETURNING 1)"
     " SELECT EXISTS (SELECT 1 FROM added), EXISTS (SELECT 1 FROM players WHERE pseudo_key = $6),"
     " (SELECT id FROM players WHERE pseudo_key = $6 AND pseudo = $2 AND best = $3 AND average = $4"
     " AND platform = $5 AND created_from = $7 AND $8 > 0 AND created_at >= " TESSARO_PG_NOW " - $8)",
     8,
     {int4Type, textType, int4Type, float8Type, textType, textType, textType, int4Type}},
    {"tessaro_top",
     "SELECT pseudo, best, average, platform FROM players ORDER BY best DESC, pseudo LIMIT $1",
     1,
     {int4Type}},
    {"tessaro_count", "SELECT count(*) FROM players", 0, {}},
};

using ResultPtr = std::unique_ptr<PGresult, void (*)(PGresult*)>;

ResultPtr wrap(PGresult* r) {
    return ResultPtr(r, PQclear);
}

std::string errorText(PGconn* c, const PGresult* r) {
    const char* m = r ? PQresultErrorMessage(r) : nullptr;
    std::string s = m && *m ? m : (c ? PQerrorMessage(c) : "");
    while (!s.empty() && (s.back() == '\n' || s.back() == ' '))
        s.pop_back();
    for (char& ch : s)
        if (ch == '\n')
            ch = ' ';
    return s.empty() ? "unknown PostgreSQL error" : s;
}

std::string sqlState(const PGresult* r) {
    const char* s = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
    return s ? s : "";
}

bool exec(PGconn* c, const char* sql, std::string* error) {
    auto r = wrap(PQexec(c, sql));
    auto status = PQresultStatus(r.get());
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK)
        return true;
    if (error)
        *error = errorText(c, r.get());
    return false;
}

void quiet(void*, const char*) {} // notices ("already exists, skipping") are not errors

std::string decimal(double value) {
    char buffer[32];
    auto r = std::to_chars(buffer, buffer + sizeof(buffer), value);
    return std::string(buffer, r.ptr);
}

bool truth(const PGresult* r, int column) {
    const char* v = PQgetvalue(r, 0, column);
    return v && v[0] == 't';
}

template <typename T> T integer(const char* text) {
    T value = 0;
    if (text)
        std::from_chars(text, text + std::char_traits<char>::length(text), value);
    return value;
}

class PostgresSchema final : public SchemaTarget {
  public:
    explicit PostgresSchema(PGconn* c) : c_(c) {}
    bool run(const char* sql, std::string* error) override { return exec(c_, sql, error); }
    std::optional<int> version(std::string* error) override {
        auto r = wrap(PQexec(c_, "SELECT coalesce(max(version), 0) FROM tessaro_schema"));
        if (PQresultStatus(r.get()) != PGRES_TUPLES_OK || PQntuples(r.get()) != 1) {
            if (error)
                *error = errorText(c_, r.get());
            return std::nullopt;
        }
        return integer<int>(PQgetvalue(r.get(), 0, 0));
    }
    bool setVersion(int version, std::string* error) override {
        const std::string sql = "DELETE FROM tessaro_schema; INSERT INTO tessaro_schema (version) VALUES (" +
                                std::to_string(version) + ")";
        return exec(c_, sql.c_str(), error);
    }
    bool run(const char* sql, std::span<const std::string> parameters, std::string* error) override {
        return params(sql, parameters, error) != nullptr;
    }
    bool query(const char* sql, std::vector<std::vector<std::string>>& rows, std::string* error) override {
        rows.clear();
        ResultPtr r = params(sql, {}, error);
        if (!r)
            return false;
        for (int i = 0; i < PQntuples(r.get()); ++i) {
            auto& row = rows.emplace_back();
            for (int j = 0; j < PQnfields(r.get()); ++j)
                row.emplace_back(PQgetvalue(r.get(), i, j), static_cast<size_t>(PQgetlength(r.get(), i, j)));
        }
        return true;
    }

  private:
    // Null (and error) unless the statement succeeded.
    ResultPtr params(const char* sql, std::span<const std::string> parameters, std::string* error) {
        std::vector<const char*> values;
        for (const std::string& p : parameters)
            values.push_back(p.c_str());
        ResultPtr r = wrap(PQexecParams(c_, sql, static_cast<int>(values.size()), nullptr, values.data(),
                                        nullptr, nullptr, 0));
        const ExecStatusType status = PQresultStatus(r.get());
        if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK)
            return r;
        if (error)
            *error = errorText(c_, r.get());
        return ResultPtr(nullptr, PQclear);
    }

    PGconn* c_;
};

} // namespace

std::span<const SchemaStep> postgresSchema() {
    return steps;
}

struct PostgresStore::Round {
    struct Entry {
        size_t index; // into the batch
        bool insert;
    };
    std::vector<Entry> entries;
    std::vector<size_t> again; // inserts that found their pseudo free but their drawn id taken
};

std::unique_ptr<PostgresStore> PostgresStore::open(const std::string& uri, IdSource ids, std::string* error,
                                                   std::span<const SchemaStep> schema) {
    std::unique_ptr<PostgresStore> store(new PostgresStore(uri, std::move(ids)));
    if (!store->connect(error) || !store->upgrade(schema, error))
        return nullptr;
    for (const Statement& s : statements) {
        auto r = wrap(PQprepare(store->conn_, s.name, s.sql, s.parameters, s.types));
        if (PQresultStatus(r.get()) != PGRES_COMMAND_OK) {
            if (error)
                *error = "cannot prepare " + std::string(s.name) + ": " + errorText(store->conn_, r.get());
            return nullptr;
        }
    }
    return store;
}

PostgresStore::~PostgresStore() {
    PQfinish(conn_);
}

bool PostgresStore::connect(std::string* error) {
    PQfinish(conn_);
    // Our defaults come first: whatever the URI says overrides them.
    const char* keys[] = {"connect_timeout", "application_name", "client_encoding", "dbname", nullptr};
    const char* values[] = {"10", "tessaro-server", "UTF8", uri_.c_str(), nullptr};
    conn_ = PQconnectdbParams(keys, values, 1);
    if (PQstatus(conn_) != CONNECTION_OK) {
        if (error)
            *error = errorText(conn_, nullptr);
        return false;
    }
    PQsetNoticeProcessor(conn_, quiet, nullptr);
    // An acknowledged upload must survive a crash of the database, whatever its configured default.
    return exec(conn_, "SET synchronous_commit TO on", error);
}

bool PostgresStore::lost() const {
    return !conn_ || PQstatus(conn_) != CONNECTION_OK;
}

bool PostgresStore::ready(std::string* error) {
    if (!lost())
        return true;
    if (!connect(error))
        return false;
    for (const Statement& s : statements) {
        auto r = wrap(PQprepare(conn_, s.name, s.sql, s.parameters, s.types));
        if (PQresultStatus(r.get()) != PGRES_COMMAND_OK) {
            if (error)
                *error = errorText(conn_, r.get());
            return false;
        }
    }
    return true;
}

bool PostgresStore::upgrade(std::span<const SchemaStep> schema, std::string* error) {
    PostgresSchema target(conn_);
    bool ok = exec(conn_, "BEGIN", error) && exec(conn_, lockSchema, error) &&
              exec(conn_, versionTable, error) && upgradeSchema(target, schema, &schemaNote_, error) &&
              exec(conn_, "COMMIT", error);
    if (!ok)
        exec(conn_, "ROLLBACK", nullptr);
    return ok;
}

bool PostgresStore::sessionEnded(const PGresult* r) const {
    const std::string state = sqlState(r);
    return lost() || state.rfind("08", 0) == 0 || state.rfind("57P", 0) == 0;
}

void PostgresStore::dropIfEnded(const PGresult* r) {
    if (conn_ && sessionEnded(r)) {
        PQfinish(conn_);
        conn_ = nullptr;
    }
}

PGresult* PostgresStore::nextResult() {
    // Each answer is followed by a null that ends it; two nulls in a row mean nothing more comes.
    PGresult* r = PQgetResult(conn_);
    return r ? r : PQgetResult(conn_);
}

void PostgresStore::abandonPipeline() {
    // Whatever is still queued is read and dropped, so the connection can leave pipeline mode.
    for (int nulls = 0; nulls < 2 && !lost();) {
        PGresult* r = PQgetResult(conn_);
        nulls = r ? 0 : nulls + 1;
        PQclear(r);
    }
    PQexitPipelineMode(conn_);
    if (!lost() && PQtransactionStatus(conn_) != PQTRANS_IDLE)
        exec(conn_, "ROLLBACK", nullptr);
}

PostgresStore::Attempt PostgresStore::attempt(std::span<const Upload> uploads,
                                              const std::vector<size_t>& order,
                                              std::vector<StoreOutcome>& outcomes, std::vector<size_t>& again,
                                              size_t* bad, std::string* why) {
    // One pipeline: BEGIN, one statement per upload, COMMIT, then a single wait for all the answers.
    // A failing statement makes the server skip the rest, the COMMIT included.
    if (PQenterPipelineMode(conn_) != 1) {
        *why = errorText(conn_, nullptr);
        return lost() ? Attempt::Retry : Attempt::Failed;
    }
    Round round;
    const std::string window = std::to_string(resendWindow_.count());
    bool sent = PQsendQueryParams(conn_, "BEGIN", 0, nullptr, nullptr, nullptr, nullptr, 0) == 1;
    for (size_t i : order) {
        if (!sent)
            break;
        const Upload& u = uploads[i];
        std::string id, best = std::to_string(u.best), average = decimal(u.average), key;
        const char* values[8];
        int count = 6;
        const char* name;
        if (u.id) {
            id = std::to_string(*u.id);
            values[0] = id.c_str(), values[1] = best.c_str(), values[2] = average.c_str();
            values[3] = u.platform.c_str(), values[4] = u.pseudo.c_str();
            values[5] = u.sentPseudo.empty() ? u.pseudo.c_str() : u.sentPseudo.c_str();
            name = "tessaro_update";
        } else {
            int32_t drawn = drawId();
            if (drawn <= 0) {
                outcomes[i] = {StoreResult::Failed, 0, "no usable id was drawn"};
                continue;
            }
            outcomes[i].id = drawn;
            id = std::to_string(drawn);
            key = pseudoKey(u.pseudo);
            values[0] = id.c_str(), values[1] = u.pseudo.c_str(), values[2] = best.c_str();
            values[3] = average.c_str(), values[4] = u.platform.c_str(), values[5] = key.c_str();
            values[6] = u.from.empty() ? nullptr : u.from.c_str(); // NULL: never sent again
            values[7] = window.c_str();
            count = 8;
            name = "tessaro_insert";
        }
        sent = PQsendQueryPrepared(conn_, name, count, values, nullptr, nullptr, 0) == 1;
        round.entries.push_back({i, !u.id});
    }
    const bool commitQueued =
        sent && PQsendQueryParams(conn_, "COMMIT", 0, nullptr, nullptr, nullptr, nullptr, 0) == 1;
    if (!commitQueued || PQpipelineSync(conn_) != 1) {
        *why = errorText(conn_, nullptr);
        if (!lost())
            PQpipelineSync(conn_); // so that the server answers what it got and abandonPipeline ends
        abandonPipeline();
        // Once the COMMIT is queued, part of it may have reached the server: then nobody knows.
        return commitQueued ? Attempt::Failed : Attempt::Retry;
    }
    Attempt result = readRound(round, uploads, outcomes, bad, why);
    abandonPipeline();
    if (broken_) {
        // The session is over even if libpq has not seen the end yet: the next batch connects anew.
        PQfinish(conn_);
        conn_ = nullptr;
        broken_ = false;
    }
    again = std::move(round.again);
    return result;
}

PostgresStore::Attempt PostgresStore::readRound(Round& round, std::span<const Upload> uploads,
                                                std::vector<StoreOutcome>& outcomes, size_t* bad,
                                                std::string* why) {
    const size_t expected = round.entries.size() + 2; // BEGIN, the uploads, COMMIT
    Attempt status = Attempt::Committed;
    for (size_t k = 0; k < expected; ++k) {
        PGresult* raw = nextResult();
        if (!raw) {
            *why = errorText(conn_, nullptr);
            broken_ = true;
            // Lost before the COMMIT's answer: it may or may not have committed.
            return Attempt::Failed;
        }
        ResultPtr r = wrap(raw);
        if (status != Attempt::Committed)
            continue; // the answers after a failure only say they were skipped
        const ExecStatusType s = PQresultStatus(r.get());
        const bool isCommit = k == expected - 1;
        const Round::Entry* entry = k > 0 && !isCommit ? &round.entries[k - 1] : nullptr;
        if (s != PGRES_COMMAND_OK && s != PGRES_TUPLES_OK) {
            // An error before the COMMIT's answer means the server stopped short of it: nothing of this
            // transaction is committed. The answers come in order, so this holds even when the error
            // is the session being ended.
            *why = errorText(conn_, r.get());
            const std::string state = sqlState(r.get());
            const bool ended = sessionEnded(r.get());
            if (ended)
                broken_ = true;
            if (state == "40001" || state == "40P01")
                status = Attempt::Retry; // rolled back: safe to run again
            else if (isCommit)
                status = Attempt::Failed; // refused, or (the session ended) unknown
            else if (ended)
                status = Attempt::Retry;
            else if (entry) {
                *bad = entry->index;
                status = Attempt::BadUpload;
            } else
                status = Attempt::Failed;
            continue;
        }
        if (isCommit) {
            if (std::string_view(PQcmdStatus(r.get())) != "COMMIT") {
                *why = "the transaction was rolled back";
                status = Attempt::Failed;
            }
            continue;
        }
        if (!entry)
            continue; // BEGIN
        StoreOutcome& o = outcomes[entry->index];
        if (PQntuples(r.get()) != 1 || PQnfields(r.get()) != (entry->insert ? 3 : 2)) {
            *why = "unexpected answer to an upload";
            status = Attempt::Failed;
            continue;
        }
        const bool changed = truth(r.get(), 0), present = truth(r.get(), 1);
        if (changed) {
            o.result = StoreResult::Stored;
            if (!entry->insert)
                o.id = *uploads[entry->index].id;
            o.error.clear();
        } else if (entry->insert && !PQgetisnull(r.get(), 0, 2)) {
            o = {StoreResult::Stored, integer<int32_t>(PQgetvalue(r.get(), 0, 2)), {}, true};
        } else if (entry->insert && !present) {
            round.again.push_back(entry->index);
        } else {
            StoreResult result = entry->insert ? StoreResult::PseudoTaken
                                 : present     ? StoreResult::PseudoMismatch
                                               : StoreResult::UnknownId;
            o = {result, 0, describe(result)};
        }
    }
    PGresult* sync = nextResult();
    if (!sync || PQresultStatus(sync) != PGRES_PIPELINE_SYNC) {
        PQclear(sync);
        if (status == Attempt::Committed) {
            *why = errorText(conn_, nullptr);
            status = Attempt::Failed;
        }
        return status;
    }
    PQclear(sync);
    return status;
}

void PostgresStore::commit(std::span<const Upload> uploads, std::vector<StoreOutcome>& outcomes) {
    outcomes.assign(uploads.size(), {});
    // Key order, then pseudo order (arrival order among equal pseudos): every instance takes row and key
    // locks in one order.
    std::vector<std::pair<std::string, size_t>> keyed;
    for (size_t i = 0; i < uploads.size(); ++i)
        keyed.emplace_back(pseudoKey(uploads[i].pseudo), i);
    std::stable_sort(keyed.begin(), keyed.end(), [&](const auto& a, const auto& b) {
        return a.first != b.first ? a.first < b.first : uploads[a.second].pseudo < uploads[b.second].pseudo;
    });
    std::vector<size_t> pending;
    for (const auto& k : keyed)
        pending.push_back(k.second);
    std::string why;
    auto failPending = [&] {
        for (size_t i : pending)
            outcomes[i] = {StoreResult::Failed, 0, why};
    };
    int retries = 0, collisions = 0;
    while (!pending.empty()) {
        if (!ready(&why))
            return failPending();
        size_t bad = 0;
        std::vector<size_t> again;
        switch (attempt(uploads, pending, outcomes, again, &bad, &why)) {
        case Attempt::Committed:
            // Rare: a drawn id was taken. Those uploads go again, in a transaction of their own.
            pending = std::move(again);
            if (!pending.empty() && ++collisions > 8) {
                why = "no free id was drawn";
                return failPending();
            }
            continue;
        case Attempt::BadUpload:
            pending.erase(std::find(pending.begin(), pending.end(), bad));
            outcomes[bad] = {StoreResult::Failed, 0, why};
            continue;
        case Attempt::Retry:
            if (++retries > 3)
                return failPending();
            continue;
        case Attempt::Failed:
            return failPending();
        }
    }
}

bool PostgresStore::top(int limit, std::vector<TableRow>& rows, std::string* error) {
    rows.clear();
    std::string why;
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!ready(&why))
            break;
        const std::string n = std::to_string(limit);
        const char* values[] = {n.c_str()};
        auto r = wrap(PQexecPrepared(conn_, "tessaro_top", 1, values, nullptr, nullptr, 0));
        if (PQresultStatus(r.get()) != PGRES_TUPLES_OK) {
            why = errorText(conn_, r.get());
            dropIfEnded(r.get());
            continue; // a lost connection is opened again once
        }
        for (int i = 0; i < PQntuples(r.get()); ++i) {
            TableRow row;
            row.pseudo.assign(PQgetvalue(r.get(), i, 0), static_cast<size_t>(PQgetlength(r.get(), i, 0)));
            row.best = integer<int32_t>(PQgetvalue(r.get(), i, 1));
            const char* average = PQgetvalue(r.get(), i, 2);
            std::from_chars(average, average + PQgetlength(r.get(), i, 2), row.average);
            row.platform.assign(PQgetvalue(r.get(), i, 3), static_cast<size_t>(PQgetlength(r.get(), i, 3)));
            rows.push_back(std::move(row));
        }
        return true;
    }
    if (error)
        *error = why;
    return false;
}

int64_t PostgresStore::rowCount() {
    std::string why;
    if (!ready(&why))
        return -1;
    auto r = wrap(PQexecPrepared(conn_, "tessaro_count", 0, nullptr, nullptr, nullptr, 0));
    if (PQresultStatus(r.get()) != PGRES_TUPLES_OK || PQntuples(r.get()) != 1) {
        dropIfEnded(r.get());
        return -1;
    }
    return integer<int64_t>(PQgetvalue(r.get(), 0, 0));
}

} // namespace tessaro::server
