// The upload rule and the table query of the SQLite store.
#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include "server/store.hpp"

namespace tessaro::server {
namespace {

Upload upload(std::string pseudo, int32_t best, double average, std::optional<int32_t> id = std::nullopt,
              std::string platform = "Android") {
    return {std::move(pseudo), best, average, std::move(platform), id};
}

// Ids drawn from a fixed list, so collisions can be staged.
ScoreStore::IdSource scripted(std::vector<int32_t> ids) {
    auto state = std::make_shared<std::pair<std::vector<int32_t>, size_t>>(std::move(ids), 0);
    return [state] { return state->first[state->second++ % state->first.size()]; };
}

class Store : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string error;
        store = ScoreStore::open(":memory:", scripted({101, 102, 103, 104, 105, 106, 107, 108}), &error);
        ASSERT_TRUE(store) << error;
    }
    std::vector<TableRow> top(int limit = 100) {
        std::vector<TableRow> rows;
        EXPECT_TRUE(store->top(limit, rows));
        return rows;
    }
    std::unique_ptr<ScoreStore> store;
};

TEST_F(Store, FirstUploadGetsAnIdAndLaterOnesKeepItAndTheHigherBest) {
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

TEST_F(Store, UploadsThatWouldTouchAnotherRowAreRefusedAndChangeNothing) {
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
    // Pseudos compare case-sensitively, like the client's own check.
    EXPECT_EQ(store->upload(upload("BETA9", 5, 1), &id), StoreResult::Stored);
}

TEST_F(Store, TakenIdsAreDrawnAgain) {
    std::string error;
    store = ScoreStore::open(":memory:", scripted({7, 7, 7, 9}), &error);
    int32_t first = 0, second = 0;
    ASSERT_EQ(store->upload(upload("player1", 1, 1), &first), StoreResult::Stored);
    ASSERT_EQ(store->upload(upload("player2", 2, 1), &second), StoreResult::Stored);
    EXPECT_EQ(first, 7);
    EXPECT_EQ(second, 9);
}

TEST_F(Store, TopRowsComeByBestScoreUpToTheLimit) {
    const char* names[] = {"player1", "player2", "player3", "player4", "player5"};
    const int32_t bests[] = {30, 50, 10, 50, 40};
    for (int i = 0; i < 5; ++i) {
        int32_t id;
        ASSERT_EQ(store->upload(upload(names[i], bests[i], i), &id), StoreResult::Stored);
    }
    auto rows = top(3);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].pseudo, "player2");
    EXPECT_EQ(rows[1].pseudo, "player4");
    EXPECT_EQ(rows[2].pseudo, "player5");
    EXPECT_EQ(top().size(), 5u);
}

TEST(StoreFile, RowsSurviveReopeningAndTheJournalIsWal) {
    auto path =
        std::filesystem::temp_directory_path() / ("tessaro-store-" + std::to_string(::getpid()) + ".db");
    std::filesystem::remove(path);
    int32_t id = 0;
    {
        std::string error;
        auto store = ScoreStore::open(path.string(), randomIds(), &error);
        ASSERT_TRUE(store) << error;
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
    for (const char* suffix : {"", "-wal", "-shm"})
        std::filesystem::remove(path.string() + suffix);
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

TEST(StoreFile, AnUnopenableFileIsAnErrorNotACrash) {
    std::string error;
    EXPECT_FALSE(ScoreStore::open("/nonexistent-dir/x/y.db", randomIds(), &error));
    EXPECT_FALSE(error.empty());
}

} // namespace
} // namespace tessaro::server
