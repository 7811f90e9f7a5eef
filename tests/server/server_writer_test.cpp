// The writer thread: group commit, the order of what it hands back, the table it publishes.
#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <numeric>
#include <unistd.h>

#include "server/upload_writer.hpp"
#include "tests/server/eventually.hpp"
#include "tests/server/gated_store.hpp"

namespace tessaro::server {
namespace {

using namespace std::chrono_literals;
using testing::GatedStore;

// Average and platform are the same for each upload, which is why the expected table rows all end
// in "-1,5-Android" unless a test changes the average. An upload without an id is a first one;
// passing the id from an earlier outcome addresses the row that outcome stored.
Upload upload(std::string pseudo, int32_t best, std::optional<int32_t> id = std::nullopt) {
    return {std::move(pseudo), best, 1.5, "Android", id};
}

// What the writer hands back, in the order it did, with the table text published before each batch.
class Recorder {
  public:
    struct Delivery {
        std::vector<StoreOutcome> outcomes;
        std::vector<UploadWaiter*> waiters;
        std::string tableBefore;
    };
    // The closure keeps a pointer to this Recorder and runs on a writer's thread, so the Recorder
    // must outlive any writer it is given to. The fixture sees to that by declaring recorder ahead
    // of writer.
    UploadWriter::Deliver deliver() {
        return [this](std::vector<std::shared_ptr<UploadWaiter>>&& waiters,
                      std::vector<StoreOutcome>&& outcomes) {
            std::lock_guard lock(mutex_);
            // The table text is copied under the same mutex that publish() takes, so tableBefore
            // is exactly what the latest publication left when this batch was handed back.
            Delivery d{std::move(outcomes), {}, table_};
            for (auto& w : waiters)
                d.waiters.push_back(w.get());
            deliveries_.push_back(std::move(d));
            changed_.notify_all();
        };
    }
    UploadWriter::Publish publish() {
        return [this](PublishedTable t) {
            std::lock_guard lock(mutex_);
            // version_ starts at 0, so even the first table published must carry a version above
            // 0, and a repeated version fails as well as a lower one.
            EXPECT_GT(t.version, version_); // one writer publishes its tables in their order
            version_ = t.version;
            table_ = *t.text;
            ++published_;
            changed_.notify_all();
        };
    }
    // True once at least n batches have come back, false when the patience runs out. Deliveries
    // are never removed, so a batch that arrived before the call counts too.
    bool waitDeliveries(size_t n) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, testing::kPatience, [&] { return deliveries_.size() >= n; });
    }
    // Looks at the latest table only: a text that was published and then replaced before the check
    // is not found.
    bool waitTable(const std::string& part) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, testing::kPatience,
                                 [&] { return table_.find(part) != std::string::npos; });
    }
    // Returns a copy, so a test can index it without the lock while a writer goes on adding
    // batches.
    std::vector<Delivery> deliveries() {
        std::lock_guard lock(mutex_);
        return deliveries_;
    }
    int published() {
        std::lock_guard lock(mutex_);
        return published_;
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Delivery> deliveries_;
    std::string table_;
    uint64_t version_ = 0;
    int published_ = 0;
};

struct Waiter final : UploadWaiter {
    void stored(const StoreOutcome&) override {}
};

class Writer : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id keeps test processes running side by side off each other's database.
        // Tests within one process reuse the same path, hence the removal both before and after
        // each.
        path_ =
            std::filesystem::temp_directory_path() / ("tessaro-writer-" + std::to_string(::getpid()) + ".db");
        remove();
        std::string error;
        auto inner = ScoreStore::open(path_.string(), randomIds(), &error);
        ASSERT_TRUE(inner) << error;
        gated = std::make_unique<GatedStore>(std::move(inner));
    }
    void TearDown() override {
        // The gate opens first, since a writer held there could not finish its commit. The writer
        // then goes before the store it works on, and the files go last, once nothing has them
        // open.
        gated->open();
        writer.reset();
        gated.reset();
        remove();
    }
    // Not part of SetUp, because each test picks its own settings, table size and queue. An ASSERT
    // in here ends only this helper, not the test that called it.
    void start(WriterSettings settings = {}, int tableSize = 100,
               std::shared_ptr<UploadQueue> queue = nullptr) {
        table = std::make_unique<TableKeeper>(tableSize, size_t{1} << 20);
        writer = std::make_unique<UploadWriter>(*gated, *table, settings, counters, log, recorder.deliver(),
                                                recorder.publish(), std::move(queue));
        std::string error;
        auto first = writer->start(&error);
        ASSERT_TRUE(first.text) << error;
        // The database is new, so the first table has no rows.
        EXPECT_EQ(*first.text, "%null%%end%");
    }
    // The waiter is returned so that the caller can keep it alive and compare its address with the
    // delivered ones; tests that look only at outcomes drop it.
    std::shared_ptr<Waiter> submit(Upload u) {
        auto w = std::make_shared<Waiter>();
        writer->submit({std::move(u), w});
        return w;
    }
    int gatedEntered() { return gated->entered(); }
    void remove() {
        // A log left beside a deleted database must not meet the next one created under the same
        // name. Removing a file that does not exist is no error here.
        for (const char* suffix : {"", "-wal", "-shm"})
            std::filesystem::remove(path_.string() + suffix);
    }

    std::filesystem::path path_;
    std::unique_ptr<GatedStore> gated;
    ServerCounters counters;
    Log log;
    Recorder recorder;
    std::unique_ptr<TableKeeper> table;
    std::unique_ptr<UploadWriter> writer;
};

