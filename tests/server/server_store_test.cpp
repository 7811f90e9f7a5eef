// The upload rules, batches, the table query and schema versions, on both back ends; then what is
// particular to each.
#include <filesystem>
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <thread>
#include <unistd.h>

#include "server/postgres_store.hpp"
#include "server/sqlite_store.hpp"
#include "tests/server/backends.hpp"
#include "tests/server/eventually.hpp"

namespace tessaro::server {
namespace {

Upload upload(std::string pseudo, int32_t best, double average, std::optional<int32_t> id = std::nullopt,
              std::string platform = "Android") {
    return {std::move(pseudo), best, average, std::move(platform), id};
}

// A first upload as the server hands it over: from an address.
Upload firstFrom(std::string address, std::string pseudo, int32_t best, double average,
                 std::string platform = "Android") {
    Upload u = upload(std::move(pseudo), best, average, std::nullopt, std::move(platform));
    u.from = std::move(address);
    return u;
}

// Ids drawn from a fixed list, so collisions can be staged.
ScoreStore::IdSource scripted(std::vector<int32_t> ids) {
    auto state = std::make_shared<std::pair<std::vector<int32_t>, size_t>>(std::move(ids), 0);
    return [state] { return state->first[state->second++ % state->first.size()]; };
}

std::filesystem::path tempFile(const std::string& name) {
    auto path = std::filesystem::temp_directory_path() /
                ("tessaro-" + name + "-" + std::to_string(::getpid()) + ".db");
    for (const char* suffix : {"", "-wal", "-shm"})
        std::filesystem::remove(path.string() + suffix);
    return path;
}

void removeFile(const std::filesystem::path& path) {
    testing::removeSqliteFiles(path);
}

using testing::Backend;

class Store : public testing::OnEachBackend {
  protected:
    void SetUp() override {
        OnEachBackend::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        reopen(scripted({101, 102, 103, 104, 105, 106, 107, 108}));
    }
    void TearDown() override {
        store.reset();
        OnEachBackend::TearDown();
    }
    // Opens the same database again, with the given ids and schema steps (the back end's own when empty).
    std::unique_ptr<ScoreStore> open(ScoreStore::IdSource ids, std::span<const SchemaStep> steps,
                                     std::string* error) {
        if (GetParam() == Backend::Postgres)
            return PostgresStore::open(where, std::move(ids), error,
                                       steps.empty() ? postgresSchema() : steps);
        return SqliteStore::open(where, std::move(ids), error, steps.empty() ? sqliteSchema() : steps);
    }
    void reopen(ScoreStore::IdSource ids, std::span<const SchemaStep> steps = {}) {
        store.reset();
        std::string error;
        store = open(std::move(ids), steps, &error);
        ASSERT_TRUE(store) << error;
    }
    std::vector<TableRow> top(int limit = 100) {
        std::vector<TableRow> rows;
        EXPECT_TRUE(store->top(limit, rows));
        return rows;
    }
    std::span<const SchemaStep> schema() const {
        return GetParam() == Backend::Postgres ? postgresSchema() : sqliteSchema();
    }
    int latest() const { return schema().back().version; }
    // Statements run on the database directly, as an older server or an operator would.
    void runSql(const std::string& sql) {
        if (GetParam() == Backend::Postgres) {
            PGconn* c = PQconnectdb(where.c_str());
            PGresult* r = PQexec(c, sql.c_str());
            EXPECT_EQ(PQresultStatus(r), PGRES_COMMAND_OK) << PQerrorMessage(c);
            PQclear(r);
            PQfinish(c);
        } else {
            sqlite3* db = nullptr;
            ASSERT_EQ(sqlite3_open(where.c_str(), &db), SQLITE_OK);
            EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
                << sqlite3_errmsg(db);
            sqlite3_close(db);
        }
    }

    // The first column of the first row of a query run on the database directly ("" when none).
    std::string queryOne(const std::string& sql) {
        std::string out;
        if (GetParam() == Backend::Postgres) {
            PGconn* c = PQconnectdb(where.c_str());
            PGresult* r = PQexec(c, sql.c_str());
            EXPECT_EQ(PQresultStatus(r), PGRES_TUPLES_OK) << PQerrorMessage(c);
            if (PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) > 0)
                out = PQgetvalue(r, 0, 0);
            PQclear(r);
            PQfinish(c);
        } else {
            sqlite3* db = nullptr;
            EXPECT_EQ(sqlite3_open(where.c_str(), &db), SQLITE_OK);
            sqlite3_stmt* st = nullptr;
            EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
            if (st && sqlite3_step(st) == SQLITE_ROW && sqlite3_column_text(st, 0))
                out = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            sqlite3_finalize(st);
            sqlite3_close(db);
        }
        return out;
    }

