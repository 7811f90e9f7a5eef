// Log levels: each sink takes the lines from its level up, and a debug line nobody takes is never built.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/util/log.hpp"
#include "tests/support/capture_log.hpp"

using namespace tessaro;

namespace {

constexpr LogLevel kAllLevels[] = {LogLevel::Debug, LogLevel::Info, LogLevel::Warning, LogLevel::Error,
                                   LogLevel::Console};

// Counts how often it is written into a line: the work a debug line's values cost.
struct Counted {
    int* conversions;
};
LogLine& operator<<(LogLine& line, const Counted& c) {
    ++*c.conversions;
    return line << 2.5f;
}

// A line built beforehand cannot be handed to debug(): it would be built with debug off as well.
template <class L>
concept TakesABuiltDebugLine = requires(L& log, LogLine& line) {
    log.debug(line);
};
static_assert(!TakesABuiltDebugLine<Log>);

} // namespace

TEST(LogLevels, EachSettingTakesItsLevelAndAboveConsoleLinesCountingAsInformation) {
    struct Case {
        LogLevel from;
        bool takes[5]; // debug, info, warning, error, console
    };
    const Case cases[] = {
        {LogLevel::Debug, {true, true, true, true, true}},
        {LogLevel::Info, {false, true, true, true, true}},
        {LogLevel::Warning, {false, false, true, true, false}},
        {LogLevel::Error, {false, false, false, true, false}},
    };
    for (const Case& c : cases) {
        Log log;
        test::CaptureLog capture(log);
        log.addSink(&capture, c.from); // already there: its level changes
        for (size_t i = 0; i < 5; ++i) {
            const LogLevel level = kAllLevels[i];
            EXPECT_EQ(log.enabled(level), c.takes[i]) << levelName(c.from) << " " << levelName(level);
            log.write(level, levelName(level));
            EXPECT_EQ(capture.has(level, levelName(level)), c.takes[i])
                << levelName(c.from) << " " << levelName(level);
        }
        log.alert("cannot be saved"); // whatever the setting, the player sees an alert
        EXPECT_TRUE(capture.has(LogLevel::Error, "cannot be saved")) << levelName(c.from);
    }
}

TEST(LogLevels, EachSinkKeepsItsOwnLevelAndTheLowestDecidesWhatIsBuilt) {
    Log log;
    EXPECT_FALSE(log.enabled(LogLevel::Error)); // no sink: nothing is worth building
    test::CaptureLog file(log), terminal(log);
    log.addSink(&file, LogLevel::Info);
    log.addSink(&terminal, LogLevel::Warning);
    EXPECT_EQ(log.lowestLevel(), LogLevel::Info);
    log.info("saved");
    log.warning("not saved");
    EXPECT_TRUE(file.has("saved"));
    EXPECT_FALSE(terminal.has("saved"));
    EXPECT_TRUE(terminal.has("not saved"));
    log.addSink(&terminal, LogLevel::Debug);
    log.debug("0");
    EXPECT_TRUE(terminal.has(LogLevel::Debug, "0"));
    EXPECT_FALSE(file.has("0"));
    log.removeSink(&terminal); // the lowest level goes with it
    EXPECT_FALSE(log.enabled(LogLevel::Debug));
    EXPECT_TRUE(log.enabled(LogLevel::Info));
}

TEST(LogLevels, ADebugLineIsBuiltOnlyWhenASinkTakesIt) {
    Log log;
    test::CaptureLog capture(log);
    log.addSink(&capture, LogLevel::Info);
    int conversions = 0;
    for (int frame = 0; frame < 100; ++frame)
        log.debug([&](LogLine& l) { l << Counted{&conversions} << "ceci est la distance"; });
    EXPECT_EQ(conversions, 0);
    EXPECT_TRUE(capture.lines.empty());

    log.addSink(&capture, LogLevel::Debug);
    log.debug([&](LogLine& l) { l << Counted{&conversions} << "ceci est la distance"; });
    EXPECT_EQ(conversions, 1);
    EXPECT_TRUE(capture.has(LogLevel::Debug, "2.5ceci est la distance"));
}
