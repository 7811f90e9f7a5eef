#pragma once
// The PostgreSQL back end (libpq), so that any number of server instances serve one leaderboard. The
// rules live in the database: the id is the primary key, the pseudo is unique, and each upload is one
// statement that changes the one row it may change or nothing, so instances never check and then
// write. A batch is one prepared statement over arrays (one round trip, its own transaction); the
// session runs with synchronous_commit on, so its answer comes once its WAL is flushed. Rows of a batch
// are locked in id order and keys in key order, so that two instances' batches take them in the same
// order; a deadlock or a serialization failure is retried, and a lost connection is opened again.
#include <span>

#include "server/schema.hpp"
#include "server/store.hpp"

struct pg_conn;
struct pg_result;

namespace tessaro::server {

std::span<const SchemaStep> postgresSchema();

class PostgresStore final : public ScoreStore {
  public:
    // uri: "postgresql://user@host:port/database?..." as libpq reads it; a password is better kept in
    // PGPASSWORD or ~/.pgpass than on a command line.
    static std::unique_ptr<PostgresStore> open(const std::string& uri, IdSource ids, std::string* error,
                                               std::span<const SchemaStep> schema = postgresSchema());
    ~PostgresStore() override;

    void commit(std::span<const Upload> uploads, std::vector<StoreOutcome>& outcomes) override;
    bool top(int limit, std::vector<TableRow>& rows, std::string* error = nullptr) override;
    bool topVerified(int limit, std::vector<TableRow>& rows, std::string* error = nullptr) override;
    ProofOutcome storeProof(const ProvenRun& run) override;
    ProofLookup markedProof(const std::string& pseudo, std::string& proof, std::string* error) override;
    int64_t rowCount() override;
    const char* kind() const override { return "PostgreSQL"; }
    std::unique_ptr<ScoreStore> another(std::string* error) override;

  private:
    enum class Attempt {
        Committed,
        Refused, // the statement broke a rule of the database: nothing committed
        Retry,   // deadlock or serialization failure: nothing committed, safe to run again
        Failed,  // nothing committed, or (lost on the way) unknown: no upload is acknowledged
    };

    PostgresStore(std::string uri, IdSource ids) : ScoreStore(std::move(ids)), uri_(std::move(uri)) {}
    bool connect(std::string* error);
    bool ready(std::string* error); // connected, reconnecting once when the connection was lost
    bool upgrade(std::span<const SchemaStep> schema, std::string* error);
    // One statement for the uploads at pending's indexes; again gets the inserts whose drawn id was
    // taken.
    Attempt attempt(std::span<const Upload> uploads, const std::vector<size_t>& pending,
                    std::vector<StoreOutcome>& outcomes, std::vector<size_t>& again, std::string* why);
    // Runs the batch statement with these parameters in a transaction of its own; answer gets its rows.
    Attempt send(const char* const* values, std::unique_ptr<pg_result, void (*)(pg_result*)>& answer,
                 std::string* why);
    pg_result* nextResult();
    bool readTop(const char* query, int limit, std::vector<TableRow>& rows, std::string* error);
    void abandonPipeline();
    // The error says the session is over (or libpq knows it is); dropIfEnded then forgets it.
    bool sessionEnded(const pg_result* r) const;
    void dropIfEnded(const pg_result* r);
    bool lost() const;

    std::string uri_;
    pg_conn* conn_ = nullptr;
};

} // namespace tessaro::server
