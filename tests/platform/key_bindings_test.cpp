// keys.conf: each line replaces one control's keys; bad lines are named and left out.
#include <gtest/gtest.h>

#include "platform/input.hpp"
#include "platform/key_bindings.hpp"

using namespace tessaro;

TEST(KeyBindings, EachLineReplacesItsControlAndBadLinesAreNamed) {
    KeyBindings keys;
    std::vector<std::string> problems;
    keys.apply("# my keys\n"
               "\n"
               "steer_left = a  left\r\n"                         // replaced, spaces and a CRLF end tolerated
               "pause =\n"                                        // no key at all
               "jump = space\n"                                   // line 5: no such control
               "back = Escape\n"                                  // line 6: key names are lower case
               "confirm = a b c d e f g h i\n"                    // line 7: too many keys
               "finger space\n"                                   // line 8: no "="
               "focus_next = a_key_name_much_too_long_to_keep\n", // line 9: longer than a key name can be
               problems);
    ASSERT_EQ(problems.size(), 5u);
    EXPECT_NE(problems[0].find("line 5: unknown control \"jump\""), std::string::npos) << problems[0];
    EXPECT_NE(problems[1].find("line 6:"), std::string::npos) << problems[1];
    EXPECT_NE(problems[2].find("line 7: at most 8 keys"), std::string::npos) << problems[2];
    EXPECT_NE(problems[3].find("line 8: expected"), std::string::npos) << problems[3];
    EXPECT_NE(problems[4].find("line 9:"), std::string::npos) << problems[4];

    const auto* left = keys.find(control::SteerLeft);
    ASSERT_TRUE(left);
    ASSERT_EQ(left->count, 2u);
    EXPECT_EQ(left->key(0), "a");
    EXPECT_EQ(left->key(1), "left");
    EXPECT_EQ(keys.find(control::Pause)->count, 0u);
    EXPECT_EQ(keys.find(control::Back)->key(0), "escape"); // a refused line leaves the default
    EXPECT_EQ(keys.find("g"), nullptr);                    // not a control: a key of its own
}

TEST(KeyBindings, InputAnswersForControlsByTheirKeysAndForOtherNamesByTheKey) {
    KeyBindings keys;
    std::vector<std::string> problems;
    keys.apply("steer_left = a\n", problems);
    Input input;
    input.setBindings(&keys);
    input.setKey("q", true);
    EXPECT_FALSE(input.getKey("q")); // the steering control, no longer on the letter
    EXPECT_TRUE(input.physicalKey("q"));
    input.setKey("a", true);
    EXPECT_TRUE(input.getKey("q"));
    EXPECT_TRUE(input.getKeyDown("q"));
    input.setKey("g", true);
    EXPECT_TRUE(input.getKey("g"));
    input.setBindings(nullptr); // back to the defaults: "q" and the left arrow
    EXPECT_TRUE(input.getKey("q"));
    input.setKey("q", false);
    input.setKey("left", true);
    EXPECT_TRUE(input.getKey("q"));
}
