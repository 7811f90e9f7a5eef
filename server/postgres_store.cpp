#include "server/postgres_store.hpp"

#include <algorithm>
#include <charconv>
#include <libpq-fe.h>
#include <poll.h>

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
    // Fewer indexes for an upload to write. The pseudo's own unique index goes: its key is unique and
    // follows from the pseudo, so two rows never share a pseudo (rows an older database kept without a
    // key share theirs with a row that holds it). The table's order needs the best alone: ties are few
    // beside the rows read, and an integer index costs far less to write than one holding texts. Room
    // is left in each page, so that an upload that leaves the best as it was rewrites its row in place
    // without touching any index.
    {5, "ALTER TABLE players DROP CONSTRAINT players_pseudo_key;"
        "DROP INDEX players_by_best;"
        "CREATE INDEX players_by_best ON players (best DESC);"
        "ALTER TABLE players SET (fillfactor = 85)"},
    // Run proofs: the one each row keeps, apart, and the score it proves beside the best, so that
    // whether a row is verified is read off the row itself (a higher best uploaded since clears it).
    // An upload that leaves the best and the proof as they were still rewrites its row in place.
    {6, "ALTER TABLE players ADD COLUMN proof_score integer;"
        "CREATE TABLE proofs ("
        " id integer PRIMARY KEY REFERENCES players (id),"
        " pseudo text COLLATE \"C\" NOT NULL,"
        " score integer NOT NULL,"
        " frames bigint NOT NULL,"
        " version text NOT NULL,"
        " proof bytea NOT NULL,"
        " stored_at bigint NOT NULL);"
        "CREATE INDEX proofs_by_pseudo ON proofs (pseudo);"
        "CREATE INDEX players_verified ON players (best DESC) WHERE proof_score = best"},
};

// Instances starting together queue on this lock, so only one of them upgrades the schema.
constexpr const char* lockSchema = "SELECT pg_advisory_xact_lock(7630584411520874351)";
// Runs at every opening, hence IF NOT EXISTS.
constexpr const char* versionTable = "CREATE TABLE IF NOT EXISTS tessaro_schema (version integer NOT NULL)";

constexpr Oid int4Type = 23, int8Type = 20, textType = 25, byteaType = 17;

struct Statement {
    const char* name;
    const char* sql;
    int parameters;
    Oid types[14];
};

constexpr Oid int4ArrayType = 1007, float8ArrayType = 1022, textArrayType = 1009;

// The database's clock, in seconds: one clock for every instance.
#define TESSARO_PG_NOW "extract(epoch FROM now())::bigint"

