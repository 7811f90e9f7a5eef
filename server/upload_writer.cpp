/*
 * Runs the store's work on one thread per writer, fed by a queue that several writers may share.
 * The submit() overloads add uploads, proofs or watches under the queue's mutex; run() takes them
 * out under the same mutex and does the store work with it released. Each turn commits one batch,
 * then stores proofs, then answers watches, and last refreshes the table if it is due. Whatever
 * changes the table goes through publish() before the waiters hear of it.
 */
#include "server/upload_writer.hpp"

#include <algorithm>

namespace tessaro::server {

using Clock = std::chrono::steady_clock;

UploadWriter::UploadWriter(ScoreStore& store, TableKeeper& table, WriterSettings settings,
                           ServerCounters& counters, Log& log, Deliver deliver, Publish publish,
                           std::shared_ptr<UploadQueue> queue, Hand hand)
    : store_(store), table_(table), settings_(settings), counters_(counters), log_(log),
      deliver_(std::move(deliver)), publish_(std::move(publish)), hand_(std::move(hand)),
      queue_(queue ? std::move(queue) : std::make_shared<UploadQueue>()) {
    // A batch of 0 would take no upload, and run() would spin on a queue that never empties.
    settings_.maxBatch = std::max<size_t>(settings_.maxBatch, 1);
}

UploadWriter::~UploadWriter() {
    stop();
}

// The first refresh runs before started_ is set, so publish() does not call publish_ for it: the
// caller gets that table as the return value instead. When the read fails no thread is started.
PublishedTable UploadWriter::start(std::string* error) {
    std::string why;
    if (settings_.refreshes && !refreshTable(&why)) {
        if (error)
            *error = "the table cannot be read: " + why;
        return {};
    }
    started_ = true;
    thread_ = std::thread([this] { run(); });
    return table_.current();
}

void UploadWriter::submit(PendingUpload upload) {
    {
        std::lock_guard lock(queue_->mutex);
        queue_->waiting.push_back(std::move(upload));
        // A burst wakes one writer: the flag stays set until a writer takes a batch, and that
        // writer finds these uploads too.
        if (queue_->wakePending)
            return;
        queue_->wakePending = true;
    }
    queue_->wake.notify_one();
}

void UploadWriter::submit(PendingProof proof) {
    {
        std::lock_guard lock(queue_->mutex);
        queue_->proofs.push_back(std::move(proof));
    }
    // Notifies every time, since wakePending speaks for uploads alone.
    queue_->wake.notify_one();
}

void UploadWriter::submit(PendingWatch watch) {
    {
        std::lock_guard lock(queue_->mutex);
        queue_->watches.push_back(std::move(watch));
    }
    queue_->wake.notify_one();
}

// The flag lives in the shared queue, so the queue's other writers drain it and end as well,
// though only this writer's thread is joined here. A second call finds nothing to join.
void UploadWriter::stop() {
    {
        std::lock_guard lock(queue_->mutex);
        queue_->stopping = true;
    }
    queue_->wake.notify_all();
    if (thread_.joinable())
        thread_.join();
}

void UploadWriter::run() {
    std::vector<PendingUpload> batch;
    std::deque<PendingProof> proofs;
    std::deque<PendingWatch> watches;
    auto nextRefresh = Clock::now() + settings_.refresh;
    for (;;) {
        {
            std::unique_lock lock(queue_->mutex);
            std::deque<PendingUpload>& waiting = queue_->waiting;
            auto work = [&] {
                return !waiting.empty() || !queue_->proofs.empty() || !queue_->watches.empty();
            };
            queue_->wake.wait_until(lock, nextRefresh, [&] { return work() || queue_->stopping; });
            // Stopping ends the loop only once nothing waits, so work queued before the stop is
            // still done.
            if (!work() && queue_->stopping)
                return;
            // Both local deques were emptied by the last turn, so the swap leaves the queue's
            // empty and holds the lock only briefly.
            proofs.swap(queue_->proofs);
            watches.swap(queue_->watches);
            // With 700 uploads waiting and a batch of 512, 512 are taken and 188 stay; wakePending
            // then stays true and another writer is woken for them. If none is free, this one
            // finds them at its next wait.
            const size_t n = std::min(waiting.size(), settings_.maxBatch);
            batch.assign(std::make_move_iterator(waiting.begin()),
                         std::make_move_iterator(waiting.begin() + n));
            waiting.erase(waiting.begin(), waiting.begin() + static_cast<std::ptrdiff_t>(n));
            // What is left (past a batch) or comes next wakes a writer again.
            queue_->wakePending = !waiting.empty();
            if (!waiting.empty())
                queue_->wake.notify_one();
        }
        if (!batch.empty())
            commitBatch(batch);
        for (; !proofs.empty(); proofs.pop_front())
            storeProof(proofs.front());
        for (; !watches.empty(); watches.pop_front())
            readProof(watches.front());
        if (Clock::now() >= nextRefresh) {
            if (settings_.refreshes)
                refreshTable();
            // Counted from the end of the refresh, so slow reads do not pile up. A writer that
            // does not refresh moves its deadline on too, or its wait would return at once from
            // then on.
            nextRefresh = Clock::now() + settings_.refresh;
        }
    }
}

// Uploads, waiters and outcomes are parallel: index i means the same upload in all three, so the
// store must give one outcome per upload, in order.
void UploadWriter::commitBatch(std::vector<PendingUpload>& batch) {
    std::vector<Upload> uploads;
    std::vector<std::shared_ptr<UploadWaiter>> waiters;
    uploads.reserve(batch.size());
    waiters.reserve(batch.size());
    for (PendingUpload& p : batch) {
        uploads.push_back(std::move(p.upload));
        waiters.push_back(std::move(p.waiter));
    }
    batch.clear();

    std::vector<StoreOutcome> outcomes;
    const auto t0 = Clock::now();
    store_.commit(uploads, outcomes);
    counters_.commitSeconds.observe(std::chrono::duration<double>(Clock::now() - t0).count());
    counters_.batchSizes.observe(static_cast<double>(uploads.size()));
    counters_.commits.fetch_add(1, std::memory_order_relaxed);

    std::vector<TableRow> rows;
    std::vector<std::string> sentAs;
    for (size_t i = 0; i < uploads.size(); ++i)
        if (outcomes[i].result == StoreResult::Stored) {
            rows.push_back({uploads[i].pseudo, uploads[i].best, uploads[i].average, uploads[i].platform});
            // Pushed for each stored row, with or without an id, so that sentAs stays in step with
            // rows.
            sentAs.push_back(uploads[i].id ? uploads[i].sentPseudo : std::string());
        }
    const bool stored = !rows.empty();
    // Only a batch whose every outcome is Failed counts as a failed commit. One with other results
    // but nothing stored leaves a failing streak as it is; only a stored row ends it. Three failed
    // commits and then a good one log one error, then "after 3 failed".
    const bool failed = !stored && std::all_of(outcomes.begin(), outcomes.end(), [](const StoreOutcome& o) {
        return o.result == StoreResult::Failed;
    });
    if (failed) {
        counters_.commitFailures.fetch_add(1, std::memory_order_relaxed);
        ++failedCommits_;
        if (!failing_) {
            failing_ = true;
            LogLine line;
            line << "store commit failed, its " << static_cast<int64_t>(uploads.size())
                 << " uploads are refused: " << outcomes.front().error;
            log_.error(line);
        }
    } else if (failing_ && stored) {
        failing_ = false;
        LogLine line;
        line << "store commits again after " << static_cast<int64_t>(failedCommits_) << " failed";
        log_.info(line);
        failedCommits_ = 0;
    }
    // The table first: whoever gets an id back and then asks for the table finds the row in it.
    if (stored)
        publish(table_.committed(rows, sentAs));
    deliver_(std::move(waiters), std::move(outcomes));
}

// With hand_ set, the call may run later on another thread, so it must own all it uses; a null
// waiter is passed on as well. Without hand_ it runs here, on the writer thread, and a null waiter
// is skipped.
void UploadWriter::hand(std::shared_ptr<UploadWaiter>&& waiter, std::function<void(UploadWaiter&)>&& call) {
    if (hand_) {
        hand_(std::move(waiter), std::move(call));
    } else if (waiter) {
        call(*waiter);
    }
}

void UploadWriter::storeProof(PendingProof& p) {
    ProofOutcome outcome = store_.storeProof(p.run);
    if (outcome.result == ProofResult::Failed) {
        LogLine line;
        line << "a verified proof could not be stored: " << outcome.error;
        log_.warning(line);
    }
    // The table first, as for uploads: whoever is told "verified" and asks for the table sees the mark.
    if (outcome.kept)
        publish(table_.proofStored(outcome.row));
    // The outcome is moved into the call only now, after its row has gone to the table.
    hand(std::move(p.waiter), [outcome = std::move(outcome)](UploadWaiter& w) { w.proofStored(outcome); });
}

void UploadWriter::readProof(PendingWatch& w) {
    std::string proof, why;
    const ProofLookup found = store_.markedProof(w.pseudo, proof, &why);
    if (found == ProofLookup::Failed) {
        LogLine line;
        line << "a watched proof could not be read: " << why;
        log_.warning(line);
    }
    // Stays null both when there is no proof and when the read failed; the flag handed along tells
    // the two apart.
    std::shared_ptr<const std::string> text;
    if (found == ProofLookup::Found)
        text = std::make_shared<const std::string>(std::move(proof));
    hand(std::move(w.waiter), [text = std::move(text), failed = found == ProofLookup::Failed](
                                  UploadWaiter& waiter) { waiter.watched(text, failed); });
}

void UploadWriter::publish(PublishedTable table) {
    size_t kept = 0, all = 0;
    // Asked before the text is checked, so the note is logged even when there is no new reply to
    // send.
    if (table_.takeCutNote(&kept, &all)) {
        LogLine line;
        line << "the table reply holds only " << static_cast<int64_t>(kept) << " of "
             << static_cast<int64_t>(all) << " rows: more would pass "
             << static_cast<int64_t>(table_.maxBytes()) << " bytes, which the game refuses";
        log_.warning(line);
    }
    if (!table.text)
        return;
    counters_.tableRebuilds.fetch_add(1, std::memory_order_relaxed);
    if (started_)
        publish_(std::move(table));
}

bool UploadWriter::refreshTable(std::string* error) {
    std::vector<TableRow> rows;
    std::string why;
    // Taken before the read: a row another writer commits while the read runs is merged after the
    // mark, so refreshed() keeps it even if the read missed it. A mark taken after the read would
    // lose that row until a later refresh.
    const uint64_t mark = table_.readBegins();
    const bool read = table_.verifiedOnly() ? store_.topVerified(table_.size(), rows, &why)
                                            : store_.top(table_.size(), rows, &why);
    if (!read) {
        counters_.tableReadFailures.fetch_add(1, std::memory_order_relaxed);
        // Before the thread starts, a failure is told through error alone. Later, only the first
        // of a streak is logged, and the table is left untouched.
        if (!readFailing_ && started_) {
            readFailing_ = true;
            LogLine line;
            line << "the table cannot be read, the last one is served: " << why;
            log_.warning(line);
        }
        if (error)
            *error = why;
        return false;
    }
    if (readFailing_) {
        readFailing_ = false;
        log_.info("the table can be read again");
    }
    publish(table_.refreshed(mark, std::move(rows)));
    return true;
}

} // namespace tessaro::server