TEST_F(Writer, UploadsArrivingDuringACommitShareTheNextOneAndComeBackInTheirOrder) {
    start();
    auto first = submit(upload("player00", 10));
    // The writer must already hold player00 before the others are submitted. Without this wait the
    // first batch could take some of them too, and the sizes would not be 1 and 6.
    ASSERT_TRUE(gated->waitEntered(1));
    std::vector<std::shared_ptr<Waiter>> waiters;
    for (int i = 1; i <= 5; ++i)
        waiters.push_back(submit(upload("player0" + std::to_string(i), 10 * i)));
    waiters.push_back(submit(upload("player03", 99))); // taken a moment earlier in the same batch
    gated->open();
    ASSERT_TRUE(recorder.waitDeliveries(2));
    // One upload was in the commit held at the gate; the five new names and the repeated player03
    // piled up behind it and went together.
    EXPECT_EQ(gated->batches(), (std::vector<size_t>{1, 6}));
    auto deliveries = recorder.deliveries();
    ASSERT_EQ(deliveries[1].waiters.size(), 6u);
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(deliveries[1].waiters[i], waiters[i].get()) << i;
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(deliveries[1].outcomes[i].result, StoreResult::Stored) << i;
    // Index 5 is the second player03. The one at index 2 came earlier in the batch and got the
    // name, so order decides within a batch as well.
    EXPECT_EQ(deliveries[1].outcomes[5].result, StoreResult::PseudoTaken);
    EXPECT_EQ(counters.batchSizes.count(), 2u);
    // 1 + 6 uploads over the two commits.
    EXPECT_EQ(counters.batchSizes.sum(), 7.0);
    EXPECT_EQ(counters.commits.load(), 2u);
}

// Writers sharing a queue: while one commits, the other, free, takes the uploads that came since.
TEST_F(Writer, AFreeWriterTakesTheUploadsWaitingWhileAnotherCommits) {
    auto queue = std::make_shared<UploadQueue>();
    start({}, 100, queue);
    std::string error;
    // A second store on the same file: each writer has its own connection and its own gate, yet
    // the rows of both end up in one database.
    auto inner = ScoreStore::open(path_.string(), randomIds(), &error);
    ASSERT_TRUE(inner) << error;
    GatedStore other(std::move(inner));
    WriterSettings s;
    // Of the two writers sharing the table, only the fixture's keeps the default refresh setting.
    s.refreshes = false;
    UploadWriter second(other, *table, s, counters, log, recorder.deliver(), recorder.publish(), queue);
    second.start(nullptr);
    submit(upload("player00", 10));
    // One of the two takes it and waits at its gate; the other takes what follows meanwhile.
    ASSERT_TRUE(testing::eventually([&] { return gatedEntered() + other.entered() == 1; }));
    for (int i = 1; i <= 5; ++i)
        submit(upload("player0" + std::to_string(i), 10 * i));
    // Both gates are still shut, so a total of 2 can only mean that the second writer began a
    // batch while the first was still inside its own.
    EXPECT_TRUE(testing::eventually([&] { return gatedEntered() + other.entered() == 2; }));
    gated->open();
    other.open();
    // Outcomes are counted rather than deliveries. The free writer may take anywhere from one to
    // five of the later uploads, so the number of batches varies from run to run.
    ASSERT_TRUE(testing::eventually([&] {
        size_t outcomes = 0;
        for (const auto& d : recorder.deliveries())
            outcomes += d.outcomes.size();
        return outcomes == 6;
    }));
    // Read through one store, the count includes the rows committed through the other.
    EXPECT_EQ(gated->rowCount(), 6);
    std::vector<size_t> sizes = gated->batches();
    for (size_t n : other.batches())
        sizes.push_back(n);
    EXPECT_EQ(std::accumulate(sizes.begin(), sizes.end(), size_t{0}), 6u);
    // Stopped while the store and the shared queue it uses are still there.
    second.stop();
}