    std::unique_ptr<ScoreStore> store;
};

INSTANTIATE_TEST_SUITE_P(Backends, Store, ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         testing::backendName);

TEST_P(Store, FirstUploadGetsAnIdAndLaterOnesKeepItAndTheHigherBest) {
    int32_t id = 0;
    ASSERT_EQ(store->upload(upload("runner01", 400, 80.5), &id), StoreResult::Stored);
    EXPECT_EQ(id, 101);
    int32_t again = 0;
    ASSERT_EQ(store->upload(upload("runner01", 300, 70.0, id, "IOS"), &again), StoreResult::Stored);
    EXPECT_EQ(again, id);
    auto rows = top();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].best, 400); // the higher best stays
    EXPECT_EQ(rows[0].average, 70.0);
    EXPECT_EQ(rows[0].platform, "IOS");
    ASSERT_EQ(store->upload(upload("runner01", 450, 71.0, id), &again), StoreResult::Stored);
    EXPECT_EQ(top()[0].best, 450);
}

TEST_P(Store, UploadsThatWouldTouchAnotherRowAreRefusedAndChangeNothing) {
    int32_t alpha = 0, beta = 0;
    ASSERT_EQ(store->upload(upload("alpha7", 120, 35.5), &alpha), StoreResult::Stored);
    ASSERT_EQ(store->upload(upload("beta9", 90, 40.25), &beta), StoreResult::Stored);
    int32_t id = -1;
    std::string error;
    EXPECT_EQ(store->upload(upload("alpha7", 999, 1, 4242), &id, &error), StoreResult::UnknownId);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(store->upload(upload("mallory", 999, 1, beta), &id), StoreResult::PseudoMismatch);
    EXPECT_EQ(store->upload(upload("Beta9x", 999, 1, beta), &id), StoreResult::PseudoMismatch);
    EXPECT_EQ(store->upload(upload("beta9", 999, 1), &id), StoreResult::PseudoTaken);
    EXPECT_EQ(id, -1);
    auto rows = top();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].pseudo, "alpha7");
    EXPECT_EQ(rows[0].best, 120);
    EXPECT_EQ(rows[1].best, 90);
    EXPECT_EQ(rows[1].average, 40.25);
    EXPECT_EQ(store->rowCount(), 2);
}

TEST_P(Store, PseudosThatDifferOnlyInLetterCaseAreOnePseudo) {
    int32_t beta = 0, id = 0;
    ASSERT_EQ(store->upload(upload("beta9", 90, 40.25), &beta), StoreResult::Stored);
    ASSERT_EQ(store->upload(upload("\xC3\xA9lan01", 80, 1), &id), StoreResult::Stored); // élan01
    ASSERT_EQ(store->upload(upload("\xCF\x83\xCE\xBF\xCF\x86\xCE\xB9\xCE\xB1\xCF\x82", 70, 1), &id), // σοφιας
              StoreResult::Stored);
    for (const char* variant : {"BETA9", "Beta9", "\xC3\x89LAN01",                     // ÉLAN01
                                "\xCE\xA3\xCE\x9F\xCE\xA6\xCE\x99\xCE\x91\xCE\xA3"}) { // ΣΟΦΙΑΣ
        EXPECT_EQ(store->upload(upload(variant, 999, 1), &id), StoreResult::PseudoTaken) << variant;
    }
    // The row keeps the letters its player typed, and only its own spelling updates it.
    EXPECT_EQ(store->upload(upload("BETA9", 95, 1, beta), &id), StoreResult::PseudoMismatch);
    EXPECT_EQ(store->upload(upload("beta9", 95, 1, beta), &id), StoreResult::Stored);
    auto rows = top();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].pseudo, "beta9");
    EXPECT_EQ(rows[0].best, 95);
    EXPECT_EQ(store->upload(upload("beta99", 1, 1), &id), StoreResult::Stored);
}

TEST_P(Store, LookAlikePseudosAreOnePseudo) {
    for (const char* held : {"runner01", "cocoa", "caf\xC3\xA9x", "final"}) // café x
        ASSERT_EQ(store->upload(upload(held, 10, 1), nullptr), StoreResult::Stored) << held;
    const char* fullWidth = "\xEF\xBC\xB2\xEF\xBC\xB5\xEF\xBC\xAE\xEF\xBC\xAE\xEF\xBC\xA5\xEF\xBC\xB2"
                            "\xEF\xBC\x90\xEF\xBC\x91"; // ＲＵＮＮＥＲ０１
    const char* lookAlikes[] = {
        fullWidth,
        "runnerOl",                                 // O for 0, l for 1
        "\xD1\x81\xD0\xBE\xD1\x81\xD0\xBE\xD0\xB0", // сосоа, all Cyrillic
        "cafe\xCC\x81x",                            // e and a combining accent
        "\xEF\xAC\x81nal",                          // the ligature ﬁ
    };
    for (const char* variant : lookAlikes) {
        int32_t id = -1;
        EXPECT_EQ(store->upload(upload(variant, 999, 1), &id), StoreResult::PseudoTaken) << variant;
    }
    EXPECT_EQ(store->rowCount(), 4);
    EXPECT_EQ(store->upload(upload("runner02", 1, 1), nullptr), StoreResult::Stored);
}

