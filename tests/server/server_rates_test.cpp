// What the server counts per client address: the key an address is counted under, the upload rate's
// one-minute windows in a table that stays within its cap, and the throttled warnings.
#include <gtest/gtest.h>
#include <vector>

#include "server/address_key.hpp"
#include "server/upload_rates.hpp"
#include "server/warning_throttle.hpp"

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

TEST(UploadRates, AnAddressAtItsLimitIsKeptWhileOtherAddressesComeAndGo) {
    UploadRates rates(2, 3);
    EXPECT_TRUE(rates.allow("spammer", 1000ms));
    EXPECT_TRUE(rates.allow("spammer", 1001ms));
    EXPECT_FALSE(rates.allow("spammer", 1002ms));
    // Far more newcomers than the table holds: they push out one another, not the full window.
    for (int i = 0; i < 100; ++i) {
        EXPECT_TRUE(rates.allow("player" + std::to_string(i), 2000ms + std::chrono::milliseconds(i)));
        ASSERT_LE(rates.size(), 3u);
    }
    EXPECT_FALSE(rates.allow("spammer", 3000ms));
    EXPECT_TRUE(rates.allow("spammer", 61'000ms)); // its minute is over
    // An expired window goes before a live one, even one under its limit.
    UploadRates expiring(2, 2);
    expiring.allow("old", 0ms);
    expiring.allow("young", 30'000ms);
    EXPECT_TRUE(expiring.allow("new", 60'000ms));
    EXPECT_TRUE(expiring.allow("young", 60'000ms));
    EXPECT_FALSE(expiring.allow("young", 60'000ms));
}

TEST(AddressKey, IPv6CountsByItsSlash64AndIPv4ByItsAddress) {
    const struct {
        const char* address;
        const char* key;
    } cases[] = {
        {"203.0.113.7", "203.0.113.7"},
        {"2001:db8:1:2:3:4:5:6", "2001:db8:1:2::/64"},
        {"2001:db8:1:2:ffff:ffff:ffff:ffff", "2001:db8:1:2::/64"},
        {"2001:db8:1:3::1", "2001:db8:1:3::/64"},
        {"::1", "::/64"},
        {"::ffff:203.0.113.7", "203.0.113.7"}, // a dual-stack listener sees IPv4 clients this way
        {"?", "?"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(addressKey(c.address), c.key) << c.address;
}

class Lines final : public LogSink {
  public:
    void write(LogLevel, std::string_view line) override { lines.emplace_back(line); }
    std::vector<std::string> lines;
};

TEST(WarningThrottle, OneLinePerAddressPerIntervalThenACountOfTheRest) {
    Log log;
    Lines sink;
    log.addSink(&sink);
    WarningThrottle throttle(log, 10'000ms, 2);
    throttle.warn("a", "a closed: 1", 0ms);
    throttle.warn("a", "a closed: 2", 10ms);
    throttle.warn("b", "b closed: 1", 20ms);
    throttle.warn("c", "c closed: 1", 30ms); // past the cap
    throttle.warn("a", "a closed: 3", 9'999ms);
    throttle.flush(5'000ms); // no interval is over yet; those past the cap are told at each flush
    EXPECT_EQ(sink.lines, (std::vector<std::string>{"a closed: 1", "b closed: 1",
                                                    "1 warnings about other addresses dropped"}));
    throttle.warn("a", "a closed: 4", 10'000ms); // a new interval: the count of the last one, then the line
    throttle.flush(10'020ms);                    // b's interval is over with nothing dropped: forgotten
    EXPECT_EQ(sink.lines.size(), 5u);
    EXPECT_EQ(sink.lines[3], "a: 2 more warnings dropped within 10 s");
    EXPECT_EQ(sink.lines[4], "a closed: 4");
    throttle.flush(20'000ms);
    throttle.warn("c", "c closed: 2", 20'001ms);
    EXPECT_EQ(sink.lines.back(), "c closed: 2");
    EXPECT_EQ(sink.lines.size(), 6u);
    log.removeSink(&sink);
}

} // namespace
} // namespace tessaro::server
