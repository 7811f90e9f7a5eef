// Frames with the leaderboard screen open on a hundred rows, and nothing changing, allocate nothing.
#include <atomic>
#include <cstdlib>
#include <new>

#include "tests/leaderboard/table_fixture.hpp"
#include "tests/support/table_rows.hpp"

namespace {
std::atomic<bool> counting{false};
std::atomic<long> allocations{0};
} // namespace

// Out of line, so that the compiler does not pair these with the malloc and free inside them.
__attribute__((noinline)) void* operator new(std::size_t n) {
    if (counting.load(std::memory_order_relaxed))
        allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1))
        return p;
    throw std::bad_alloc();
}
__attribute__((noinline)) void operator delete(void* p) noexcept {
    std::free(p);
}
__attribute__((noinline)) void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace tessaro::testing {
namespace {

class TableFrames : public TableFixture {};

TEST_F(TableFrames, AnOpenTableOfAHundredRowsAllocatesNothingFrameAfterFrame) {
    loadSample(tableReply(100, {{3, "runner01"}}));
    open();
    ASSERT_EQ(client().drawnTable().size(), 100u);
    ASSERT_TRUE(settle());
    rt->runFrames(50); // warm-up: the screen's first frames
    capture.reset();   // the test's own log copies every line
    counting = true;
    rt->runFrames(500);
    counting = false;
    EXPECT_EQ(allocations.load(), 0);
}

} // namespace
} // namespace tessaro::testing
