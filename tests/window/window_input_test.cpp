// SDL events to game input: the mouse as finger 0 with the y axis flipped, real touches as fingers 1
// and up, the steering keys, and the shared queue that also holds a script's events.
#include <gtest/gtest.h>

#include <vector>

#include "platform/sdl/window_input.hpp"

using namespace tessaro;
using namespace tessaro::sdl;

namespace {

// The default device 0 stands for an ordinary mouse; passing SDL_TOUCH_MOUSEID makes the event one
// that SDL synthesized from a touch.
SDL_Event mouseButton(Uint32 type, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.which = which;
    e.button.x = x;
    e.button.y = y;
    return e;
}
SDL_Event mouseMove(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}
SDL_Event keyEvent(Uint32 type, SDL_Keycode k, bool repeat = false) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = k;
    e.key.repeat = repeat ? 1 : 0;
    return e;
}
// SDL gives finger positions as fractions of the window from 0 to 1, with y going down, unlike the
// mouse's window units.
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

// Feeds the translator and the EventInput frame by frame, like the window does.
struct Rig {
    EventTranslator tr;
    EventInput events;
    Input input;
    WindowSignals signals;
    // Raised at the start of each step, so the first step is frame 1, the number the recorded
    // events carry.
    int64_t frame = 0;
    std::vector<InputEvent> seen;
    Rig() {
        tr.setSizes(640, 360, 1280, 720); // a high-density screen: 2 drawable pixels per window unit
        // The recorder keeps a pointer to this object, so a Rig must stay where it was built and
        // not be copied or moved.
        events.recorder = [this](const InputEvent& e) { seen.push_back(e); };
    }
    // The order matters. Last frame's key and touch changes are cleared first, then the SDL events
    // are translated into the queue. Moves are held back until all of them are in, so that one
    // frame yields one move, and only then does the queue feed the input. Flushing after
    // beginFrame would deliver the move a frame late.
    void step(std::vector<SDL_Event> sdlEvents = {}) {
        ++frame;
        input.clearFrameEvents();
        for (auto& e : sdlEvents)
            tr.handle(e, frame, events, signals);
        tr.flushMoves(frame, events);
        events.beginFrame(frame, input);
    }
};

} // namespace

