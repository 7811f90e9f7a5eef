// The workers' service on threads: one job per lane at a time, the latest waiting job only, a stop that
// drops what waits and joins what runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/threads/thread_workers.hpp"

namespace tessaro {
namespace {

using namespace std::chrono_literals;

// Jobs that wait for the test to open them and record the order they ran in.
class Gate {
  public:
    Workers::Job job(std::string name, bool waits = true) {
        return [this, name = std::move(name), waits] {
            std::unique_lock lock(mutex_);
            started_.push_back(name);
            changed_.notify_all();
            if (waits)
                changed_.wait(lock, [&] { return open_; });
        };
    }
    void open() {
        std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }
    bool waitStarted(size_t n) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, 5s, [&] { return started_.size() >= n; });
    }
    std::vector<std::string> started() {
        std::lock_guard lock(mutex_);
        return started_;
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = false;
    std::vector<std::string> started_;
};

TEST(ThreadWorkers, ALaneRunsOneJobAtATimeAndOnlyTheLatestWaitingOne) {
    Gate gate;
    ThreadWorkers workers;
    auto dropped = std::make_shared<int>(0);
    EXPECT_EQ(workers.submit("fetch", gate.job("first")), Workers::Submitted::Started);
    ASSERT_TRUE(gate.waitStarted(1));
    auto second = gate.job("second");
    EXPECT_EQ(workers.submit("fetch", [second, dropped] { second(); }), Workers::Submitted::Waiting);
    EXPECT_EQ(workers.submit("fetch", gate.job("third")), Workers::Submitted::Waiting);
    EXPECT_EQ(dropped.use_count(), 1); // the replaced job is gone, with what it held
    // Another lane is not held up by this one.
    EXPECT_EQ(workers.submit("upload", gate.job("upload")), Workers::Submitted::Started);
    ASSERT_TRUE(gate.waitStarted(2));
    EXPECT_EQ(workers.running(), 2);
    gate.open();
    ASSERT_TRUE(gate.waitStarted(3));
    workers.stop();
    auto started = gate.started();
    EXPECT_EQ(started.front(), "first");
    EXPECT_EQ(std::count(started.begin(), started.end(), "second"), 0);
    EXPECT_EQ(std::count(started.begin(), started.end(), "third"), 1);
    EXPECT_EQ(workers.running(), 0);
}

TEST(ThreadWorkers, StopDropsTheWaitingJobsJoinsTheRunningOnesAndRefusesNewOnes) {
    Gate gate;
    ThreadWorkers workers;
    workers.submit("fetch", gate.job("running"));
    ASSERT_TRUE(gate.waitStarted(1));
    workers.submit("fetch", gate.job("waiting"));
    std::thread opener([&] {
        std::this_thread::sleep_for(20ms);
        gate.open();
    });
    workers.stop(); // returns once the running job has ended
    opener.join();
    EXPECT_EQ(gate.started(), std::vector<std::string>{"running"});
    EXPECT_EQ(workers.submit("fetch", gate.job("late", false)), Workers::Submitted::Refused);
    workers.stop();
    EXPECT_EQ(gate.started().size(), 1u);
}

TEST(ThreadWorkers, AJobThatThrowsLeavesItsLaneWorking) {
    Gate gate;
    ThreadWorkers workers;
    workers.submit("fetch", [] { throw std::runtime_error("bad"); });
    // Started once the throwing job has left the lane, or waiting behind it: either way it runs.
    workers.submit("fetch", gate.job("after", false));
    ASSERT_TRUE(gate.waitStarted(1));
    workers.stop();
}

TEST(ThreadWorkers, SharedStateIsOnePerTypeForTheServicesLifetime) {
    struct Counter {
        int value = 0;
    };
    ThreadWorkers workers;
    auto first = workers.shared<Counter>();
    first->value = 7;
    EXPECT_EQ(workers.shared<Counter>()->value, 7);
    EXPECT_EQ(workers.shared<Counter>(), first);
    ThreadWorkers other;
    EXPECT_EQ(other.shared<Counter>()->value, 0);
}

} // namespace
} // namespace tessaro