TEST_P(Store, AFirstUploadSentAgainFromItsAddressGetsItsIdAndNoOtherDoes) {
    int32_t id = 0;
    ASSERT_EQ(store->upload(firstFrom("10.0.0.1", "runner01", 412, 87.25), &id), StoreResult::Stored);
    ASSERT_EQ(id, 101);
    // Its reply was lost: the very same upload again gets the row's id, and no second row.
    std::vector<StoreOutcome> outcomes;
    const Upload again = firstFrom("10.0.0.1", "runner01", 412, 87.25);
    store->commit(std::span(&again, 1), outcomes);
    EXPECT_EQ(outcomes[0].result, StoreResult::Stored) << outcomes[0].error;
    EXPECT_EQ(outcomes[0].id, 101);
    EXPECT_TRUE(outcomes[0].resent);
    EXPECT_EQ(store->rowCount(), 1);

    struct Case {
        const char* what;
        Upload upload;
    };
    const Case others[] = {
        {"another best", firstFrom("10.0.0.1", "runner01", 413, 87.25)},
        {"another average", firstFrom("10.0.0.1", "runner01", 412, 87.5)},
        {"another platform", firstFrom("10.0.0.1", "runner01", 412, 87.25, "IOS")},
        {"another address", firstFrom("10.0.0.2", "runner01", 412, 87.25)},
        {"no address", firstFrom("", "runner01", 412, 87.25)},
        {"another case", firstFrom("10.0.0.1", "Runner01", 412, 87.25)},
    };
    for (const Case& c : others) {
        int32_t got = -1;
        EXPECT_EQ(store->upload(c.upload, &got), StoreResult::PseudoTaken) << c.what;
        EXPECT_EQ(got, -1) << c.what;
    }

    // Sent again in the very batch that made the row.
    const std::vector<Upload> batch = {firstFrom("10.0.0.3", "walker02", 5, 1.5),
                                       firstFrom("10.0.0.3", "walker02", 5, 1.5)};
    store->commit(batch, outcomes);
    ASSERT_EQ(outcomes[0].result, StoreResult::Stored) << outcomes[0].error;
    EXPECT_EQ(outcomes[1].result, StoreResult::Stored) << outcomes[1].error;
    EXPECT_EQ(outcomes[1].id, outcomes[0].id);
    EXPECT_NE(outcomes[0].resent, outcomes[1].resent); // one made the row (which one: how the ids fell)

    // Once its owner has uploaded with the id, nobody can ask for it again.
    ASSERT_EQ(store->upload(upload("walker02", 5, 1.5, outcomes[0].id), nullptr), StoreResult::Stored);
    EXPECT_EQ(store->upload(firstFrom("10.0.0.3", "walker02", 5, 1.5), nullptr), StoreResult::PseudoTaken);
    // Nor after the window, nor when the window is closed.
    runSql("UPDATE players SET created_at = created_at - 301 WHERE id = 101");
    EXPECT_EQ(store->upload(firstFrom("10.0.0.1", "runner01", 412, 87.25), nullptr),
              StoreResult::PseudoTaken);
    ASSERT_EQ(store->upload(firstFrom("10.0.0.4", "jumper03", 7, 2), nullptr), StoreResult::Stored);
    store->setResendWindow(std::chrono::seconds(0));
    EXPECT_EQ(store->upload(firstFrom("10.0.0.4", "jumper03", 7, 2), nullptr), StoreResult::PseudoTaken);
    EXPECT_EQ(store->rowCount(), 3);
}