TEST(WindowInput, MouseIsFingerZeroWithYUpInDrawablePixels) {
    Rig r;
    // Window units are doubled and y is measured from the bottom: (0, 0) becomes (0, 720 - 0).
    r.step({mouseButton(SDL_MOUSEBUTTONDOWN, 0, 0)}); // top-left corner of the window
    ASSERT_EQ(r.input.touchCount(), 1);
    EXPECT_EQ(r.input.getTouch(0).fingerId, 0);
    EXPECT_EQ(r.input.getTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(r.input.getTouch(0).position, Vec2(0, 720));

    // Only the last position counts: (320, 270) becomes (640, 720 - 540) = (640, 180).
    r.step({mouseMove(100, 300), mouseMove(320, 270)}); // moves of one frame make one event
    EXPECT_EQ(r.input.getTouch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(r.input.getTouch(0).position, Vec2(640, 180));
    r.step();
    EXPECT_EQ(r.input.getTouch(0).phase, TouchPhase::Stationary);
    r.step({mouseButton(SDL_MOUSEBUTTONUP, 640, 360)}); // bottom-right corner
    EXPECT_EQ(r.input.getTouch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(r.input.getTouch(0).position, Vec2(1280, 0));
    r.step({mouseMove(10, 10)}); // not held: no touch
    EXPECT_EQ(r.input.touchCount(), 0);

    // Counted over the whole test: the two moves made while held merge into one, and the later
    // move without a button adds none.
    int moves = 0;
    for (auto& e : r.seen)
        moves += e.kind == InputEvent::Kind::TouchMoved;
    EXPECT_EQ(moves, 1);
}

// The release is put off to the next frame. Had both landed in one frame, code that looks at the
// touch once a frame would miss the press.
TEST(WindowInput, ClickWithinOneFrameStillBeginsThenEnds) {
    Rig r;
    r.step({mouseButton(SDL_MOUSEBUTTONDOWN, 100, 100), mouseButton(SDL_MOUSEBUTTONUP, 100, 100)});
    ASSERT_EQ(r.input.touchCount(), 1);
    EXPECT_EQ(r.input.getTouch(0).phase, TouchPhase::Began);
    r.step();
    ASSERT_EQ(r.input.touchCount(), 1);
    EXPECT_EQ(r.input.getTouch(0).phase, TouchPhase::Ended);
}

TEST(WindowInput, TouchesAreFingersFromOneAndSynthesizedMouseIsIgnored) {
    Rig r;
    // SDL's finger ids are arbitrary, so they are mapped to small numbers in order of arrival. The
    // first lands at (0.25 * 1280, 720 - 0.25 * 720) = (320, 540). The mouse event between them is
    // a copy of a touch; counting it would make three touches.
    r.step({finger(SDL_FINGERDOWN, 987654, 0.25f, 0.25f),
            mouseButton(SDL_MOUSEBUTTONDOWN, 160, 90, SDL_TOUCH_MOUSEID),
            finger(SDL_FINGERDOWN, 42, 0.5f, 1.0f)});
    ASSERT_EQ(r.input.touchCount(), 2);
    EXPECT_EQ(r.input.getTouch(0).fingerId, 1);
    EXPECT_EQ(r.input.getTouch(0).position, Vec2(320, 540));
    EXPECT_EQ(r.input.getTouch(1).fingerId, 2);
    EXPECT_EQ(r.input.getTouch(1).position, Vec2(640, 0));
    r.step({finger(SDL_FINGERMOTION, 42, 0.5f, 0.5f), finger(SDL_FINGERUP, 987654, 0.3f, 0.3f)});
    EXPECT_EQ(r.input.getTouch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(r.input.getTouch(1).phase, TouchPhase::Moved);
    EXPECT_EQ(r.input.getTouch(1).position, Vec2(640, 360));
    // The freed slot goes to the next new finger.
    r.step({finger(SDL_FINGERDOWN, 7, 0, 0)});
    // The new touch is looked up by its phase, so the test does not depend on its place in the
    // list.
    bool found = false;
    for (int i = 0; i < r.input.touchCount(); ++i)
        if (r.input.getTouch(i).phase == TouchPhase::Began)
            found = r.input.getTouch(i).fingerId == 1;
    EXPECT_TRUE(found);
}

TEST(WindowInput, KeysKeepSdlsNamesTheArrowsSteerLikeTheLettersAndRepeatsAreIgnored) {
    Rig r;
    r.step({keyEvent(SDL_KEYDOWN, SDLK_LEFT)});
    // The control and the key are separate: the arrow works the control named "q" while the
    // physical letter stays up.
    EXPECT_TRUE(r.input.getKeyDown("q")); // the steering control, by the arrow
    EXPECT_FALSE(r.input.physicalKey("q"));
    // The letter counts as a fresh press although the arrow already holds the control. The control
    // is let go only when both keys are up.
    r.step({keyEvent(SDL_KEYDOWN, SDLK_q), keyEvent(SDL_KEYDOWN, SDLK_LEFT, true)});
    EXPECT_TRUE(r.input.getKey("q"));
    EXPECT_TRUE(r.input.getKeyDown("q"));     // the letter went down
    r.step({keyEvent(SDL_KEYUP, SDLK_LEFT)}); // the letter still holds it
    EXPECT_TRUE(r.input.getKey("q"));
    r.step({keyEvent(SDL_KEYUP, SDLK_q)});
    EXPECT_FALSE(r.input.getKey("q"));
    r.step({keyEvent(SDL_KEYDOWN, SDLK_RIGHT), keyEvent(SDL_KEYDOWN, SDLK_F11)});
    EXPECT_TRUE(r.input.getKey("d"));
    EXPECT_TRUE(r.input.getKeyDown("fullscreen"));
    r.step({keyEvent(SDL_KEYDOWN, SDLK_RETURN), keyEvent(SDL_KEYDOWN, SDLK_ESCAPE),
            keyEvent(SDL_KEYDOWN, SDLK_TAB), keyEvent(SDL_KEYDOWN, SDLK_LSHIFT),
            keyEvent(SDL_KEYDOWN, SDLK_KP_ENTER), keyEvent(SDL_KEYDOWN, SDLK_p)});
    EXPECT_TRUE(r.input.getKeyDown("confirm"));
    EXPECT_TRUE(r.input.getKeyDown("back"));
    EXPECT_TRUE(r.input.getKeyDown("pause"));

    // The recorder sees keys under their own names, not the controls they work, so the arrow is
    // "left" and not "q". The repeated left arrow in frame 2 leaves no entry.
    std::vector<std::string> keys;
    for (auto& e : r.seen)
        keys.push_back(formatInputEvent(e));
    EXPECT_EQ(keys, (std::vector<std::string>{
                        "1 key down left", "2 key down q", "3 key up left", "4 key up q", "5 key down right",
                        "5 key down f11", "6 key down return", "6 key down escape", "6 key down tab",
                        "6 key down left_shift", "6 key down keypad_enter", "6 key down p"}));
}

TEST(WindowInput, LosingFocusSuspendsAndLetsGoOfHeldInput) {
    Rig r;
    r.step({mouseButton(SDL_MOUSEBUTTONDOWN, 10, 10), keyEvent(SDL_KEYDOWN, SDLK_d)});
    // The key and button releases would go to whichever window has the focus next, so without this
    // the game would keep steering with "d" held down.
    SDL_Event lost{};
    lost.type = SDL_WINDOWEVENT;
    lost.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    r.step({lost});
    EXPECT_EQ(r.signals.suspend, 1);
    EXPECT_FALSE(r.input.getKey("d"));
    EXPECT_EQ(r.input.getTouch(0).phase, TouchPhase::Ended);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    r.step({quit});
    EXPECT_TRUE(r.signals.quit);
}

TEST(WindowInput, LiveEventsDoNotWaitBehindLaterScriptedEvents) {
    Rig r;
    std::string err;
    // The scripted event is queued first but is due at frame 50. The live one, stamped with frame
    // 1, has to get past it, which a plain first-in, first-out queue would not allow.
    r.events.push(*parseInputEvent("50 key down q", &err));
    r.step({keyEvent(SDL_KEYDOWN, SDLK_d)});
    EXPECT_TRUE(r.input.getKeyDown("d"));
    EXPECT_FALSE(r.input.getKey("q"));
}
