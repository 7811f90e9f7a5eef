#pragma once
// The threads that run verifier processes, apart from the event loops and the store's writers: at most
// `workers` verifications at once, the others waiting in a bounded queue (a proof that finds it full is
// answered "busy" at once). Each proof goes to the verifier of the game version that played it, or to
// the one for every other version; none for its version refuses it.
#include <atomic>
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
#include "server/proof.hpp"
#include "server/store.hpp"
#include "server/upload_writer.hpp"
#include "server/verifier_process.hpp"

namespace tessaro::server {

struct VerifierPoolSettings {
    std::vector<VerifierChoice> verifiers;
    int workers = 2;
    size_t queue = 16;
    VerifierLimits limits;
};

// What one run of a verifier says, read from how it ended and what it printed.
Verdict judge(const VerifierRun& run);

struct VerifyJob {
    ProvenRun run; // its version picks the verifier; the proof is what it is handed
    std::shared_ptr<UploadWaiter> waiter;
};

class VerifierPool {
  public:
    // Called on a worker thread with each job and its outcome; it takes the waiter on (never dropped
    // on the worker's thread).
    using Done = std::function<void(VerifyJob&&, Verdict&&)>;

    VerifierPool(VerifierPoolSettings settings, ServerCounters& counters, Log& log, Done done);
    ~VerifierPool();
    VerifierPool(const VerifierPool&) = delete;
    VerifierPool& operator=(const VerifierPool&) = delete;

    void start();
    // Any thread. False, the job left as it was, when the queue is full or the pool is stopping.
    bool submit(VerifyJob& job);
    // Ends the threads. Graceful: what is queued is verified first. Now: the running verifiers are
    // killed and every job still queued is done as failed.
    void stop(bool now);

    // The verifier that replays proofs of this version; null when none does.
    const std::string* verifierFor(const std::string& version) const;
    const VerifierPoolSettings& settings() const { return settings_; }

  private:
    void work();
    Verdict verify(const VerifyJob& job);
    void warn(const std::string& path, const VerifierRun& run);

    const VerifierPoolSettings settings_;
    ServerCounters& counters_;
    Log& log_;
    Done done_;

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<VerifyJob> queue_;
    int running_ = 0; // jobs a worker has taken
    bool stopping_ = false;
    std::atomic<bool> abandon_{false};
    std::vector<std::thread> threads_;

    // One warning about a failing verifier per interval, the rest counted.
    std::mutex warnMutex_;
    std::chrono::steady_clock::time_point lastWarning_{};
    uint64_t unwarned_ = 0;
};

} // namespace tessaro::server
