// The simulated clock's workers: what a frame asks for starts once the frame is over, in the order it
// was asked for, with the lanes' rules kept.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/threads/frame_synced_workers.hpp"
#include "platform/threads/thread_workers.hpp"

namespace tessaro {
namespace {

struct Ran {
    std::mutex mutex;
    std::vector<std::string> names;
    Workers::Job job(std::string name) {
        return [this, name = std::move(name)] {
            std::lock_guard lock(mutex);
            names.push_back(name);
        };
    }
};

void waitIdle(const Workers& w) {
    while (w.running() > 0)
        std::this_thread::yield();
}

TEST(FrameSyncedWorkers, JobsWaitForTheFrameToEndThenRunInOrderWithTheLanesRules) {
    ThreadWorkers threads;
    FrameSyncedWorkers workers(threads);
    Ran ran;
    auto dropped = std::make_shared<int>(0);
    EXPECT_EQ(workers.submit("fetch", ran.job("fetch")), Workers::Submitted::Started);
    EXPECT_EQ(workers.submit("upload", ran.job("upload 1")), Workers::Submitted::Started);
    EXPECT_EQ(workers.submit("upload", [dropped] {}), Workers::Submitted::Waiting);
    EXPECT_EQ(workers.submit("upload", ran.job("upload 2")), Workers::Submitted::Waiting);
    EXPECT_EQ(dropped.use_count(), 1); // replaced while held: gone, with what it held
    // Held, and counted as running, until the frame is over.
    EXPECT_EQ(workers.running(), 3);
    EXPECT_TRUE(ran.names.empty());
    workers.startHeld();
    waitIdle(workers);
    ASSERT_EQ(ran.names.size(), 3u);
    const auto upload1 = std::find(ran.names.begin(), ran.names.end(), "upload 1");
    EXPECT_LT(upload1, std::find(ran.names.begin(), ran.names.end(), "upload 2"));
    // The next frame's jobs are held again.
    workers.submit("fetch", ran.job("fetch again"));
    EXPECT_EQ(ran.names.size(), 3u);
    workers.startHeld();
    waitIdle(workers);
    EXPECT_EQ(ran.names.back(), "fetch again");
}

TEST(FrameSyncedWorkers, StopDropsTheHeldJobsAndRefusesNewOnes) {
    ThreadWorkers threads;
    FrameSyncedWorkers workers(threads);
    auto held = std::make_shared<int>(0);
    std::atomic<bool> ran{false};
    workers.submit("fetch", [held, &ran] { ran = true; });
    workers.stop();
    EXPECT_EQ(held.use_count(), 1);
    EXPECT_EQ(workers.running(), 0);
    EXPECT_EQ(workers.submit("fetch", [&ran] { ran = true; }), Workers::Submitted::Refused);
    workers.startHeld();
    threads.stop();
    EXPECT_FALSE(ran);
}

} // namespace
} // namespace tessaro