// A whole batch is one statement, sent between BEGIN and COMMIT in one round trip. The updates ($1-$6,
// one per distinct id and pseudo) change only the row with that id and that pseudo (composed, or as
// sent), and clear where it was made from: its owner has its id. The inserts ($7-$13, one per distinct
// key) add a row, with where and when it was made, unless its id or its key is taken. Each answer row
// tells one of them: whether it changed a row; whether the row it looked for (by id) or the key it
// wanted was there before the statement; for an insert, the id of the row that this very first upload
// made, sent again from the same address within the window ($14 seconds, 0: never), as its reply was
// lost. Inserts that changed nothing while their key was free drew an id that was taken. Rows are
// locked in the order sent: updates by id, inserts by key.
constexpr Statement statements[] = {
    {"tessaro_batch",
     "WITH u AS (SELECT * FROM unnest($1::int4[], $2::text[], $3::text[], $4::int4[], $5::float8[], "
     "$6::text[])"
     "  WITH ORDINALITY AS u (id, pseudo, sent, best, average, platform, n)),"
     " changed AS (UPDATE players p SET best = GREATEST(p.best, u.best), average = u.average,"
     "  platform = u.platform, created_from = NULL FROM u"
     "  WHERE p.id = u.id AND p.pseudo IN (u.pseudo, u.sent) RETURNING p.id, p.pseudo),"
     " i AS (SELECT * FROM unnest($7::int4[], $8::text[], $9::int4[], $10::float8[], $11::text[], "
     "$12::text[],"
     "  $13::text[]) WITH ORDINALITY AS i (id, pseudo, best, average, platform, key, origin, n)),"
     " added AS (INSERT INTO players (id, pseudo, best, average, platform, pseudo_key, created_from, "
     "created_at)"
     "  SELECT id, pseudo, best, average, platform, key, origin, " TESSARO_PG_NOW " FROM i ORDER BY n"
     "  ON CONFLICT DO NOTHING RETURNING id, pseudo_key)"
     " SELECT false, u.n, c.id IS NOT NULL,"
     "  c.id IS NOT NULL OR EXISTS (SELECT 1 FROM players p WHERE p.id = u.id), NULL::int4"
     "  FROM u LEFT JOIN changed c ON c.id = u.id AND c.pseudo IN (u.pseudo, u.sent)"
     " UNION ALL"
     " SELECT true, i.n, a.id IS NOT NULL,"
     "  a.id IS NULL AND EXISTS (SELECT 1 FROM players p WHERE p.pseudo_key = i.key),"
     "  CASE WHEN a.id IS NULL AND $14 > 0 THEN (SELECT p.id FROM players p WHERE p.pseudo_key = i.key"
     "   AND p.pseudo = i.pseudo AND p.best = i.best AND p.average = i.average AND p.platform = i.platform"
     "   AND p.created_from = i.origin AND p.created_at >= " TESSARO_PG_NOW " - $14) END"
     "  FROM i LEFT JOIN added a ON a.id = i.id AND a.pseudo_key = i.key",
     14,
     {int4ArrayType, textArrayType, textArrayType, int4ArrayType, float8ArrayType, textArrayType,
      int4ArrayType, textArrayType, int4ArrayType, float8ArrayType, textArrayType, textArrayType,
      textArrayType, int4Type}},
    {"tessaro_count", "SELECT count(*) FROM players", 0, {}},
    // A proof is stored in a transaction of its own: its row is locked, judged, then the proof saved.
    {"tessaro_proof_row",
     "SELECT pseudo, best, average, platform, proof_score FROM players WHERE id = $1 FOR UPDATE",
     1,
     {int4Type}},
    {"tessaro_proof_save",
     "WITH saved AS (INSERT INTO proofs (id, pseudo, score, frames, version, proof, stored_at)"
     "  VALUES ($1, $2, $3, $4, $5, $6, " TESSARO_PG_NOW ")"
     "  ON CONFLICT (id) DO UPDATE SET pseudo = EXCLUDED.pseudo, score = EXCLUDED.score,"
     "  frames = EXCLUDED.frames, version = EXCLUDED.version, proof = EXCLUDED.proof,"
     "  stored_at = EXCLUDED.stored_at RETURNING id)"
     " UPDATE players SET proof_score = $3 WHERE id IN (SELECT id FROM saved)",
     6,
     {int4Type, textType, int4Type, int8Type, textType, byteaType}},
    {"tessaro_proof_fetch",
     "SELECT pr.proof FROM proofs pr JOIN players p ON p.id = pr.id"
     " WHERE pr.pseudo = $1 AND p.proof_score = p.best AND pr.score = p.best LIMIT 1",
     1,
     {textType}},
};

// The top rows, their number written into the text (see PostgresStore::connect: a prepared statement
// would be planned without knowing it).
constexpr const char* topRows =
    "SELECT pseudo, best, average, platform, proof_score FROM players ORDER BY best DESC, pseudo LIMIT ";
constexpr const char* topVerifiedRows =
    "SELECT pseudo, best, average, platform, proof_score FROM players WHERE proof_score = best"
    " ORDER BY best DESC, pseudo LIMIT ";

// PostgreSQL's text form of an array: {a,b,...}, each text quoted with its quotes and backslashes
// escaped, so no value can end an element or the array.
class ArrayText {
  public:
    void add(std::string_view text) {
        out_ += out_.empty() ? "{\"" : ",\"";
        for (char c : text) {
            if (c == '"' || c == '\\')
                out_ += '\\';
            out_ += c;
        }
        out_ += '"';
    }
    void add(int32_t value) { addNumber(std::to_string(value)); }
    void addNull() { addNumber("NULL"); }
    void add(double value) { addNumber(decimal(value)); }
    const char* text() {
        if (out_.empty())
            return "{}";
        if (out_.back() != '}')
            out_ += '}';
        return out_.c_str();
    }

