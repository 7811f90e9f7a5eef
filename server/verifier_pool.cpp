/*
 * Runs verifier processes on a fixed set of worker threads fed by a bounded queue. submit() queues
 * a job, work() takes it and calls verify(), which picks a verifier by version, runs it and has
 * judge() turn its end into a verdict. Each accepted job reaches done_ once, from a worker or from
 * stop(), and with mutex_ released. That mutex guards the queue, running_ and stopping_; abandon_
 * is atomic because running verifications are handed its address.
 */
#include "server/verifier_pool.hpp"

#include <csignal>

#include "platform/util/unicode.hpp"
#include "server/proof.hpp"

namespace tessaro::server {

namespace {

constexpr auto warningInterval = std::chrono::seconds(10);

Verdict failed(const char* reason) {
    Verdict v;
    v.reason = reason;
    return v;
}

} // namespace

Verdict judge(const VerifierRun& run) {
    switch (run.end) {
    case VerifierRun::End::Exited: {
        // What it printed and how it ended must agree.
        Verdict v = readVerdict(run.output);
        // Output that says ok with exit status 1, or a refusal with status 0, counts as a failure
        // of the verifier, not as a verdict on the proof.
        const bool agree = (v.kind == Verdict::Kind::Ok && run.status == 0) ||
                           (v.kind == Verdict::Kind::Refused && run.status == 1);
        return agree ? v : failed("verifier failed");
    }
    case VerifierRun::End::Signalled:
        // Its CPU time ran out (SIGXCPU at the soft limit).
        return failed(run.status == SIGXCPU ? "verifier timed out" : "verifier failed");
    case VerifierRun::End::TimedOut:
        return failed("verifier timed out");
    case VerifierRun::End::TooMuch:
        return failed("verifier failed");
    case VerifierRun::End::NotStarted:
        return failed("verifier unavailable");
    case VerifierRun::End::Cancelled:
        return failed("server stopping");
    }
    return failed("verifier failed");
}

VerifierPool::VerifierPool(VerifierPoolSettings settings, ServerCounters& counters, Log& log, Done done)
    : settings_(std::move(settings)), counters_(counters), log_(log), done_(std::move(done)) {}

VerifierPool::~VerifierPool() {
    stop(true);
}

void VerifierPool::start() {
    for (int i = 0; i < std::max(1, settings_.workers); ++i)
        threads_.emplace_back([this] { work(); });
}

bool VerifierPool::submit(VerifyJob& job) {
    {
        std::lock_guard lock(mutex_);
        // A worker that is free takes it at once: the queue bounds only what waits.
        const size_t free = static_cast<size_t>(std::max(0, std::max(1, settings_.workers) - running_));
        // With 2 workers, one of them running, and a queue of 16, 17 jobs may be queued, as the
        // free worker will take one; with both running the bound is 16. The job is moved from only
        // after this check, so a refused caller still has it.
        if (stopping_ || queue_.size() >= settings_.queue + free)
            return false;
        queue_.push_back(std::move(job));
        counters_.proofsWaiting.store(static_cast<int64_t>(queue_.size()), std::memory_order_relaxed);
    }
    wake_.notify_one();
    return true;
}

void VerifierPool::stop(bool now) {
    std::deque<VerifyJob> dropped;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        if (now) {
            // Seen by the verifications now running and by the workers, which then leave without
            // taking another job. Without it they go on until the queue is empty.
            abandon_.store(true);
            dropped.swap(queue_);
            counters_.proofsWaiting.store(0, std::memory_order_relaxed);
        }
    }
    wake_.notify_all();
    for (auto& t : threads_)
        t.join();
    threads_.clear();
    // Answered after the join and outside the lock, so no worker is still calling done_ by then.
    for (VerifyJob& job : dropped)
        done_(std::move(job), failed("server stopping"));
    // Never started: whatever was queued is answered all the same.
    std::deque<VerifyJob> left;
    {
        std::lock_guard lock(mutex_);
        left.swap(queue_);
    }
    for (VerifyJob& job : left)
        done_(std::move(job), failed("server stopping"));
}

// An exact version wins wherever it stands in the list; an entry with an empty version serves the
// rest, the first such one if there are several. The pointer leads into settings_, so it holds as
// long as the pool does.
const std::string* VerifierPool::verifierFor(const std::string& version) const {
    const std::string* fallback = nullptr;
    for (const VerifierChoice& c : settings_.verifiers) {
        if (c.version == version)
            return &c.path;
        if (c.version.empty() && !fallback)
            fallback = &c.path;
    }
    return fallback;
}

void VerifierPool::work() {
    for (;;) {
        VerifyJob job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return !queue_.empty() || stopping_; });
            if (queue_.empty() || abandon_.load())
                return;
            job = std::move(queue_.front());
            queue_.pop_front();
            // Counted under the same lock as the pop, so submit() sees the job either queued or
            // running.
            ++running_;
            counters_.proofsWaiting.store(static_cast<int64_t>(queue_.size()), std::memory_order_relaxed);
        }
        Verdict v = verify(job);
        {
            std::lock_guard lock(mutex_);
            --running_;
        }
        done_(std::move(job), std::move(v));
    }
}

Verdict VerifierPool::verify(const VerifyJob& job) {
    const std::string* path = verifierFor(job.run.version);
    // A missing verifier is a refusal, not a failure, so it logs no warning.
    if (!path) {
        Verdict v;
        v.kind = Verdict::Kind::Refused;
        v.reason = "another version";
        return v;
    }
    const VerifierRun run =
        runVerifier(*path, job.run.proof ? std::string_view(*job.run.proof) : std::string_view(),
                    settings_.limits, &abandon_);
    // Runs that never started or were cancelled would distort the timings.
    if (run.end != VerifierRun::End::NotStarted && run.end != VerifierRun::End::Cancelled)
        counters_.verifySeconds.observe(run.seconds);
    Verdict v = judge(run);
    if (v.kind == Verdict::Kind::Failed && run.end != VerifierRun::End::Cancelled)
        warn(*path, run);
    return v;
}

void VerifierPool::warn(const std::string& path, const VerifierRun& run) {
    std::lock_guard lock(warnMutex_);
    const auto now = std::chrono::steady_clock::now();
    // The interval is shared by all verifiers and workers. Failures at 0, 3 and 12 seconds log the
    // first, count the second, and log the third with "1 more failures". The zero time point means
    // nothing was logged yet, so the first failure is always told.
    if (lastWarning_ != std::chrono::steady_clock::time_point{} && now - lastWarning_ < warningInterval) {
        ++unwarned_;
        return;
    }
    lastWarning_ = now;
    LogLine line;
    line << "verifier " << path << " " << describe(run.end);
    if (run.end == VerifierRun::End::Exited || run.end == VerifierRun::End::Signalled)
        line << " (" << static_cast<int64_t>(run.status) << ")";
    line << " after " << static_cast<int64_t>(run.seconds * 1000) << " ms";
    // Cut to 120 bytes, and the error text to 200, so a talkative verifier cannot flood the log.
    if (run.end == VerifierRun::End::Exited)
        line << ", printed \"" << unicode::plain(run.output.substr(0, 120)) << "\"";
    if (!run.errors.empty())
        line << ", said \"" << unicode::plain(run.errors.substr(0, 200)) << "\"";
    if (unwarned_ > 0)
        line << "; " << static_cast<int64_t>(unwarned_) << " more failures within 10 s";
    unwarned_ = 0;
    log_.warning(line);
}

} // namespace tessaro::server
