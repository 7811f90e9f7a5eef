#pragma once
// The Workers service on standard threads: at most one thread per lane, which runs the lane's job and
// then whatever job came to wait meanwhile. Every thread is joined, at the latest by the destructor.
#include <map>
#include <optional>
#include <string>
#include <thread>

#include "platform/workers.hpp"

namespace tessaro {

class ThreadWorkers final : public Workers {
  public:
    ThreadWorkers() = default;
    ~ThreadWorkers() override;
    ThreadWorkers(const ThreadWorkers&) = delete;
    ThreadWorkers& operator=(const ThreadWorkers&) = delete;

    Submitted submit(std::string_view lane, Job job) override;
    int running() const override;
    void stop() override;

  private:
    struct Lane {
        bool busy = false;
        std::optional<Job> waiting;
        std::thread thread; // the lane's last thread; joined before the lane starts another
    };
    void drain(Lane& lane, Job job);

    mutable std::mutex mutex_;
    std::map<std::string, Lane, std::less<>> lanes_; // never erased: threads hold references to lanes
    int running_ = 0;
    bool stopping_ = false;
};

} // namespace tessaro
