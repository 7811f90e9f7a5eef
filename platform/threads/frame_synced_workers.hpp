#pragma once
// The Workers service of a run on the simulated clock: the jobs submitted during a frame start only
// once the frame is over (startHeld, between two frames), and the next frame begins once they have
// ended (the run waits for running() to reach 0). A job's results then reach the frame after the one that
// asked for it, however fast the workers or the machine are: a job started at once could finish before the
// rest of its own frame ran, or after.
//
// Lanes keep their rules: a job submitted while its lane already has one held waits behind it, and a
// later one replaces the waiting one.
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "platform/workers.hpp"

namespace tessaro {

class FrameSyncedWorkers final : public Workers {
  public:
    explicit FrameSyncedWorkers(Workers& threads) : threads_(threads) {}
    ~FrameSyncedWorkers() override { stop(); }
    FrameSyncedWorkers(const FrameSyncedWorkers&) = delete;
    FrameSyncedWorkers& operator=(const FrameSyncedWorkers&) = delete;

    Submitted submit(std::string_view lane, Job job) override;
    // Held jobs count as running: whoever waits for the workers waits for them too.
    int running() const override;
    void stop() override;

    // Hands the held jobs to the threads, in the order they came.
    void startHeld();

  private:
    struct Held {
        std::optional<Job> first;
        std::optional<Job> waiting;
    };
    Workers& threads_;
    mutable std::mutex mutex_;
    std::map<std::string, Held, std::less<>> held_;
    std::vector<std::string> order_; // lanes in the order their first job came
    int heldCount_ = 0;
    bool stopping_ = false;
};

} // namespace tessaro