TEST_P(Store, AnOlderDatabaseWithLookAlikePseudosKeepsEveryRowAndTheKeyGoesToTheHighestBest) {
    store.reset();
    // A database at version 3, keyed by letter case alone, holding pseudos that are now one.
    runSql("DROP TABLE IF EXISTS proofs; DROP TABLE IF EXISTS players; DROP TABLE IF EXISTS tessaro_schema;" +
           std::string(schema()[0].sql) + ";" + schema()[1].sql + ";" + schema()[2].sql +
           (GetParam() == Backend::Postgres ? ";CREATE TABLE tessaro_schema (version integer NOT NULL); "
                                              "INSERT INTO tessaro_schema VALUES (3)"
                                            : ";PRAGMA user_version = 3"));
    const std::string fullWidth = "\xEF\xBC\xB2\xEF\xBC\xB5\xEF\xBC\xAE\xEF\xBC\xAE\xEF\xBC\xA5\xEF\xBC\xB2"
                                  "\xEF\xBC\x90\xEF\xBC\x91"; // ＲＵＮＮＥＲ０１
    runSql("INSERT INTO players (id, pseudo, best, average, platform, pseudo_key) VALUES"
           " (17, 'runner01', 90, 1, 'IOS', 'old17'),"
           " (18, 'runn\xD0\xB5r01', 500, 1, 'IOS', 'old18')," // a Cyrillic е
           " (19, '" +
           fullWidth +
           "', 5, 1, 'IOS', 'old19'),"
           " (20, 'cafe\xCC\x81x', 10, 1, 'Android', 'old20')," // decomposed
           " (21, 'caf\xC3\xA9x', 30, 1, 'Android', 'old21'),"  // composed
           " (22, 'alone01', 1, 1, 'Android', 'old22')");
    reopen(scripted({101, 102}));
    EXPECT_EQ(store->schemaNote(), "upgraded the schema from version 3 to " + std::to_string(latest()));
    EXPECT_EQ(store->rowCount(), 6);
    EXPECT_EQ(queryOne("SELECT count(*) FROM players WHERE pseudo_key IS NOT NULL"), "3");
    EXPECT_EQ(
        queryOne("SELECT id FROM players WHERE pseudo_key = (SELECT pseudo_key FROM players WHERE id = 18)"),
        "18");
    EXPECT_EQ(queryOne("SELECT pseudo_key IS NULL FROM players WHERE id = 20"),
              GetParam() == Backend::Postgres ? "t" : "1");
    // Every old row is still its player's, in the bytes that player typed.
    const std::pair<int32_t, const char*> owners[] = {{17, "runner01"},
                                                      {18, "runn\xD0\xB5r01"},
                                                      {19, fullWidth.c_str()},
                                                      {20, "cafe\xCC\x81x"},
                                                      {21, "caf\xC3\xA9x"}};
    for (const auto& [id, pseudo] : owners) {
        int32_t got = 0;
        EXPECT_EQ(store->upload(upload(pseudo, 600, 1, id), &got), StoreResult::Stored) << id;
        EXPECT_EQ(got, id);
    }
    // No new player takes any of them.
    for (const char* variant :
         {"runner01", "RUNNER01", "runnerO1", "caf\xC3\xA9x", "CAFE\xCC\x81X", "alone01"})
        EXPECT_EQ(store->upload(upload(variant, 1, 1), nullptr), StoreResult::PseudoTaken) << variant;
    EXPECT_EQ(store->upload(upload("newcomer", 1, 1), nullptr), StoreResult::Stored);
    EXPECT_EQ(store->rowCount(), 7);
}

TEST_P(Store, AnOlderDatabaseWithAPseudoInSeveralCasesKeepsEveryRowAndTakesEveryCase) {
    store.reset();
    // A database at version 1, as the servers before keys left it.
    runSql("DROP TABLE IF EXISTS proofs; DROP TABLE IF EXISTS players; DROP TABLE IF EXISTS tessaro_schema;" +
           std::string(schema().front().sql) +
           (GetParam() == Backend::Postgres ? ";CREATE TABLE tessaro_schema (version integer NOT NULL); "
                                              "INSERT INTO tessaro_schema VALUES (1)"
                                            : ";PRAGMA user_version = 1") +
           ";INSERT INTO players VALUES (17, 'beta9', 90, 1, 'IOS'), (18, 'BETA9', 5, 1, 'IOS'),"
           " (19, 'Alpha7', 50, 1, 'Android')");
    reopen(scripted({101, 102}));
    EXPECT_EQ(store->schemaNote(), "upgraded the schema from version 1 to " + std::to_string(latest()));
    EXPECT_EQ(top().size(), 3u);
    int32_t id = 0;
    for (const char* variant : {"Beta9", "beta9", "BETA9", "alpha7"})
        EXPECT_EQ(store->upload(upload(variant, 999, 1), &id), StoreResult::PseudoTaken) << variant;
    // Both old rows still belong to their players.
    EXPECT_EQ(store->upload(upload("BETA9", 6, 1, 18), &id), StoreResult::Stored);
    EXPECT_EQ(store->upload(upload("beta9", 91, 1, 17), &id), StoreResult::Stored);
    EXPECT_EQ(store->upload(upload("gamma1", 1, 1), &id), StoreResult::Stored);
    EXPECT_EQ(id, 101);
    EXPECT_EQ(store->rowCount(), 4);
}

TEST_P(Store, TakenIdsAreDrawnAgain) {
    reopen(scripted({7, 7, 7, 9}));
    int32_t first = 0, second = 0;
    ASSERT_EQ(store->upload(upload("player1", 1, 1), &first), StoreResult::Stored);
    ASSERT_EQ(store->upload(upload("player2", 2, 1), &second), StoreResult::Stored);
    EXPECT_EQ(first, 7);
    EXPECT_EQ(second, 9);
}

