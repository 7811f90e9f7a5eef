#pragma once
// The SQLite back end: one file in WAL mode with synchronous=FULL, so a commit is on disk when it
// returns. A batch is one BEGIN IMMEDIATE transaction, which holds the file's write lock: other
// processes sharing the file wait for it (up to the busy time-out) instead of interleaving.
#include <span>

#include "server/schema.hpp"
#include "server/store.hpp"

struct sqlite3;
struct sqlite3_stmt;

namespace tessaro::server {

// Version 1 is the table every earlier server created: a file from before versions is adopted as is.
std::span<const SchemaStep> sqliteSchema();

class SqliteStore final : public ScoreStore {
  public:
    static std::unique_ptr<SqliteStore> open(const std::string& path, IdSource ids, std::string* error,
                                             std::span<const SchemaStep> schema = sqliteSchema());
    ~SqliteStore() override;

    void commit(std::span<const Upload> uploads, std::vector<StoreOutcome>& outcomes) override;
    bool top(int limit, std::vector<TableRow>& rows, std::string* error = nullptr) override;
    bool topVerified(int limit, std::vector<TableRow>& rows, std::string* error = nullptr) override;
    ProofOutcome storeProof(const ProvenRun& run) override;
    ProofLookup markedProof(const std::string& pseudo, std::string& proof, std::string* error) override;
    int64_t rowCount() override;
    const char* kind() const override { return "SQLite"; }

  private:
    explicit SqliteStore(IdSource ids) : ScoreStore(std::move(ids)) {}
    bool prepare(std::string* error);
    bool upgrade(std::span<const SchemaStep> schema, std::string* error);
    // One upload inside the open transaction; false when the transaction itself is gone.
    bool apply(const Upload& upload, StoreOutcome& outcome);
    bool readTop(sqlite3_stmt* query, int limit, std::vector<TableRow>& rows, std::string* error);
    std::string lastError() const;

    sqlite3* db_ = nullptr;
    sqlite3_stmt* begin_ = nullptr;
    sqlite3_stmt* commit_ = nullptr;
    sqlite3_stmt* rollback_ = nullptr;
    sqlite3_stmt* idExists_ = nullptr;
    sqlite3_stmt* keyHolder_ = nullptr;
    sqlite3_stmt* insert_ = nullptr;
    sqlite3_stmt* update_ = nullptr;
    sqlite3_stmt* top_ = nullptr;
    sqlite3_stmt* topVerified_ = nullptr;
    sqlite3_stmt* count_ = nullptr;
    sqlite3_stmt* proofRow_ = nullptr;
    sqlite3_stmt* saveProof_ = nullptr;
    sqlite3_stmt* markRow_ = nullptr;
    sqlite3_stmt* markedProof_ = nullptr;
};

} // namespace tessaro::server
