/*
 * Checks how input events travel from text to the game. Lines and whole scripts are parsed into
 * events, and an event is formatted back into the same text. Queued events are then played into an
 * Input one frame at a time, and its touches, typed text, pointer and screen size are read after
 * each frame. The loops clear the frame's events before beginning the next frame, and the frames
 * go up by one.
 */
#include <gtest/gtest.h>

#include "platform/input_events.hpp"

using namespace tessaro;

TEST(InputEvents, LinesParseAndFormatBack) {
    // Formatting must give back the same characters, so 259.5 keeps its half and 960 gains no
    // decimals.
    for (const char* line : {"12 key down q", "13 key up d", "40 touch began 960 259.5 0",
                             "41 touch moved 970 260 2", "42 touch ended 970 260 0", "50 text runner 01",
                             "51 screen 1280 720", "52 pointer 640.5 100 over", "53 pointer 0 0 away"}) {
        std::string err;
        auto e = parseInputEvent(line, &err);
        ASSERT_TRUE(e.has_value()) << line << ": " << err;
        EXPECT_EQ(formatInputEvent(*e), line);
    }
    // Among these are a negative frame, missing fields and a screen of width 0. Coordinates must
    // be finite: 1e39 is a proper number but lies above the largest float, about 3.4e38.
    for (const char* bad : {"x key down q", "-1 key down q", "3 key sideways q", "4 touch began 1", "5 text",
                            "6 jump", "7 touch began nan 10", "8 touch moved 10 inf", "9 touch ended -INF 1",
                            "10 touch began 1e39 1", "11 touch moved 5 NaN 1", "12 screen 0 720",
                            "13 screen 1280", "14 pointer 1 2 above", "15 pointer nan 2 over"}) {
        std::string err;
        EXPECT_FALSE(parseInputEvent(bad, &err).has_value()) << bad;
        // Each refusal must also say why.
        EXPECT_FALSE(err.empty()) << bad;
    }
    // A key named in capitals would be held by nobody: refused, saying how keys are named.
    std::string err;
    EXPECT_FALSE(parseInputEvent("12 key down Return", &err).has_value());
    EXPECT_NE(err.find("lower case"), std::string::npos) << err;
    // These two bytes are a lower-case e with an acute accent in UTF-8: a key's name need not be
    // ASCII.
    EXPECT_TRUE(parseInputEvent("12 key down \xc3\xa9", &err).has_value()) << err; // a layout's own letter
    auto script = parseInputScript(
        "seed 7\n# a comment\n\n3 key down q\nnonsense\n1 key up q\nvideo skipped\nvideo sometimes\n");
    EXPECT_EQ(script.seed, 7u);
    // The refused "video sometimes" leaves the earlier value in place.
    EXPECT_EQ(script.video, "skipped");
    ASSERT_EQ(script.events.size(), 2u);
    EXPECT_EQ(script.events[0].frame, 1); // sorted by frame
    ASSERT_EQ(script.errors.size(), 2u);
    EXPECT_NE(script.errors[0].find("line 5"), std::string::npos);
    EXPECT_NE(script.errors[1].find("line 8: bad video"), std::string::npos) << script.errors[1];
}

