#include "platform/threads/thread_workers.hpp"

#include <system_error>
#include <utility>
#include <vector>

namespace tessaro {

ThreadWorkers::~ThreadWorkers() {
    stop();
}

Workers::Submitted ThreadWorkers::submit(std::string_view name, Job job) {
    std::optional<Job> replaced; // destroyed once the lock is released
    std::thread finished;
    Submitted outcome = Submitted::Started;
    {
        std::lock_guard lock(mutex_);
        if (stopping_) {
            replaced = std::move(job);
            return Submitted::Refused;
        }
        auto found = lanes_.find(name);
        if (found == lanes_.end())
            found = lanes_.emplace(std::string(name), Lane{}).first;
        Lane& lane = found->second;
        if (lane.busy) {
            replaced = std::exchange(lane.waiting, std::move(job));
            return Submitted::Waiting;
        }
        // The lane's previous thread has left its last job and is ending: joined below, off the lock.
        finished = std::move(lane.thread);
        lane.busy = true;
        ++running_;
        try {
            lane.thread = std::thread(&ThreadWorkers::drain, this, std::ref(lane), std::move(job));
        } catch (const std::system_error&) {
            lane.busy = false;
            --running_;
            outcome = Submitted::Refused;
        }
    }
    if (finished.joinable())
        finished.join();
    return outcome;
}

void ThreadWorkers::drain(Lane& lane, Job job) {
    for (;;) {
        try {
            job();
        } catch (...) {
            // A job that throws ends there; the lane goes on with the next one.
        }
        job = nullptr; // what the job captured goes before the lock is taken
        std::lock_guard lock(mutex_);
        if (!lane.waiting) {
            lane.busy = false;
            --running_;
            return;
        }
        job = std::move(*lane.waiting);
        lane.waiting.reset();
    }
}

int ThreadWorkers::running() const {
    std::lock_guard lock(mutex_);
    return running_;
}

void ThreadWorkers::stop() {
    std::vector<Job> dropped;
    std::vector<std::thread> threads;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        for (auto& [name, lane] : lanes_) {
            if (lane.waiting)
                dropped.push_back(std::move(*lane.waiting));
            lane.waiting.reset();
            if (lane.thread.joinable())
                threads.push_back(std::move(lane.thread));
        }
    }
    dropped.clear();
    // Each running job ends within its own time-outs; a lane finds nothing waiting after it.
    for (auto& thread : threads)
        thread.join();
}

} // namespace tessaro
