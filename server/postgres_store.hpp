#pragma once
// The PostgreSQL back end (libpq), so that any number of server instances serve one leaderboard. The
// rules live in the database: the id is the primary key, the pseudo is unique, and each upload is one
// statement that changes the one row it may change or nothing, so instances never check and then
// write. A batch is one transaction sent as a pipeline (one round trip, then the commit); the session
// runs with synchronous_commit on, so a commit returns once its WAL is flushed. Uploads of a batch are
// sent in pseudo order, so that two instances' batches lock rows in the same order; a deadlock or a
// serialization failure is retried, and a lost connection is opened again.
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
    int64_t rowCount() override;
    const char* kind() const override { return "PostgreSQL"; }

  private:
    enum class Attempt {
        Committed,
        BadUpload, // one upload's statement failed: the batch goes again without it
        Retry,     // deadlock, serialization failure, or the connection was lost before the commit
        Failed,    // nothing committed, or (lost during the commit) unknown: no upload is acknowledged
    };
    struct Round;

    PostgresStore(std::string uri, IdSource ids) : ScoreStore(std::move(ids)), uri_(std::move(uri)) {}
    bool connect(std::string* error);
    bool ready(std::string* error); // connected, reconnecting once when the connection was lost
    bool upgrade(std::span<const SchemaStep> schema, std::string* error);
    // One transaction for the uploads at order's indexes; again gets the inserts whose drawn id was
    // taken, bad the upload whose statement failed.
    Attempt attempt(std::span<const Upload> uploads, const std::vector<size_t>& order,
                    std::vector<StoreOutcome>& outcomes, std::vector<size_t>& again, size_t* bad,
                    std::string* why);
    Attempt readRound(Round& round, std::span<const Upload> uploads, std::vector<StoreOutcome>& outcomes,
                      size_t* bad, std::string* why);
    pg_result* nextResult();
    // The error says the session is over (or libpq knows it is); dropIfEnded then forgets it.
    bool sessionEnded(const pg_result* r) const;
    void dropIfEnded(const pg_result* r);
    void abandonPipeline();
    bool lost() const;

    std::string uri_;
    pg_conn* conn_ = nullptr;
    bool broken_ = false; // the session ended during the last round
};

} // namespace tessaro::server
