// The per-address upload rate: one-minute windows, and a table of addresses that stays within its cap.
#include <gtest/gtest.h>

#include "server/upload_rates.hpp"

namespace tessaro::server {
namespace {

using namespace std::chrono_literals;

TEST(UploadRates, AnAddressGetsItsRatePerMinuteAndAFreshWindowAfterIt) {
    UploadRates rates(2, 16);
    EXPECT_TRUE(rates.allow("a", 1000ms));
    EXPECT_TRUE(rates.allow("a", 2000ms));
    EXPECT_FALSE(rates.allow("a", 60'999ms));
    EXPECT_TRUE(rates.allow("b", 3000ms)); // other addresses count apart
    EXPECT_TRUE(rates.allow("a", 61'000ms));
}

TEST(UploadRates, TheTableStaysWithinItsCapDroppingTheOldestWindowFirst) {
    UploadRates rates(1, 3);
    // A flood of new addresses, none of them expired: the table never passes its cap, and the newest
    // addresses are the ones still held to their rate.
    for (int i = 0; i < 1000; ++i) {
        EXPECT_TRUE(rates.allow("flood" + std::to_string(i), 4000ms));
        ASSERT_LE(rates.size(), 3u);
    }
    EXPECT_FALSE(rates.allow("flood999", 5000ms));
    EXPECT_FALSE(rates.allow("flood997", 5000ms));

    // Oldest window first: a, b, c are full; d drops a, and only a.
    UploadRates small(1, 3);
    small.allow("a", 1000ms);
    small.allow("b", 2000ms);
    small.allow("c", 3000ms);
    EXPECT_TRUE(small.allow("d", 4000ms));
    EXPECT_EQ(small.size(), 3u);
    EXPECT_FALSE(small.allow("b", 4000ms));
    EXPECT_FALSE(small.allow("c", 4000ms));
    EXPECT_TRUE(small.allow("a", 4000ms)); // forgotten: a window of its own again

    // A window that starts again is young again: after a's restart, c's arrival drops b, not a.
    UploadRates pair(1, 2);
    pair.allow("a", 1000ms);
    pair.allow("b", 2000ms);
    EXPECT_TRUE(pair.allow("a", 61'000ms));
    EXPECT_TRUE(pair.allow("c", 61'500ms));
    EXPECT_FALSE(pair.allow("a", 61'500ms));
    EXPECT_TRUE(pair.allow("b", 61'500ms));
}

} // namespace
} // namespace tessaro::server
