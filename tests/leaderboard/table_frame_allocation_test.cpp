// Frames with the leaderboard screen open on a hundred rows, and nothing changing, allocate nothing.

#include "tests/leaderboard/table_fixture.hpp"
#include "tests/support/allocation_counter.hpp"
#include "tests/support/table_rows.hpp"

using tessaro::test::allocations;
using tessaro::test::counting;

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