  private:
    void addNumber(const std::string& number) {
        out_ += out_.empty() ? "{" : ",";
        out_ += number;
    }
    static std::string decimal(double value) {
        char buffer[32];
        auto r = std::to_chars(buffer, buffer + sizeof(buffer), value);
        return std::string(buffer, r.ptr);
    }
    std::string out_;
};

using ResultPtr = std::unique_ptr<PGresult, void (*)(PGresult*)>;

ResultPtr wrap(PGresult* r) {
    return ResultPtr(r, PQclear);
}

// Prefers the result's own message to the connection's, and makes one line of it: trailing
// newlines are cut, inner ones become spaces.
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

// Empty when there is no result or no code, so comparisons with a code simply fail.
std::string sqlState(const PGresult* r) {
    const char* s = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
    return s ? s : "";
}

// PQexec accepts several statements separated by semicolons, which the first schema step and
// setVersion() rely on; PQexecParams would refuse them.
bool exec(PGconn* c, const char* sql, std::string* error) {
    auto r = wrap(PQexec(c, sql));
    auto status = PQresultStatus(r.get());
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK)
        return true;
    if (error)
        *error = errorText(c, r.get());
    return false;
}

void quiet(void*, const char*) {}

// Something (or the end) waits to be read on the socket, right now.
bool readable(int socket) {
    pollfd p{socket, POLLIN, 0};
    return socket >= 0 && ::poll(&p, 1, 0) == 1;
} // notices ("already exists, skipping") are not errors

bool truth(const PGresult* r, int row, int column) {
    const char* v = PQgetvalue(r, row, column);
    return v && v[0] == 't';
}

// Null, malformed or out-of-range text gives 0, as from_chars leaves the value untouched on
// failure.
template <typename T> T integer(const char* text) {
    T value = 0;
    if (text)
        std::from_chars(text, text + std::char_traits<char>::length(text), value);
    return value;
}