TEST_P(Store, TopRowsComeByBestScoreThenPseudoBytesUpToTheLimit) {
    const char* names[] = {"player1", "player2", "player3", "player4", "player5", "Zulu9", "alpha"};
    const int32_t bests[] = {30, 50, 10, 50, 40, 60, 60};
    for (int i = 0; i < 7; ++i) {
        int32_t id;
        ASSERT_EQ(store->upload(upload(names[i], bests[i], i), &id), StoreResult::Stored);
    }
    auto rows = top(5);
    ASSERT_EQ(rows.size(), 5u);
    // Ties go by the pseudo's bytes, whatever the database's locale: "Z" comes before "a".
    EXPECT_EQ(rows[0].pseudo, "Zulu9");
    EXPECT_EQ(rows[1].pseudo, "alpha");
    EXPECT_EQ(rows[2].pseudo, "player2");
    EXPECT_EQ(rows[3].pseudo, "player4");
    EXPECT_EQ(rows[4].pseudo, "player5");
    EXPECT_EQ(top().size(), 7u);
}

// A proof a verifier passed, for the row with that id; its bytes hold what a text column would mangle.
ProvenRun proven(int32_t id, std::string pseudo, int32_t score) {
    ProvenRun run;
    run.id = id;
    run.pseudo = std::move(pseudo);
    run.score = score;
    run.frames = 5230;
    run.version = "1.0";
    run.proof = std::make_shared<const std::string>("tessaro-proof 1\nscore " + std::to_string(score) +
                                                    std::string("\n\0\xC3\xA9'\"\\-%\n", 11));
    return run;
}

TEST_P(Store, AProofOfTheBestMarksItsRowUntilAHigherBestIsUploadedWithoutOne) {
    int32_t id = 0, other = 0;
    ASSERT_EQ(store->upload(upload("runner01", 400, 80), &id), StoreResult::Stored);
    ASSERT_EQ(store->upload(upload("walker02", 300, 80), &other), StoreResult::Stored);
    const ProvenRun run = proven(id, "runner01", 400);
    ProofOutcome o = store->storeProof(run);
    ASSERT_EQ(o.result, ProofResult::Marked) << o.error;
    EXPECT_TRUE(o.kept);
    EXPECT_EQ(o.row.pseudo, "runner01");
    EXPECT_EQ(o.row.best, 400);
    EXPECT_EQ(o.row.proven, 400);
    auto rows = top();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_TRUE(rows[0].verified());
    EXPECT_FALSE(rows[1].verified());
    std::vector<TableRow> verified;
    ASSERT_TRUE(store->topVerified(10, verified));
    ASSERT_EQ(verified.size(), 1u);
    EXPECT_EQ(verified[0].pseudo, "runner01");
    std::string proof;
    ASSERT_EQ(store->markedProof("runner01", proof, nullptr), ProofLookup::Found);
    EXPECT_EQ(proof, *run.proof);                                                 // byte for byte
    EXPECT_EQ(store->markedProof("RUNNER01", proof, nullptr), ProofLookup::None); // as the table shows it
    EXPECT_EQ(store->markedProof("walker02", proof, nullptr), ProofLookup::None);

    // A lower best changes nothing; a higher one uploaded without its proof clears the mark.
    ASSERT_EQ(store->upload(upload("runner01", 350, 81, id), nullptr), StoreResult::Stored);
    EXPECT_TRUE(top()[0].verified());
    ASSERT_EQ(store->upload(upload("runner01", 500, 82, id), nullptr), StoreResult::Stored);
    rows = top();
    EXPECT_EQ(rows[0].best, 500);
    EXPECT_EQ(rows[0].proven, 400);
    EXPECT_FALSE(rows[0].verified());
    ASSERT_TRUE(store->topVerified(10, verified));
    EXPECT_TRUE(verified.empty());
    EXPECT_EQ(store->markedProof("runner01", proof, nullptr), ProofLookup::None);
    // Its own proof marks it again.
    EXPECT_EQ(store->storeProof(proven(id, "runner01", 500)).result, ProofResult::Marked);
    ASSERT_TRUE(store->topVerified(10, verified));
    EXPECT_EQ(verified.size(), 1u);
}

