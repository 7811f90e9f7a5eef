#pragma once
// A store that holds every commit at a gate until the test opens it, and records the batch sizes; the
// rows go to a real store behind it.
#include <atomic>
#include <condition_variable>
#include <mutex>

#include "server/store.hpp"
#include "tests/server/eventually.hpp"

namespace tessaro::server::testing {

class GatedStore final : public ScoreStore {
  public:
    explicit GatedStore(std::unique_ptr<ScoreStore> inner)
        : ScoreStore(randomIds()), inner_(std::move(inner)) {}

    void commit(std::span<const Upload> uploads, std::vector<StoreOutcome>& outcomes) override {
        {
            std::unique_lock lock(mutex_);
            ++entered_;
            changed_.notify_all();
            changed_.wait(lock, [&] { return open_ || passes_ > 0; });
            if (passes_ > 0)
                --passes_;
            batches_.push_back(uploads.size());
        }
        inner_->commit(uploads, outcomes);
    }
    bool top(int limit, std::vector<TableRow>& rows, std::string* error = nullptr) override {
        tops_.fetch_add(1);
        return inner_->top(limit, rows, error);
    }
    bool topVerified(int limit, std::vector<TableRow>& rows, std::string* error = nullptr) override {
        return inner_->topVerified(limit, rows, error);
    }
    ProofOutcome storeProof(const ProvenRun& run) override { return inner_->storeProof(run); }
    ProofLookup markedProof(const std::string& pseudo, std::string& proof, std::string* error) override {
        return inner_->markedProof(pseudo, proof, error);
    }
    int64_t rowCount() override { return inner_->rowCount(); }
    void setResendWindow(std::chrono::seconds window) override { inner_->setResendWindow(window); }
    const char* kind() const override { return inner_->kind(); }

    void open() {
        std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }
    // Lets one waiting (or the next) commit through.
    void pass() {
        std::lock_guard lock(mutex_);
        ++passes_;
        changed_.notify_all();
    }
    // Waits until n commits have reached the gate; false if they never do.
    bool waitEntered(int n) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, kPatience, [&] { return entered_ >= n; });
    }
    int tops() const { return tops_.load(); } // times the top rows were read
    int entered() {
        std::lock_guard lock(mutex_);
        return entered_;
    }
    std::vector<size_t> batches() {
        std::lock_guard lock(mutex_);
        return batches_;
    }

  private:
    std::unique_ptr<ScoreStore> inner_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = false;
    int passes_ = 0;
    int entered_ = 0;
    std::vector<size_t> batches_;
    std::atomic<int> tops_{0};
};

} // namespace tessaro::server::testing
