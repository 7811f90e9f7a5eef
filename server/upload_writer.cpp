#include "server/upload_writer.hpp"

#include <algorithm>

namespace tessaro::server {

using Clock = std::chrono::steady_clock;

UploadWriter::UploadWriter(ScoreStore& store, WriterSettings settings, ServerCounters& counters, Log& log,
                           Deliver deliver, Publish publish)
    : store_(store), settings_(settings), counters_(counters), log_(log), deliver_(std::move(deliver)),
      publish_(std::move(publish)) {
    settings_.maxBatch = std::max<size_t>(settings_.maxBatch, 1);
}

UploadWriter::~UploadWriter() {
    stop();
}

std::shared_ptr<const std::string> UploadWriter::start(std::string* error) {
    std::string why;
    if (!rebuildTable(&why)) {
        if (error)
            *error = "the table cannot be read: " + why;
        return nullptr;
    }
    started_ = true;
    thread_ = std::thread([this] { run(); });
    return table_;
}

void UploadWriter::submit(PendingUpload upload) {
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(upload));
    }
    wake_.notify_one();
}

void UploadWriter::stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    if (thread_.joinable())
        thread_.join();
}

void UploadWriter::run() {
    std::vector<PendingUpload> batch;
    auto nextRefresh = Clock::now() + settings_.refresh;
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            wake_.wait_until(lock, nextRefresh, [&] { return !queue_.empty() || stopping_; });
            if (queue_.empty() && stopping_)
                return;
            const size_t n = std::min(queue_.size(), settings_.maxBatch);
            batch.assign(std::make_move_iterator(queue_.begin()),
                         std::make_move_iterator(queue_.begin() + n));
            queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(n));
        }
        if (!batch.empty())
            commitBatch(batch);
        if (Clock::now() >= nextRefresh) {
            rebuildTable();
            nextRefresh = Clock::now() + settings_.refresh;
        }
    }
}

bool UploadWriter::mayChangeTop(const Upload& upload) const {
    return top_.size() < static_cast<size_t>(settings_.tableSize) || topPseudos_.count(upload.pseudo) ||
           upload.best >= top_.back().best;
}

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

    bool stored = false, touched = false;
    for (size_t i = 0; i < uploads.size(); ++i) {
        if (outcomes[i].result != StoreResult::Stored)
            continue;
        stored = true;
        touched = touched || mayChangeTop(uploads[i]);
    }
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
    if (touched)
        rebuildTable();
    deliver_(std::move(waiters), std::move(outcomes));
}

bool UploadWriter::rebuildTable(std::string* error) {
    std::vector<TableRow> rows;
    std::string why;
    if (!store_.top(settings_.tableSize, rows, &why)) {
        counters_.tableReadFailures.fetch_add(1, std::memory_order_relaxed);
        if (!readFailing_ && table_) {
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
    size_t kept = 0;
    auto text = std::make_shared<const std::string>(tableReply(rows, settings_.maxTableBytes, &kept));
    if (kept < rows.size() && !cutLogged_) {
        cutLogged_ = true;
        LogLine line;
        line << "the table reply holds only " << static_cast<int64_t>(kept) << " of "
             << static_cast<int64_t>(rows.size()) << " rows: more would pass "
             << static_cast<int64_t>(settings_.maxTableBytes) << " bytes, which the game refuses";
        log_.warning(line);
    }
    top_ = std::move(rows);
    topPseudos_.clear();
    for (const TableRow& row : top_)
        topPseudos_.insert(row.pseudo);
    if (table_ && *table_ == *text)
        return true;
    counters_.tableRebuilds.fetch_add(1, std::memory_order_relaxed);
    table_ = std::move(text);
    if (started_)
        publish_(table_);
    return true;
}

} // namespace tessaro::server