TEST_P(Store, AProofMarksNoOtherPlayersRowAndNoBestButItsScore) {
    int32_t id = 0, other = 0;
    ASSERT_EQ(store->upload(upload("runner01", 400, 80), &id), StoreResult::Stored);
    ASSERT_EQ(store->upload(upload("walker02", 300, 80), &other), StoreResult::Stored);
    // runner01's run sent with walker02's id (copied, or replayed from a download), or with no row's.
    EXPECT_EQ(store->storeProof(proven(other, "runner01", 300)).result, ProofResult::PseudoMismatch);
    EXPECT_EQ(store->storeProof(proven(other, "WALKER02", 300)).result, ProofResult::PseudoMismatch);
    EXPECT_EQ(store->storeProof(proven(4242, "runner01", 400)).result, ProofResult::UnknownId);
    EXPECT_FALSE(top()[1].proven);

    struct Step {
        int32_t score;
        ProofResult result;
        bool kept;
        int32_t provenAfter;
    };
    const Step steps[] = {
        {350, ProofResult::Unmarked, true, 350},  // not the best: kept (nothing better), no mark
        {300, ProofResult::Unmarked, false, 350}, // lower than the one kept
        {400, ProofResult::Marked, true, 400},    // the best
        {380, ProofResult::Unmarked, false, 400}, // the one kept marks the row: it stays
        {450, ProofResult::Unmarked, false, 400}, // above the best (its upload lost): the mark stays
        {400, ProofResult::Marked, true, 400},    // the same best again
    };
    for (const Step& step : steps) {
        ProofOutcome o = store->storeProof(proven(id, "runner01", step.score));
        EXPECT_EQ(o.result, step.result) << step.score;
        EXPECT_EQ(o.kept, step.kept) << step.score;
        EXPECT_EQ(top()[0].proven, step.provenAfter) << step.score;
    }
    std::vector<TableRow> verified;
    ASSERT_TRUE(store->topVerified(10, verified));
    ASSERT_EQ(verified.size(), 1u);
    EXPECT_EQ(verified[0].pseudo, "runner01");

    // Of a row with no proof that marks it, the highest score is kept: uploaded as its best later, it marks.
    int32_t third = 0;
    ASSERT_EQ(store->upload(upload("skater03", 100, 80), &third), StoreResult::Stored);
    EXPECT_EQ(store->storeProof(proven(third, "skater03", 120)).result, ProofResult::Unmarked);
    ASSERT_EQ(store->upload(upload("skater03", 120, 80, third), nullptr), StoreResult::Stored);
    ASSERT_TRUE(store->topVerified(10, verified));
    EXPECT_EQ(verified.size(), 2u);
}

TEST_P(Store, ABatchKeepsEachOutcomeWithItsUploadAndABrokenOneFailsAlone) {
    int32_t known = 0;
    ASSERT_EQ(store->upload(upload("known001", 50, 1), &known), StoreResult::Stored);
    const std::vector<Upload> batch = {
        upload("runner01", 10, 1.5),        upload("runner01", 20, 2.5), // the first one wins the pseudo
        upload("walker02", 30, 3.5, 999),   upload("broken01", -5, 1),   // best below 0 breaks a constraint
        upload("known001", 70, 4.5, known), upload("mallory1", 80, 1, known), upload("walker02", 40, 5.5),
    };
    std::vector<StoreOutcome> outcomes;
    store->commit(batch, outcomes);
    ASSERT_EQ(outcomes.size(), batch.size());
    const StoreResult expected[] = {
        StoreResult::Stored, StoreResult::PseudoTaken,    StoreResult::UnknownId, StoreResult::Failed,
        StoreResult::Stored, StoreResult::PseudoMismatch, StoreResult::Stored};
    for (size_t i = 0; i < batch.size(); ++i)
        EXPECT_EQ(outcomes[i].result, expected[i]) << i << ": " << outcomes[i].error;
    EXPECT_FALSE(outcomes[3].error.empty());
    EXPECT_EQ(outcomes[4].id, known);
    EXPECT_GT(outcomes[0].id, 0);
    EXPECT_GT(outcomes[6].id, 0);
    EXPECT_NE(outcomes[0].id, outcomes[6].id);
    auto rows = top();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].pseudo, "known001");
    EXPECT_EQ(rows[0].best, 70);
    EXPECT_EQ(rows[1].pseudo, "walker02");
    EXPECT_EQ(rows[2].pseudo, "runner01");
    EXPECT_EQ(rows[2].best, 10);
    EXPECT_EQ(rows[2].average, 1.5);
}

TEST_P(Store, AnOlderSchemaIsUpgradedInPlaceAndANewerOneIsRefused) {
    int32_t id = 0;
    ASSERT_EQ(store->upload(upload("runner01", 412, 87.25), &id), StoreResult::Stored);
    std::vector<SchemaStep> later(schema().begin(), schema().end());
    later.push_back({later.back().version + 1, "ALTER TABLE players ADD COLUMN note TEXT"});
    reopen(scripted({201}), later);
    EXPECT_EQ(store->schemaNote(), "upgraded the schema from version " + std::to_string(latest()) + " to " +
                                       std::to_string(latest() + 1));
    ASSERT_EQ(top().size(), 1u);
    int32_t again = 0;
    EXPECT_EQ(store->upload(upload("runner01", 500, 90, id), &again), StoreResult::Stored);
    EXPECT_EQ(again, id);
    reopen(scripted({202}), later);
    EXPECT_EQ(store->schemaNote(), ""); // current: nothing to do

    store.reset();
    std::string error;
    EXPECT_FALSE(open(scripted({203}), schema(), &error));
    EXPECT_NE(error.find("newer"), std::string::npos) << error;
}

