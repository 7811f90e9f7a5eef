#include <gtest/gtest.h>

#include "platform/run_journal.hpp"
#include "platform/runtime/runtime.hpp"
#include "platform/util/line_text.hpp"

using namespace tessaro;

// Whatever a text holds, its escaped form is one line of valid UTF-8 without control characters (a space
// only where spaces may stay), and it reads back to the same bytes.
TEST(LineText, AnyTextIsOneLineOfUtf8AndReadsBack) {
    const std::string texts[] = {"",
                                 "runner01",
                                 "Bleu ciel",
                                 "a\\b\nc\r\td",
                                 std::string("nul\0byte", 8),
                                 "\x7f del",
                                 "caf\xc3\xa9 \xe2\x80\xae", // UTF-8 kept, a bidirectional control too
                                 "\xff\xfe broken \xc3 cut", // bytes that are no UTF-8
                                 "\xed\xa0\x80 surrogate \xc0\xaf overlong"};
    for (const std::string& t : texts)
        for (bool spaces : {false, true}) {
            std::string line = escapeLine(t, spaces);
            for (unsigned char c : line) {
                EXPECT_GE(c, 0x20) << line;
                EXPECT_NE(c, 0x7f) << line;
                if (spaces) {
                    EXPECT_NE(c, ' ') << line;
                }
            }
            EXPECT_EQ(unescapeLine(line), t) << line;
        }
    EXPECT_EQ(escapeLine("a b\nc", true), "a\\sb\\nc");
    for (const char* broken : {"end\\", "\\q", "\\x4", "\\xZZ", "\\x"})
        EXPECT_FALSE(unescapeLine(broken)) << broken;
}

// Replaying, each channel takes what was noted on it at the frame at hand, in order; what a frame did not
// take is passed over once the frames move on.
TEST(RunJournal, EachChannelTakesItsOwnNotesAtTheirFrame) {
    Runtime rt({});
    FrameJournal recorded(false, &rt.time());
    recorded.note("a", "before any frame");
    rt.registerScene("Empty", [](Scene&) {});
    ASSERT_TRUE(rt.loadScene("Empty"));
    rt.frame();
    recorded.note("b", "b1");
    recorded.note("a", "a1");
    recorded.note("a", "a2");
    rt.runFrames(2);
    recorded.note("a", "a3");
    ASSERT_EQ(recorded.entries.size(), 5u);
    EXPECT_FALSE(recorded.take("a"));

    Runtime replay({});
    FrameJournal journal(true, &replay.time());
    journal.entries = recorded.entries;
    EXPECT_EQ(journal.take("a"), "before any frame");
    replay.registerScene("Empty", [](Scene&) {});
    ASSERT_TRUE(replay.loadScene("Empty"));
    replay.frame();
    EXPECT_EQ(journal.take("a"), "a1");
    EXPECT_EQ(journal.take("b"), "b1");
    EXPECT_FALSE(journal.take("c"));
    replay.frame(); // a2 was never taken in its frame: it is gone
    EXPECT_FALSE(journal.take("a"));
    replay.frame();
    EXPECT_EQ(journal.take("a"), "a3");
    EXPECT_FALSE(journal.take("a"));
}