TEST_F(Writer, TheTableIsPublishedBeforeTheOutcomesThatChangedIt) {
    start();
    gated->open();
    submit(upload("runner01", 412));
    ASSERT_TRUE(recorder.waitDeliveries(1));
    // The text was captured when the outcomes were handed back, so the row can be in it only if
    // its table was published first. The average 1.5 is written with a comma.
    EXPECT_EQ(recorder.deliveries()[0].tableBefore, "runner01-412-1,5-Android%end%");
    EXPECT_EQ(counters.tableRebuilds.load(), 2u); // the first table, then this one
}

// A commit's rows go into the table from the commit itself: the store's top rows are read only at the
// start and at each refresh, however many commits change them.
TEST_F(Writer, TheTableFollowsEachCommitWithoutReadingTheStoreAgain) {
    WriterSettings s;
    // Far longer than the test runs, so no refresh can add a read of the top rows or repair a
    // table the commits got wrong.
    s.refresh = 1h;
    start(s, 2);
    gated->open();
    // Taken after start(), so the first read is already counted and the last line of the test
    // expects no more.
    const int reads = gated->tops();
    submit(upload("player01", 50));
    // Waiting after each upload keeps it in a commit of its own, so that deliveries 0 to 3 match
    // the uploads one for one.
    ASSERT_TRUE(recorder.waitDeliveries(1));
    submit(upload("player02", 40));
    ASSERT_TRUE(recorder.waitDeliveries(2));
    EXPECT_EQ(recorder.deliveries()[1].tableBefore, "player01-50-1,5-Android-player02-40-1,5-Android%end%");
    const int published = recorder.published();
    submit(upload("player03", 10)); // below both rows of a full table: nothing to publish
    ASSERT_TRUE(recorder.waitDeliveries(3));
    EXPECT_EQ(recorder.published(), published);
    // The id ties this to player02's existing row, so the name counts as its own and not as taken.
    // Its best of 5 is below the stored 40.
    Upload lower = upload("player02", 5, recorder.deliveries()[1].outcomes[0].id); // a row in the table
    lower.average = 2.5;
    submit(lower);
    ASSERT_TRUE(recorder.waitDeliveries(4));
    // Its best stays the higher one, as the store keeps it; its average is the new one.
    EXPECT_EQ(recorder.deliveries()[3].tableBefore, "player01-50-1,5-Android-player02-40-2,5-Android%end%");
    // 45 falls between 50 and 40: in a table of two rows player04 takes second place and player02
    // drops out.
    submit(upload("player04", 45));
    ASSERT_TRUE(recorder.waitTable("player01-50-1,5-Android-player04-45-1,5-Android%end%"));
    EXPECT_EQ(gated->tops(), reads);
}

TEST_F(Writer, TheRefreshBringsInRowsThatAnotherInstanceStored) {
    WriterSettings s;
    s.refresh = 30ms;
    start(s);
    gated->open();
    std::string error;
    auto other = ScoreStore::open(path_.string(), randomIds(), &error);
    ASSERT_TRUE(other) << error;
    // Stored past the writer, which has no commit of its own to learn the row from; only its
    // periodic read of the store can bring it in.
    ASSERT_EQ(other->upload(upload("elsewhere", 77), nullptr), StoreResult::Stored);
    EXPECT_TRUE(recorder.waitTable("elsewhere-77"));
}

TEST_F(Writer, StopCommitsWhatIsStillWaiting) {
    start();
    submit(upload("player01", 1));
    ASSERT_TRUE(gated->waitEntered(1));
    submit(upload("player02", 2));
    submit(upload("player03", 3));
    // stop() runs on its own thread because the writer is held at the gate: called here, it would
    // wait for a commit that only the next line lets through. Whether stop() or open() comes
    // first, all three rows must be stored.
    std::thread stopper([&] { writer->stop(); });
    gated->open();
    stopper.join();
    ASSERT_TRUE(recorder.waitDeliveries(2));
    EXPECT_EQ(gated->rowCount(), 3);
}

} // namespace
} // namespace tessaro::server