TEST(InputEvents, TouchPhasesFollowTheEventsFrameByFrame) {
    EventInput source;
    Input input;
    using K = InputEvent::Kind;
    source.push({1, K::TouchBegan, {}, 0, {10, 10}});
    source.push({1, K::TouchEnded, {}, 0, {10, 10}}); // a tap within one frame still shows both phases
    source.push({3, K::TouchBegan, {}, 0, {20, 20}});
    source.push({5, K::TouchMoved, {}, 0, {30, 20}});
    source.push({6, K::TouchEnded, {}, 0, {30, 20}});
    source.push({6, K::Text, "abc", 0, {}});
    struct Expect {
        int64_t frame;
        int count;
        TouchPhase phase;
    };
    // The end pushed for frame 1 is held back to frame 2, so the press is seen for one frame.
    // Frame 4 has no event, and the held touch turns Stationary. In the last row no touch is left,
    // so its phase is only a filler and is not compared.
    for (Expect x : {Expect{1, 1, TouchPhase::Began},
                     {2, 1, TouchPhase::Ended},
                     {3, 1, TouchPhase::Began},
                     {4, 1, TouchPhase::Stationary},
                     {5, 1, TouchPhase::Moved},
                     {6, 1, TouchPhase::Ended},
                     {7, 0, TouchPhase::Began}}) {
        input.clearFrameEvents();
        source.beginFrame(x.frame, input);
        // Stops here on a wrong count, since getTouch(0) needs a touch to read.
        ASSERT_EQ(input.touchCount(), x.count) << "frame " << x.frame;
        if (x.count) {
            EXPECT_EQ(input.getTouch(0).phase, x.phase) << "frame " << x.frame;
        }
        if (x.frame == 5) {
            EXPECT_EQ(input.getTouch(0).position, (Vec2{30, 20}));
        }
        if (x.frame == 6) {
            EXPECT_EQ(input.typedText(), "abc");
        }
    }
}

// A window's size and its mouse are events, so a window's run replays headless: the size is the frame's
// before the bot places a press on it, and the mouse stands where no press or wheel puts the pointer.
TEST(InputEvents, TheWindowsSizeAndMouseComeAsEvents) {
    // Keeps the width that produce() finds in the Input, where a bot would read it to place its
    // presses.
    struct Probe : EventInput {
        int seenWidth = 0;
        void produce(int64_t, const Input& input) override { seenWidth = input.screenWidth(); }
    } source;
    Input input;
    using K = InputEvent::Kind;
    // For a pointer event the number before the position tells whether the mouse is over the
    // window: 1 here, 0 in frame 5.
    source.push({1, K::Pointer, {}, 1, {100, 50}});
    source.push({1, K::Screen, {}, 0, {1280, 720}}); // after the pointer in the queue, still first
    source.push({2, K::TouchBegan, {}, 0, {10, 10}});
    source.push({3, K::TouchEnded, {}, 0, {10, 10}});
    source.push({5, K::Pointer, {}, 0, {200, 60}});
    std::vector<std::string> seen;
    // The recorder receives the events in the order they are applied, not the order they were
    // pushed, which is why the screen's line comes out first below.
    source.recorder = [&](const InputEvent& e) { seen.push_back(formatInputEvent(e)); };
    struct Expect {
        int64_t frame;
        Vec2 mouse;
        bool over;
    };
    // The press moves the pointer to 10, 10 for frames 2 and 3. In frame 4 it returns to the
    // mouse's last place, 100, 50, though no new pointer event came.
    for (Expect x : {Expect{1, {100, 50}, true},
                     {2, {10, 10}, true},
                     {3, {10, 10}, true},
                     {4, {100, 50}, true},
                     {5, {200, 60}, false}}) {
        input.clearFrameEvents();
        source.beginFrame(x.frame, input);
        EXPECT_EQ(input.mousePosition(), x.mouse) << x.frame;
        EXPECT_EQ(input.pointerOver(), x.over) << x.frame;
    }
    EXPECT_EQ(source.seenWidth, 1280);
    EXPECT_EQ(input.screenHeight(), 720);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front(), "1 screen 1280 720");

    // Without such events (a headless run, an old recording) the pointer is the last press's, as before.
    EventInput plain;
    Input other;
    plain.push({1, K::TouchBegan, {}, 0, {10, 10}});
    plain.push({2, K::TouchEnded, {}, 0, {10, 10}});
    // Two frames run on after the touch has ended, to show that the pointer stays where the press
    // was.
    for (int64_t f = 1; f <= 4; ++f) {
        other.clearFrameEvents();
        plain.beginFrame(f, other);
    }
    EXPECT_EQ(other.mousePosition(), Vec2(10, 10));
    EXPECT_FALSE(other.pointerOver());
    // With no screen event the Input keeps its default width.
    EXPECT_EQ(other.screenWidth(), 1920);
}