TEST_P(Store, AFailingSchemaStepLeavesTheDatabaseAsItWas) {
    ASSERT_EQ(store->upload(upload("runner01", 412, 87.25), nullptr), StoreResult::Stored);
    std::vector<SchemaStep> broken(schema().begin(), schema().end());
    const int next = latest() + 1;
    broken.push_back({next, "ALTER TABLE players ADD COLUMN note TEXT; THIS IS NOT SQL"});
    store.reset();
    std::string error;
    EXPECT_FALSE(open(scripted({201}), broken, &error));
    EXPECT_NE(error.find("schema step " + std::to_string(next) + " failed"), std::string::npos) << error;
    // Still at the latest version without the column: the right step adds it now.
    std::vector<SchemaStep> fixed(schema().begin(), schema().end());
    fixed.push_back({next, "ALTER TABLE players ADD COLUMN note TEXT"});
    reopen(scripted({202}), fixed);
    EXPECT_EQ(store->schemaNote(),
              "upgraded the schema from version " + std::to_string(next - 1) + " to " + std::to_string(next));
    EXPECT_EQ(top().size(), 1u);
}

TEST(StoreSqlite, AFileFromBeforeSchemaVersionsIsAdoptedWithItsRows) {
    auto path = tempFile("unversioned");
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    // Exactly what earlier servers created.
    ASSERT_EQ(sqlite3_exec(
                  db,
                  "PRAGMA journal_mode=WAL;"
                  "CREATE TABLE IF NOT EXISTS players (id INTEGER PRIMARY KEY, pseudo TEXT NOT NULL UNIQUE,"
                  " best INTEGER NOT NULL CHECK (best >= 0), average REAL NOT NULL, platform TEXT NOT NULL);"
                  "CREATE INDEX IF NOT EXISTS players_by_best ON players(best DESC, pseudo);"
                  "INSERT INTO players VALUES (17, 'runner01', 412, 87.25, 'Android');",
                  nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    std::string error;
    auto store = ScoreStore::open(path.string(), randomIds(), &error);
    ASSERT_TRUE(store) << error;
    EXPECT_EQ(store->schemaNote(), "schema at version " + std::to_string(sqliteSchema().back().version) +
                                       " (was unversioned or new)");
    int32_t id = 0;
    EXPECT_EQ(store->upload(upload("runner01", 500, 90, 17), &id), StoreResult::Stored);
    EXPECT_EQ(id, 17);
    EXPECT_EQ(store->rowCount(), 1);
    store.reset();
    removeFile(path);
}

TEST(StoreSqlite, RowsSurviveReopeningAndTheJournalIsWal) {
    auto path = tempFile("reopen");
    int32_t id = 0;
    {
        std::string error;
        auto store = ScoreStore::open(path.string(), randomIds(), &error);
        ASSERT_TRUE(store) << error;
        EXPECT_STREQ(store->kind(), "SQLite");
        ASSERT_EQ(store->upload(upload("runner01", 412, 87.25), &id), StoreResult::Stored);
        EXPECT_GT(id, 0);
    }
    {
        auto store = ScoreStore::open(path.string(), randomIds(), nullptr);
        ASSERT_TRUE(store);
        std::vector<TableRow> rows;
        ASSERT_TRUE(store->top(10, rows));
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].pseudo, "runner01");
        int32_t again = 0;
        EXPECT_EQ(store->upload(upload("runner01", 500, 90, id), &again), StoreResult::Stored);
        EXPECT_EQ(again, id);
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.string().c_str(), &db), SQLITE_OK);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &s, nullptr);
    ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)), "wal");
    sqlite3_finalize(s);
    sqlite3_close(db);
    removeFile(path);
}

TEST(StoreSqlite, AnUnopenableFileIsAnErrorNotACrash) {
    std::string error;
    EXPECT_FALSE(ScoreStore::open("/nonexistent-dir/x/y.db", randomIds(), &error));
    EXPECT_FALSE(error.empty());
}

TEST(StoreIds, TheDefaultSourceDrawsOverTheWholePositiveRange) {
    // Unpredictability itself cannot be shown by a test; what can go wrong in the drawing can: ids of 0
    // or below, or part of the range never used.
    auto ids = randomIds();
    bool high = false, odd = false, even = false;
    for (int i = 0; i < 1000; ++i) {
        int32_t id = ids();
        ASSERT_GE(id, 1);
        high = high || id >= (1 << 30);
        odd = odd || id % 2 == 1;
        even = even || id % 2 == 0;
    }
    EXPECT_TRUE(high && odd && even);
}

