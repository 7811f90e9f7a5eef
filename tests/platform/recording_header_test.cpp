#include <gtest/gtest.h>

#include "platform/input_events.hpp"
#include "platform/recording_header.hpp"

using namespace tessaro;

// A recording read back is set up as it was written: its header, its events, its length.
TEST(RecordingHeader, ARecordingReadsBackAsItWasWritten) {
    RecordingSetup written;
    written.seed = 18446744073709551615u;
    written.clock = parseDateTime("2027-01-03 23:59:30", kIsoTimePattern);
    written.advanceHours = -2.5;
    written.video = "skipped";
    const std::string text = formatRecordingHeader(written) + "3 key down q\n" + formatRecordingEnd(1200);
    EXPECT_EQ(text,
              "seed 18446744073709551615\nclock 2027-01-03 23:59:30\nadvance-hours -2.5\nvideo skipped\n"
              "3 key down q\nframes 1200\n");
    InputScript read = parseInputScript(text);
    EXPECT_TRUE(read.errors.empty()) << read.errors.front();
    EXPECT_EQ(read.seed, written.seed);
    ASSERT_TRUE(read.clock);
    EXPECT_EQ(formatDateTime(*read.clock, kIsoTimePattern), "2027-01-03 23:59:30");
    EXPECT_EQ(read.advanceHours, -2.5);
    EXPECT_EQ(read.video, "skipped");
    EXPECT_EQ(read.frames, 1200);
    ASSERT_EQ(read.events.size(), 1u);
    EXPECT_EQ(formatInputEvent(read.events[0]), "3 key down q");
    // Every digit of the hours comes back: a replay's clock must move as the recorded one did.
    for (double hours : {1.23456789, 1.0 / 3.0, -0.1, 1e-9, 48.0}) {
        InputScript again = parseInputScript(formatRecordingHeader({.advanceHours = hours}));
        EXPECT_EQ(again.advanceHours, hours) << formatRecordingHeader({.advanceHours = hours});
    }
    // What is not given is not written, and reads back as not given.
    InputScript bare = parseInputScript(formatRecordingHeader({.seed = 4}));
    EXPECT_EQ(bare.seed, 4u);
    EXPECT_FALSE(bare.clock || bare.advanceHours || bare.video || bare.frames);
}

TEST(RecordingHeader, ABadValueIsToldAndTheLineLeftOut) {
    struct Case {
        const char* line;
        const char* error; // empty: not a line of the set-up (read as an event, or a comment)
    };
    for (const Case& c : {Case{"seed -1", "bad seed"},
                          {"frames -3", "bad frames"},
                          {"video sometimes", "bad video (rewarded, skipped, failed or none)"},
                          {"advance-hours inf", "bad advance-hours"},
                          {"clock 2027-13-01 10:00:00", "bad clock (YYYY-MM-DD HH:MM:SS)"},
                          {"clock", "bad clock (YYYY-MM-DD HH:MM:SS)"},
                          {"seed 1 2", ""},
                          {"seed", ""},
                          {"# seed 3", ""},
                          {"12 key down q", ""}}) {
        RecordingSetup setup;
        setup.seed = 9;
        std::string error;
        EXPECT_EQ(readRecordingSetupLine(c.line, setup, error), *c.error != 0) << c.line;
        EXPECT_EQ(error, c.error) << c.line;
        EXPECT_EQ(setup.seed, 9u) << c.line;
    }
    RecordingSetup setup;
    std::string error;
    EXPECT_TRUE(readRecordingSetupLine("  seed 7\r", setup, error)); // as a file written on Windows holds it
    EXPECT_EQ(setup.seed, 7u);
    EXPECT_EQ(error, "");
}