// Borrows the connection and runs inside the transaction that upgrade() has opened, so a failing
// step takes the earlier ones back with it.
class PostgresSchema final : public SchemaTarget {
  public:
    explicit PostgresSchema(PGconn* c) : c_(c) {}
    bool run(const char* sql, std::string* error) override { return exec(c_, sql, error); }
    std::optional<int> version(std::string* error) override {
        // An empty table gives 0, meaning no step has been applied yet.
        auto r = wrap(PQexec(c_, "SELECT coalesce(max(version), 0) FROM tessaro_schema"));
        if (PQresultStatus(r.get()) != PGRES_TUPLES_OK || PQntuples(r.get()) != 1) {
            if (error)
                *error = errorText(c_, r.get());
            return std::nullopt;
        }
        return integer<int>(PQgetvalue(r.get(), 0, 0));
    }
    bool setVersion(int version, std::string* error) override {
        // Replacing the row keeps a single version in the table; the surrounding transaction keeps
        // others from seeing it empty.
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
            // The length is taken from libpq and not searched for; an SQL NULL comes out as an
            // empty string.
            for (int j = 0; j < PQnfields(r.get()); ++j)
                row.emplace_back(PQgetvalue(r.get(), i, j), static_cast<size_t>(PQgetlength(r.get(), i, j)));
        }
        return true;
    }

  private:
    // Null (and error) unless the statement succeeded.
    ResultPtr params(const char* sql, std::span<const std::string> parameters, std::string* error) {
        // The pointers lead into the caller's strings, which stay alive through the call. No types
        // are given, so the server infers them.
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

std::unique_ptr<PostgresStore> PostgresStore::open(const std::string& uri, IdSource ids, std::string* error,
                                                   std::span<const SchemaStep> schema) {
    // Any early return below destroys the store, which closes the connection.
    std::unique_ptr<PostgresStore> store(new PostgresStore(uri, std::move(ids)));
    if (!store->connect(error) || !store->upgrade(schema, error))
        return nullptr;
    // Comes after the upgrade because preparing a statement needs its tables and columns to exist.
    // Prepared statements belong to the session, so ready() makes them again after a reconnect.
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

std::unique_ptr<ScoreStore> PostgresStore::another(std::string* error) {
    // The schema is this connection's business: the new one only connects and prepares its statements.
    std::unique_ptr<PostgresStore> store(new PostgresStore(uri_, idSource()));
    store->setResendWindow(resendWindow_);
    std::string why;
    if (!store->ready(&why)) {
        if (error)
            *error = why.empty() ? "cannot connect" : why;
        return nullptr;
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
    // Every prepared statement keeps one plan: left to choose, PostgreSQL plans the batch again and
    // again for its values (nearly a third of its time under 200 clients), and a plan that does not depend on
    // the batch's arrays is as good for any of them. The table's top, whose best plan depends on how
    // many rows it reads, is not prepared.
    return exec(conn_, "SET synchronous_commit TO on; SET plan_cache_mode TO force_generic_plan", error);
}

bool PostgresStore::lost() const {
    return !conn_ || PQstatus(conn_) != CONNECTION_OK;
}

bool PostgresStore::ready(std::string* error) {
    // Whatever the server said since the last statement is read first: a session it ended meanwhile
    // (a restart, an administrator) is found here, before a batch is sent on it, so the batch goes on
    // a new connection instead of failing with nobody knowing whether it committed.
    for (int reads = 0; !lost() && reads < 4 && readable(PQsocket(conn_)); ++reads)
        if (PQconsumeInput(conn_) != 1) {
            PQfinish(conn_);
            conn_ = nullptr;
        }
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
    // The advisory lock is held until the transaction ends, so a waiting instance reads the
    // version after the first one has committed and finds the work done. PostgreSQL rolls back
    // table changes like any others, so the steps apply together or not at all.
    bool ok = exec(conn_, "BEGIN", error) && exec(conn_, lockSchema, error) &&
              exec(conn_, versionTable, error) && upgradeSchema(target, schema, &schemaNote_, error) &&
              exec(conn_, "COMMIT", error);
    if (!ok)
        exec(conn_, "ROLLBACK", nullptr);
    return ok;
}

bool PostgresStore::sessionEnded(const PGresult* r) const {
    // The server can announce the end before libpq notices the closed socket. Class 08 is a
    // connection failure and 57P a shutdown or crash, such as 57P01; a cancelled query, 57014,
    // does not match and leaves the session in use.
    const std::string state = sqlState(r);
    return lost() || state.rfind("08", 0) == 0 || state.rfind("57P", 0) == 0;
}

void PostgresStore::dropIfEnded(const PGresult* r) {
    if (conn_ && sessionEnded(r)) {
        PQfinish(conn_);
        // Null counts as lost, so the next ready() connects anew. Callers take the error text
        // first, as it may come from this connection.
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
        // A single null merely separates two answers, so the count starts over whenever a result
        // comes.
        nulls = r ? 0 : nulls + 1;
        PQclear(r);
    }
    PQexitPipelineMode(conn_);
    // After a failed statement the COMMIT was skipped and the transaction is still open in its
    // failed state; it must end before the connection can be used again.
    if (!lost() && PQtransactionStatus(conn_) != PQTRANS_IDLE)
        exec(conn_, "ROLLBACK", nullptr);
}

PostgresStore::Attempt PostgresStore::send(const char* const* values, ResultPtr& answer, std::string* why) {
    // One pipeline, one round trip: BEGIN, the batch, COMMIT. The explicit transaction tells a session
    // lost before the COMMIT's answer (nothing committed: the batch goes again on a new connection)
    // from one lost during it (nobody knows: nobody is told it was stored).
    if (PQenterPipelineMode(conn_) != 1) {
        *why = errorText(conn_, nullptr);
        return lost() ? Attempt::Retry : Attempt::Failed;
    }
    const bool sent = PQsendQueryParams(conn_, "BEGIN", 0, nullptr, nullptr, nullptr, nullptr, 0) == 1 &&
                      PQsendQueryPrepared(conn_, "tessaro_batch", 14, values, nullptr, nullptr, 0) == 1;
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
    Attempt status = Attempt::Committed;
    bool ended = false;
    for (int k = 0; k < 3; ++k) { // BEGIN, the batch, COMMIT
        PGresult* raw = nextResult();
        if (!raw) {
            *why = errorText(conn_, nullptr);
            ended = true;
            status = Attempt::Failed; // lost before the COMMIT's answer: it may or may not have committed
            break;
        }
        ResultPtr result = wrap(raw);
        if (status != Attempt::Committed)
            continue; // the answers after a failure only say they were skipped
        const ExecStatusType st = PQresultStatus(result.get());
        if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) {
            // An error before the COMMIT's answer means the server stopped short of it: nothing of this
            // transaction is committed. The answers come in order, so this holds even when the error is
            // the session being ended.
            *why = errorText(conn_, result.get());
            const std::string state = sqlState(result.get());
            ended = ended || sessionEnded(result.get());
            if (state == "40001" || state == "40P01")
                status = Attempt::Retry; // rolled back: safe to run again
            else if (k == 2)
                status = Attempt::Failed; // the COMMIT refused, or (the session ended) unknown
            else if (ended)
                status = Attempt::Retry;
            else
                status = k == 1 ? Attempt::Refused : Attempt::Failed;
            continue;
        }
        if (k == 1)
            answer = std::move(result);
        else if (k == 2 && std::string_view(PQcmdStatus(result.get())) != "COMMIT") {
            *why = "the transaction was rolled back";
            status = Attempt::Failed;
        }
    }
    if (!ended) {
        PGresult* sync = nextResult();
        if ((!sync || PQresultStatus(sync) != PGRES_PIPELINE_SYNC) && status == Attempt::Committed) {
            *why = errorText(conn_, nullptr);
            status = Attempt::Failed;
        }
        PQclear(sync);
    }
    abandonPipeline();
    if (ended) {
        // The session is over even if libpq has not seen the end yet: the next batch connects anew.
        PQfinish(conn_);
        conn_ = nullptr;
    }
    return status;
}

PostgresStore::Attempt PostgresStore::attempt(std::span<const Upload> uploads,
                                              const std::vector<size_t>& pending,
                                              std::vector<StoreOutcome>& outcomes, std::vector<size_t>& again,
                                              std::string* why) {
    // Uploads of one row (the same id and pseudo as sent) or of one key go as one: an update takes the
    // best of theirs and the last one's average and platform, as their updates one after the other
    // would. Of inserts of one key only the first can win it; the very same first upload again (its
    // reply lost) gets what the first got, any other finds the key taken.
    struct Sent {
        size_t first;             // the upload whose values (and drawn id) went
        std::vector<size_t> more; // uploads answered with it
    };
    std::vector<Sent> updates, inserts;
    std::vector<std::string> keys; // of the inserts, in their order
    auto sentPseudo = [&](size_t i) -> const std::string& {
        return uploads[i].sentPseudo.empty() ? uploads[i].pseudo : uploads[i].sentPseudo;
    };
    auto sameFirstUpload = [&](const Upload& a, const Upload& b) {
        return resendWindow_.count() > 0 && !a.from.empty() && a.from == b.from && a.pseudo == b.pseudo &&
               a.best == b.best && a.average == b.average && a.platform == b.platform;
    };
    {
        std::vector<size_t> byRow, byKey;
        for (size_t i : pending)
            (uploads[i].id ? byRow : byKey).push_back(i);
        std::stable_sort(byRow.begin(), byRow.end(), [&](size_t a, size_t b) {
            return std::tie(*uploads[a].id, uploads[a].pseudo) < std::tie(*uploads[b].id, uploads[b].pseudo);
        });
        for (size_t i : byRow) {
            if (!updates.empty()) {
                const size_t last = updates.back().first;
                if (*uploads[last].id == *uploads[i].id && uploads[last].pseudo == uploads[i].pseudo) {
                    // The same row sent in other bytes could match the row twice in one statement: the
                    // next one takes it.
                    if (sentPseudo(last) == sentPseudo(i))
                        updates.back().more.push_back(i);
                    else
                        again.push_back(i);
                    continue;
                }
            }
            updates.push_back({i, {}});
        }
        std::vector<std::pair<std::string, size_t>> keyed;
        for (size_t i : byKey)
            keyed.emplace_back(pseudoKey(uploads[i].pseudo), i);
        std::stable_sort(keyed.begin(), keyed.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (auto& [key, i] : keyed) {
            if (!keys.empty() && keys.back() == key) {
                if (sameFirstUpload(uploads[inserts.back().first], uploads[i]))
                    inserts.back().more.push_back(i);
                else
                    outcomes[i] = {StoreResult::PseudoTaken, 0, describe(StoreResult::PseudoTaken)};
                continue;
            }
            const int32_t drawn = drawId();
            if (drawn <= 0) {
                outcomes[i] = {StoreResult::Failed, 0, "no usable id was drawn"};
                continue;
            }
            outcomes[i].id = drawn;
            inserts.push_back({i, {}});
            keys.push_back(std::move(key));
        }
    }
    if (updates.empty() && inserts.empty())
        return Attempt::Committed;

    ArrayText ids, pseudos, sent, bests, averages, platforms;
    for (const Sent& s : updates) {
        const Upload& u = uploads[s.first];
        int32_t best = u.best;
        size_t last = s.first;
        for (size_t i : s.more) {
            best = std::max(best, uploads[i].best);
            last = i;
        }
        ids.add(*u.id), pseudos.add(u.pseudo), sent.add(sentPseudo(s.first)), bests.add(best);
        averages.add(uploads[last].average), platforms.add(uploads[last].platform);
    }
    ArrayText newIds, newPseudos, newBests, newAverages, newPlatforms, newKeys, origins;
    for (size_t k = 0; k < inserts.size(); ++k) {
        const Upload& u = uploads[inserts[k].first];
        newIds.add(outcomes[inserts[k].first].id), newPseudos.add(u.pseudo), newBests.add(u.best);
        newAverages.add(u.average), newPlatforms.add(u.platform), newKeys.add(keys[k]);
        if (u.from.empty())
            origins.addNull(); // never sent again
        else
            origins.add(u.from);
    }
    const std::string window = std::to_string(resendWindow_.count());
    const char* values[] = {ids.text(),      pseudos.text(),     sent.text(),         bests.text(),
                            averages.text(), platforms.text(),   newIds.text(),       newPseudos.text(),
                            newBests.text(), newAverages.text(), newPlatforms.text(), newKeys.text(),
                            origins.text(),  window.c_str()};
    ResultPtr r = wrap(nullptr);
    if (Attempt a = send(values, r, why); a != Attempt::Committed)
        return a;
    if (PQntuples(r.get()) != static_cast<int>(updates.size() + inserts.size()) || PQnfields(r.get()) != 5) {
        *why = "unexpected answer to a batch";
        return Attempt::Failed;
    }
    for (int row = 0; row < PQntuples(r.get()); ++row) {
        const bool insert = truth(r.get(), row, 0);
        const auto n = integer<size_t>(PQgetvalue(r.get(), row, 1));
        const std::vector<Sent>& list = insert ? inserts : updates;
        if (n < 1 || n > list.size()) {
            *why = "unexpected answer to a batch";
            return Attempt::Failed;
        }
        const Sent& s = list[n - 1];
        const bool changed = truth(r.get(), row, 2), present = truth(r.get(), row, 3);
        StoreOutcome outcome;
        if (changed) {
            outcome = {StoreResult::Stored, insert ? outcomes[s.first].id : *uploads[s.first].id, {}};
        } else if (insert && !PQgetisnull(r.get(), row, 4)) {
            outcome = {StoreResult::Stored, integer<int32_t>(PQgetvalue(r.get(), row, 4)), {}, true};
        } else if (insert && !present) {
            // Its drawn id was taken: it goes again with another, and the same uploads with it.
            again.push_back(s.first);
            again.insert(again.end(), s.more.begin(), s.more.end());
            continue;
        } else {
            StoreResult result = insert    ? StoreResult::PseudoTaken
                                 : present ? StoreResult::PseudoMismatch
                                           : StoreResult::UnknownId;
            outcome = {result, 0, describe(result)};
        }
        outcomes[s.first] = outcome;
        for (size_t i : s.more) {
            outcomes[i] = outcome;
            // The same first upload again: the row is the first one's.
            outcomes[i].resent = outcomes[i].resent || (insert && outcome.result == StoreResult::Stored);
        }
    }
    return Attempt::Committed;
}

void PostgresStore::commit(std::span<const Upload> uploads, std::vector<StoreOutcome>& outcomes) {
    outcomes.assign(uploads.size(), {});
    std::vector<size_t> pending(uploads.size());
    for (size_t i = 0; i < uploads.size(); ++i)
        pending[i] = i;
    std::string why;
    auto failPending = [&] {
        for (size_t i : pending)
            outcomes[i] = {StoreResult::Failed, 0, why};
    };
    int retries = 0, collisions = 0;
    while (!pending.empty()) {
        if (!ready(&why))
            return failPending();
        std::vector<size_t> again;
        switch (attempt(uploads, pending, outcomes, again, &why)) {
        case Attempt::Committed:
            // Rare: a drawn id was taken. Those uploads go again with new ones.
            pending = std::move(again);
            if (!pending.empty() && ++collisions > 8) {
                why = "no free id was drawn";
                return failPending();
            }
            continue;
        case Attempt::Refused:
            // One upload broke a rule of the database, and took its batch with it: each goes alone, so
            // that only the broken one fails.
            if (pending.size() == 1)
                return failPending();
            for (size_t i : pending) {
                std::vector<StoreOutcome> alone;
                commit(uploads.subspan(i, 1), alone);
                outcomes[i] = std::move(alone.front());
            }
            return;
        case Attempt::Retry:
            if (++retries > 3)
                return failPending();
            continue;
        case Attempt::Failed:
            return failPending();
        }
    }
}

namespace {

// pseudo, best, average, platform, proof_score.
TableRow readRow(const PGresult* r, int i) {
    TableRow row;
    row.pseudo.assign(PQgetvalue(r, i, 0), static_cast<size_t>(PQgetlength(r, i, 0)));
    row.best = integer<int32_t>(PQgetvalue(r, i, 1));
    const char* average = PQgetvalue(r, i, 2);
    std::from_chars(average, average + PQgetlength(r, i, 2), row.average);
    row.platform.assign(PQgetvalue(r, i, 3), static_cast<size_t>(PQgetlength(r, i, 3)));
    if (!PQgetisnull(r, i, 4))
        row.proven = integer<int32_t>(PQgetvalue(r, i, 4));
    return row;
}

} // namespace

bool PostgresStore::top(int limit, std::vector<TableRow>& rows, std::string* error) {
    return readTop(topRows, limit, rows, error);
}

bool PostgresStore::topVerified(int limit, std::vector<TableRow>& rows, std::string* error) {
    return readTop(topVerifiedRows, limit, rows, error);
}

bool PostgresStore::readTop(const char* query, int limit, std::vector<TableRow>& rows, std::string* error) {
    rows.clear();
    std::string why;
    const std::string sql = query + std::to_string(std::max(limit, 0)); // a number, nothing else
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!ready(&why))
            break;
        auto r = wrap(PQexecParams(conn_, sql.c_str(), 0, nullptr, nullptr, nullptr, nullptr, 0));
        if (PQresultStatus(r.get()) != PGRES_TUPLES_OK) {
            why = errorText(conn_, r.get());
            dropIfEnded(r.get());
            continue; // a lost connection is opened again once
        }
        for (int i = 0; i < PQntuples(r.get()); ++i)
            rows.push_back(readRow(r.get(), i));
        return true;
    }
    if (error)
        *error = why;
    return false;
}

ProofOutcome PostgresStore::storeProof(const ProvenRun& run) {
    ProofOutcome outcome;
    std::string why;
    // Before its COMMIT is sent nothing of it is committed: a lost session or a deadlock is tried again
    // on a new connection. A COMMIT whose answer is lost leaves it unknown: it fails (the game may send
    // it again, and the same proof again changes nothing more).
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (!ready(&why))
            break;
        bool again = false;
        auto failed = [&](const PGresult* r) {
            why = errorText(conn_, r);
            const std::string state = sqlState(r);
            again = state == "40001" || state == "40P01" || sessionEnded(r);
            dropIfEnded(r);
            if (conn_ && PQtransactionStatus(conn_) != PQTRANS_IDLE)
                exec(conn_, "ROLLBACK", nullptr);
        };
        {
            auto r = wrap(PQexec(conn_, "BEGIN"));
            if (PQresultStatus(r.get()) != PGRES_COMMAND_OK) {
                failed(r.get());
                if (again)
                    continue;
                break;
            }
        }
        const std::string id = std::to_string(run.id);
        {
            const char* values[] = {id.c_str()};
            auto r = wrap(PQexecPrepared(conn_, "tessaro_proof_row", 1, values, nullptr, nullptr, 0));
            if (PQresultStatus(r.get()) != PGRES_TUPLES_OK) {
                failed(r.get());
                if (again)
                    continue;
                break;
            }
            outcome = {};
            if (PQntuples(r.get()) == 0) {
                outcome.result = ProofResult::UnknownId;
            } else {
                outcome.row = readRow(r.get(), 0);
                const std::string& sent = run.sentPseudo.empty() ? run.pseudo : run.sentPseudo;
                if (outcome.row.pseudo != run.pseudo && outcome.row.pseudo != sent)
                    outcome.result = ProofResult::PseudoMismatch;
            }
        }
        if (outcome.result == ProofResult::UnknownId || outcome.result == ProofResult::PseudoMismatch) {
            exec(conn_, "ROLLBACK", nullptr);
            outcome.row = {};
            return outcome;
        }
        outcome.kept = proofReplaces(run.score, outcome.row.best, outcome.row.proven);
        if (outcome.kept) {
            const std::string score = std::to_string(run.score), frames = std::to_string(run.frames);
            const std::string& proof = run.proof ? *run.proof : std::string();
            const char* values[] = {id.c_str(),     outcome.row.pseudo.c_str(), score.c_str(),
                                    frames.c_str(), run.version.c_str(),        proof.data()};
            const int lengths[] = {0, 0, 0, 0, 0, static_cast<int>(proof.size())};
            const int formats[] = {0, 0, 0, 0, 0, 1}; // the proof goes as bytes, unescaped
            auto r = wrap(PQexecPrepared(conn_, "tessaro_proof_save", 6, values, lengths, formats, 0));
            if (PQresultStatus(r.get()) != PGRES_COMMAND_OK) {
                failed(r.get());
                if (again)
                    continue;
                break;
            }
            outcome.row.proven = run.score;
        }
        auto r = wrap(PQexec(conn_, "COMMIT"));
        if (PQresultStatus(r.get()) != PGRES_COMMAND_OK ||
            std::string_view(PQcmdStatus(r.get())) != "COMMIT") {
            why = errorText(conn_, r.get());
            dropIfEnded(r.get());
            break;
        }
        outcome.result = run.score == outcome.row.best ? ProofResult::Marked : ProofResult::Unmarked;
        return outcome;
    }
    outcome = {};
    outcome.error = why;
    return outcome;
}

ProofLookup PostgresStore::markedProof(const std::string& pseudo, std::string& proof, std::string* error) {
    std::string why;
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!ready(&why))
            break;
        const char* values[] = {pseudo.c_str()};
        const int lengths[] = {static_cast<int>(pseudo.size())};
        const int formats[] = {0};
        // Binary results: the proof's bytes as they are.
        auto r = wrap(PQexecPrepared(conn_, "tessaro_proof_fetch", 1, values, lengths, formats, 1));
        if (PQresultStatus(r.get()) != PGRES_TUPLES_OK) {
            why = errorText(conn_, r.get());
            dropIfEnded(r.get());
            continue;
        }
        if (PQntuples(r.get()) == 0)
            return ProofLookup::None;
        proof.assign(PQgetvalue(r.get(), 0, 0), static_cast<size_t>(PQgetlength(r.get(), 0, 0)));
        return ProofLookup::Found;
    }
    if (error)
        *error = why;
    return ProofLookup::Failed;
}

// Gives -1 when the count could not be read, which keeps it apart from 0 for an empty table.
// Unlike top(), it does not try a second time.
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