TEST(StoreLocation, PostgresUrisAreToldApartAndTheirPasswordsNeverShown) {
    EXPECT_TRUE(isPostgresUri("postgresql://db.example/scores"));
    EXPECT_TRUE(isPostgresUri("postgres://db.example/scores"));
    EXPECT_FALSE(isPostgresUri("scores.db"));
    EXPECT_FALSE(isPostgresUri("./postgresql://x"));
    EXPECT_EQ(redactedLocation("scores.db"), "scores.db");
    EXPECT_EQ(redactedLocation("postgresql://tessaro:s3cret@db.example:5432/scores"),
              "postgresql://tessaro:***@db.example:5432/scores");
    EXPECT_EQ(redactedLocation("postgresql://tessaro@db.example/scores?sslmode=require&password=s3cret&x=1"),
              "postgresql://tessaro@db.example/scores?sslmode=require&password=***&x=1");
    EXPECT_EQ(redactedLocation("postgresql://tessaro@db.example/scores"),
              "postgresql://tessaro@db.example/scores");
}

TEST(StorePostgres, AnUnreachableDatabaseIsAnErrorNotACrash) {
    std::string error;
    EXPECT_FALSE(ScoreStore::open("postgresql://tessaro@/postgres?host=/nonexistent-dir&connect_timeout=2",
                                  randomIds(), &error));
    EXPECT_FALSE(error.empty());
}

class StorePostgresShared : public ::testing::Test {
  protected:
    void SetUp() override {
        TESSARO_POSTGRES_URI(found);
        uri = found;
    }
    std::unique_ptr<ScoreStore> open() {
        std::string error;
        auto store = ScoreStore::open(uri, randomIds(), &error);
        EXPECT_TRUE(store) << error;
        return store;
    }
    std::string uri;
};

TEST_F(StorePostgresShared, TwoInstancesCommittingCrossedBatchesNeitherDeadlockNorLoseAnUpdate) {
    auto a = open(), b = open();
    ASSERT_TRUE(a && b);
    std::vector<Upload> players;
    for (const char* name : {"player1", "player2", "player3", "player4"}) {
        int32_t id = 0;
        std::string error;
        ASSERT_EQ(a->upload(upload(name, 0, 1), &id, &error), StoreResult::Stored) << error;
        players.push_back(upload(name, 0, 1, id));
    }
    constexpr int rounds = 40;
    auto run = [&](ScoreStore& store, bool reversed, int offset, int& stored) {
        for (int r = 0; r < rounds; ++r) {
            std::vector<Upload> batch = players;
            if (reversed)
                std::reverse(batch.begin(), batch.end());
            for (Upload& u : batch)
                u.best = 2 * r + offset;
            std::vector<StoreOutcome> outcomes;
            store.commit(batch, outcomes);
            for (const StoreOutcome& o : outcomes)
                stored += o.result == StoreResult::Stored;
        }
    };
    int storedA = 0, storedB = 0;
    std::thread other([&] { run(*b, true, 1, storedB); });
    run(*a, false, 0, storedA);
    other.join();
    EXPECT_EQ(storedA, rounds * 4);
    EXPECT_EQ(storedB, rounds * 4);
    std::vector<TableRow> rows;
    ASSERT_TRUE(a->top(10, rows));
    ASSERT_EQ(rows.size(), 4u);
    for (const TableRow& row : rows)
        EXPECT_EQ(row.best, 2 * (rounds - 1) + 1) << row.pseudo; // the highest of both
}

TEST_F(StorePostgresShared, ALostConnectionIsOpenedAgainForTheNextBatch) {
    auto store = open();
    ASSERT_TRUE(store);
    int32_t id = 0;
    ASSERT_EQ(store->upload(upload("runner01", 10, 1), &id), StoreResult::Stored);
    PGconn* admin = PQconnectdb(uri.c_str());
    ASSERT_EQ(PQstatus(admin), CONNECTION_OK);
    PGresult* r = PQexec(admin, "SELECT pg_terminate_backend(pid) FROM pg_stat_activity"
                                " WHERE application_name = 'tessaro-server'");
    EXPECT_EQ(PQresultStatus(r), PGRES_TUPLES_OK);
    EXPECT_EQ(PQntuples(r), 1);
    PQclear(r);
    // The backend ends on its own time after the signal: the next batch is sent once it is gone.
    EXPECT_TRUE(testing::eventually([&] {
        PGresult* left =
            PQexec(admin, "SELECT 1 FROM pg_stat_activity WHERE application_name = 'tessaro-server'");
        const bool gone = PQresultStatus(left) == PGRES_TUPLES_OK && PQntuples(left) == 0;
        PQclear(left);
        return gone;
    }));
    PQfinish(admin);
    int32_t again = 0;
    std::string error;
    EXPECT_EQ(store->upload(upload("runner01", 20, 2, id), &again, &error), StoreResult::Stored) << error;
    EXPECT_EQ(again, id);
    std::vector<TableRow> rows;
    ASSERT_TRUE(store->top(10, rows));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].best, 20);
}

} // namespace
} // namespace tessaro::server
