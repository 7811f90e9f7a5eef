#pragma once
// The store's own thread, so that no store work blocks the event loop. The loop hands it uploads; it
// takes every upload waiting (up to a batch), commits them in one transaction (group commit: the
// uploads that arrive while one commit runs share the next), rebuilds the table reply when the commit
// may have changed the top rows, and only then hands the outcomes back. So an acknowledged upload is
// on disk, and in the table its own instance serves. Between batches the thread reads the top rows
// again every refresh interval, which brings in what other instances stored.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

#include "platform/log.hpp"
#include "server/metrics.hpp"
#include "server/store.hpp"

namespace tessaro::server {

// Whoever waits for an upload's outcome (a connection).
class UploadWaiter {
  public:
    virtual ~UploadWaiter() = default;
    virtual void stored(const StoreOutcome& outcome) = 0;
};

struct PendingUpload {
    Upload upload;
    std::shared_ptr<UploadWaiter> waiter;
};

struct WriterSettings {
    size_t maxBatch = 512;
    int tableSize = 100;
    size_t maxTableBytes = size_t{1} << 20;
    std::chrono::milliseconds refresh{1000};
};

class UploadWriter {
  public:
    // Both are called on the writer thread: deliver after each commit, with the waiters and outcomes in
    // the order the uploads were submitted; publish with each new table reply text.
    using Deliver =
        std::function<void(std::vector<std::shared_ptr<UploadWaiter>>&&, std::vector<StoreOutcome>&&)>;
    using Publish = std::function<void(std::shared_ptr<const std::string>)>;

    // The store must outlive the writer and is used by its thread alone once start() has returned.
    UploadWriter(ScoreStore& store, WriterSettings settings, ServerCounters& counters, Log& log,
                 Deliver deliver, Publish publish);
    ~UploadWriter();
    UploadWriter(const UploadWriter&) = delete;
    UploadWriter& operator=(const UploadWriter&) = delete;

    // Reads the first table on the calling thread and starts the thread; null (and error) when the
    // table cannot be read.
    std::shared_ptr<const std::string> start(std::string* error);
    // Any thread.
    void submit(PendingUpload upload);
    // Commits whatever is waiting, then ends the thread. Idempotent.
    void stop();

  private:
    void run();
    void commitBatch(std::vector<PendingUpload>& batch);
    // Reads the top rows; publishes the reply when its text changed. False when they cannot be read.
    bool rebuildTable(std::string* error = nullptr);
    bool mayChangeTop(const Upload& upload) const;

    ScoreStore& store_;
    WriterSettings settings_;
    ServerCounters& counters_;
    Log& log_;
    Deliver deliver_;
    Publish publish_;

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<PendingUpload> queue_;
    bool stopping_ = false;
    bool started_ = false; // set before the thread starts: the first table is not published
    std::thread thread_;

    // Writer thread only (and start() before it runs).
    std::vector<TableRow> top_;
    std::unordered_set<std::string> topPseudos_;
    std::shared_ptr<const std::string> table_;
    bool cutLogged_ = false;     // the warning about a cut table is written once
    bool failing_ = false;       // commits fail now: one line when it starts, one when it ends
    bool readFailing_ = false;   // the same for reading the table
    uint64_t failedCommits_ = 0; // in the current failing streak
};

} // namespace tessaro::server
