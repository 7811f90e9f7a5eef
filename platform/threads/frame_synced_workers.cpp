/*
 * Holds submitted jobs by lane until startHeld() passes them to the wrapped workers. Each lane has
 * two slots, and heldCount_ tracks the filled ones so running() can add them to the threads' own
 * count. The mutex guards this state, but jobs are handed on and discarded outside it.
 */
#include "platform/threads/frame_synced_workers.hpp"

#include <utility>
#include <vector>

namespace tessaro {

Workers::Submitted FrameSyncedWorkers::submit(std::string_view lane, Job job) {
    std::optional<Job> dropped; // destroyed once the lock is released
    std::lock_guard lock(mutex_);
    if (stopping_) {
        dropped = std::move(job);
        return Submitted::Refused;
    }
    auto found = held_.find(lane);
    if (found == held_.end())
        found = held_.emplace(std::string(lane), Held{}).first;
    Held& held = found->second;
    if (!held.first) {
        held.first = std::move(job);
        order_.push_back(found->first);
        ++heldCount_;
        return Submitted::Started;
    }
    // A replacement leaves heldCount_ alone: three submits to one empty lane bring its share to 1,
    // 2, 2, and the second job is dropped.
    if (held.waiting)
        dropped = std::exchange(held.waiting, std::move(job));
    else {
        held.waiting = std::move(job);
        ++heldCount_;
    }
    return Submitted::Waiting;
}

int FrameSyncedWorkers::running() const {
    std::lock_guard lock(mutex_);
    return heldCount_ + threads_.running();
}

void FrameSyncedWorkers::stop() {
    std::map<std::string, Held, std::less<>> dropped;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        dropped = std::move(held_);
        held_.clear();
        order_.clear();
        heldCount_ = 0;
    }
    // Off the lock, because destroying a job's captures could call back into this object.
    dropped.clear();
    threads_.stop();
}

void FrameSyncedWorkers::startHeld() {
    std::vector<std::pair<std::string, Job>> jobs;
    {
        std::lock_guard lock(mutex_);
        for (const std::string& lane : order_) {
            Held& held = held_[lane];
            jobs.emplace_back(lane, std::move(*held.first));
            if (held.waiting)
                jobs.emplace_back(lane, std::move(*held.waiting));
            // The lane keeps its map entry, now empty, so its next submit lists it in order_
            // again.
            held = Held{};
        }
        order_.clear();
        heldCount_ = 0;
    }
    // A lane's second job waits behind its first on the threads as well.
    for (auto& [lane, job] : jobs)
        threads_.submit(lane, std::move(job));
}

} // namespace tessaro
