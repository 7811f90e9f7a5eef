#pragma once
// A thread of the store's own, so that no store work blocks an event loop. Loops hand it uploads; it
// takes every upload waiting (up to a batch), commits them in one transaction (group commit: the
// uploads that arrive while one commit runs share the next), merges the stored rows into the table
// its instance serves (publishing the new reply when its text changed), and only then hands the
// outcomes back. So an acknowledged upload is on disk, and in the table its own instance serves. An
// instance may run several writers, each on a store connection of its own, sharing one queue and one
// table; the one that refreshes reads the top rows again every refresh interval, which brings in what
// other instances stored. Writers also store the proofs the verifiers passed and read the proofs players
// watch, each in a transaction of its own between the batches.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/util/log.hpp"
#include "server/metrics.hpp"
#include "server/store.hpp"
#include "server/table_keeper.hpp"

namespace tessaro::server {

// Whoever waits for an upload's outcome (a connection), or a proof's, or a watched proof.
class UploadWaiter {
  public:
    virtual ~UploadWaiter() = default;
    virtual void stored(const StoreOutcome& outcome) = 0;
    virtual void proofStored(const ProofOutcome&) {}
    // The row's verified proof; null when it has none, or (failed) when the store could not say.
    virtual void watched(std::shared_ptr<const std::string> /*proof*/, bool /*failed*/) {}
};

struct PendingUpload {
    Upload upload;
    std::shared_ptr<UploadWaiter> waiter;
};

struct PendingProof {
    ProvenRun run;
    std::shared_ptr<UploadWaiter> waiter;
};

struct PendingWatch {
    std::string pseudo;
    std::shared_ptr<UploadWaiter> waiter;
};

// The uploads waiting for a commit, shared by the writers of one instance: whichever writer is free
// takes all that wait (up to a batch), so one commit takes them all while the store is quick, and while
// it runs the next free writer takes those that came since: commits overlap without being cut small.
struct UploadQueue {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<PendingUpload> waiting;
    std::deque<PendingProof> proofs;  // each stored in a transaction of its own
    std::deque<PendingWatch> watches; // each read apart
    bool stopping = false;
    // A writer was woken and has not taken the waiting uploads yet: those that arrive meanwhile are
    // its too, instead of each waking a writer of its own for a commit of one.
    bool wakePending = false;
};

struct WriterSettings {
    size_t maxBatch = 512;
    std::chrono::milliseconds refresh{1000};
    bool refreshes = true; // this writer reads the first table and refreshes it
};

class UploadWriter {
  public:
    // Both are called on the writer thread: deliver after each commit, with the waiters and outcomes in
    // the order the uploads were submitted; publish with each new table reply (before the outcomes
    // whose rows it holds).
    using Deliver =
        std::function<void(std::vector<std::shared_ptr<UploadWaiter>>&&, std::vector<StoreOutcome>&&)>;
    using Publish = std::function<void(PublishedTable)>;
    // Hands a waiter the call meant for it, on the thread it belongs to (null: called right here).
    using Hand = std::function<void(std::shared_ptr<UploadWaiter>&&, std::function<void(UploadWaiter&)>&&)>;

    // The store, the table and the queue must outlive the writer; the store is used by its thread alone
    // once start() has returned. Without a queue the writer has one of its own.
    UploadWriter(ScoreStore& store, TableKeeper& table, WriterSettings settings, ServerCounters& counters,
                 Log& log, Deliver deliver, Publish publish, std::shared_ptr<UploadQueue> queue = nullptr,
                 Hand hand = {});
    ~UploadWriter();
    UploadWriter(const UploadWriter&) = delete;
    UploadWriter& operator=(const UploadWriter&) = delete;

    // Reads the first table on the calling thread (the writer that refreshes) and starts the thread;
    // the table's first reply, or null (and error) when it cannot be read.
    PublishedTable start(std::string* error);
    // Any thread: into the queue, for whichever writer of it is free.
    void submit(PendingUpload upload);
    void submit(PendingProof proof);
    void submit(PendingWatch watch);
    // Commits whatever is waiting (with the queue's other writers), then ends the thread. Idempotent.
    void stop();

  private:
    void run();
    void commitBatch(std::vector<PendingUpload>& batch);
    void storeProof(PendingProof& proof);
    void readProof(PendingWatch& watch);
    void hand(std::shared_ptr<UploadWaiter>&& waiter, std::function<void(UploadWaiter&)>&& call);
    // Reads the top rows; publishes the reply when its text changed. False when they cannot be read.
    bool refreshTable(std::string* error = nullptr);
    void publish(PublishedTable table);

    ScoreStore& store_;
    TableKeeper& table_;
    WriterSettings settings_;
    ServerCounters& counters_;
    Log& log_;
    Deliver deliver_;
    Publish publish_;
    Hand hand_;

    std::shared_ptr<UploadQueue> queue_;
    bool started_ = false; // set before the thread starts: the first table is not published
    std::thread thread_;

    // Writer thread only (and start() before it runs).
    bool failing_ = false;       // commits fail now: one line when it starts, one when it ends
    bool readFailing_ = false;   // the same for reading the table
    uint64_t failedCommits_ = 0; // in the current failing streak
};

} // namespace tessaro::server
