// Presses on widgets other than buttons: toggles flip, sliders and scrollbars follow the finger, scroll
// views move their content within bounds, text fields take typed text until "return" or a press elsewhere.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/runtime/runtime.hpp"
#include "platform/ui/widgets.hpp"

using namespace tessaro;

namespace {

// A 1920x1080 canvas at its reference size, so screen pixels are reference pixels.
struct UiFixture : ::testing::Test {
    Runtime rt{{}};
    UiPointer ui;
    Input input;
    GameObject* canvas = nullptr;
    void SetUp() override {
        rt.registerScene("T", [this](Scene& s) {
            canvas = &s.create("Canvas");
            canvas->addComponent<Canvas>();
        });
        rt.loadScene("T");
    }
    template <class T> T& add(const char* name, Vec2 center, Vec2 size, GameObject* parent = nullptr) {
        GameObject& o = rt.scene().create(name, parent ? parent : canvas);
        T& w = o.addComponent<T>();
        w.rect.anchor = {0, 0};
        w.rect.offset = center;
        w.rect.size = size;
        return w;
    }
    void touch(TouchPhase phase, Vec2 at) {
        input.clearFrameEvents(); // each press is a frame of its own
        Touch t{0, phase, at};
        input.setTouches(&t, 1);
        ui.process(rt.scene(), input, 1920, 1080);
    }
    void tap(Vec2 at) {
        touch(TouchPhase::Began, at);
        touch(TouchPhase::Ended, at);
        release();
    }
    void release() {
        input.clearFrameEvents();
        input.setTouches(nullptr, 0);
        ui.process(rt.scene(), input, 1920, 1080);
    }
    void typeFrame(std::string_view text, const char* key = nullptr) {
        input.clearFrameEvents();
        input.addTypedText(text);
        if (key)
            input.setKey(key, true);
        ui.process(rt.scene(), input, 1920, 1080);
        if (key)
            input.setKey(key, false);
    }
};

} // namespace

TEST_F(UiFixture, ToggleFlipsOnAPressThatEndsOverIt) {
    auto& t = add<Toggle>("Toggle", {100, 100}, {60, 60});
    std::vector<bool> changes;
    t.onValueChanged.add([&](bool on) { changes.push_back(on); });
    tap({100, 100});
    EXPECT_TRUE(t.isOn());
    touch(TouchPhase::Began, {100, 100});
    touch(TouchPhase::Ended, {400, 400}); // slid off: no flip
    release();
    tap({100, 100});
    EXPECT_EQ(changes, (std::vector<bool>{true, false}));
}

TEST_F(UiFixture, SliderAndScrollbarFollowTheFinger) {
    auto& s = add<Slider>("Slider", {1000, 500}, {400, 40}); // x from 800 to 1200
    s.minValue = 10;
    s.maxValue = 20;
    touch(TouchPhase::Began, {900, 500});
    EXPECT_FLOAT_EQ(s.value(), 12.5f);
    touch(TouchPhase::Moved, {1500, 900}); // past the end: clamped
    EXPECT_FLOAT_EQ(s.value(), 20);
    touch(TouchPhase::Ended, {800, 500});
    EXPECT_FLOAT_EQ(s.value(), 10);
    release();
    touch(TouchPhase::Moved, {1000, 500}); // not pressed any more
    EXPECT_FLOAT_EQ(s.value(), 10);
    release();

    auto& bar = add<Scrollbar>("Bar", {300, 540}, {40, 600}); // vertical, y from 240 to 840
    bar.size = 0.5f;                                          // the handle is 300 high: it travels 300
    touch(TouchPhase::Began, {300, 240 + 150 + 75});
    EXPECT_FLOAT_EQ(bar.value(), 0.25f);
    touch(TouchPhase::Moved, {300, 2000});
    EXPECT_FLOAT_EQ(bar.value(), 1);
    release();
}

TEST_F(UiFixture, ScrollViewDragStaysWithinItsContent) {
    auto& view = add<ScrollView>("View", {960, 540}, {600, 400}); // y from 340 to 740
    GameObject& contentObject = rt.scene().create("Content", &view.gameObject());
    auto& content = contentObject.addComponent<Panel>();
    content.rect.anchor = {0.5f, 1};
    content.rect.pivot = {0.5f, 1};
    content.rect.size = {600, 1000}; // top at the view's top; 600 more below
    view.content = &contentObject;
    touch(TouchPhase::Began, {960, 500});
    touch(TouchPhase::Moved, {960, 800}); // pull up 300
    EXPECT_FLOAT_EQ(content.rect.offset.y, 300);
    EXPECT_FLOAT_EQ(view.verticalPosition, 0.5f);
    touch(TouchPhase::Moved, {960, 2000}); // far past the bottom of the content
    EXPECT_FLOAT_EQ(content.rect.offset.y, 600);
    EXPECT_FLOAT_EQ(view.verticalPosition, 0);
    touch(TouchPhase::Moved, {960, -3000}); // and back past its top
    EXPECT_FLOAT_EQ(content.rect.offset.y, 0);
    EXPECT_FLOAT_EQ(view.verticalPosition, 1);
    release();
}

TEST_F(UiFixture, InputFieldTakesTypedTextUntilReturn) {
    auto& f = add<InputField>("Field", {960, 540}, {600, 100});
    std::vector<std::string> ended;
    f.onEndEdit.add([&](std::string_view t) { ended.emplace_back(t); });
    typeFrame("ignored"); // not focused yet
    EXPECT_EQ(f.text(), "");
    tap({960, 540});
    EXPECT_TRUE(f.focused);
    typeFrame("Zoé");
    typeFrame("!x", "backspace"); // the backspace first (both bytes of "é" at once), then the new text
    EXPECT_EQ(f.text(), "Zo!x");
    typeFrame("", "backspace");
    EXPECT_EQ(f.text(), "Zo!");
    typeFrame("\n\t", nullptr); // control characters are not text
    EXPECT_EQ(f.text(), "Zo!");
    typeFrame("", "return");
    EXPECT_FALSE(f.focused);
    EXPECT_EQ(ended, (std::vector<std::string>{"Zo!"}));
    typeFrame("more");
    EXPECT_EQ(f.text(), "Zo!");

    tap({960, 540});
    typeFrame(std::string(200, 'a'));
    EXPECT_EQ(f.text().size(), UiPointer::kMaxFieldLength);
    tap({100, 100}); // a press elsewhere ends the edit too
    EXPECT_FALSE(f.focused);
    EXPECT_EQ(ended.size(), 2u);
}

TEST_F(UiFixture, ButtonsStillClickAndTheLaterWidgetTakesThePress) {
    auto& under = add<Button>("Under", {500, 500}, {300, 100});
    int clicks = 0;
    under.onClick.add([&] { ++clicks; });
    tap({500, 500});
    EXPECT_EQ(clicks, 1);
    auto& over = add<Toggle>("Over", {500, 500}, {100, 100});
    tap({500, 500});
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(over.isOn());
    tap({620, 500}); // the part of the button the toggle does not cover
    EXPECT_EQ(clicks, 2);
}

// The mouse over a button lights it, a press holds it while it stays over it; without a pointer over the
// window (a touch screen, a script, a headless run) nothing is lit, wherever the last press was.
TEST_F(UiFixture, TheButtonUnderTheMouseIsHoveredAndAPressOnItHeld) {
    auto& a = add<Button>("A", {300, 300}, {200, 80});
    auto& b = add<Button>("B", {700, 300}, {200, 80});
    auto& off = add<Button>("Off", {1100, 300}, {200, 80});
    off.interactable = false;
    auto hoverAt = [&](Vec2 at, bool over = true) {
        input.clearFrameEvents();
        input.setTouches(nullptr, 0);
        input.setMouse(at);
        input.setPointerOver(over);
        ui.process(rt.scene(), input, 1920, 1080);
    };
    auto states = [&] { return std::vector<PointerState>{a.pointer, b.pointer, off.pointer}; };
    using P = PointerState;

    hoverAt({300, 300});
    EXPECT_EQ(states(), (std::vector<P>{P::Hovered, P::Idle, P::Idle}));
    hoverAt({700, 310});
    EXPECT_EQ(states(), (std::vector<P>{P::Idle, P::Hovered, P::Idle}));
    for (Vec2 nothing : {Vec2{1100, 300}, Vec2{50, 1000}}) {
        hoverAt(nothing);
        EXPECT_EQ(states(), (std::vector<P>{P::Idle, P::Idle, P::Idle}));
    }
    hoverAt({700, 300}, false); // the pointer left the window
    EXPECT_EQ(b.pointer, P::Idle);

    input.setPointerOver(true);
    touch(TouchPhase::Began, {300, 300});
    EXPECT_EQ(a.pointer, P::Held);
    touch(TouchPhase::Moved, {600, 600}); // slid off: a release there would not click
    EXPECT_EQ(a.pointer, P::Idle);
    touch(TouchPhase::Moved, {310, 300});
    EXPECT_EQ(a.pointer, P::Held);
    touch(TouchPhase::Ended, {310, 300});
    hoverAt({310, 300});
    EXPECT_EQ(a.pointer, P::Hovered);

    // A hidden button loses its look; a copy starts without one.
    b.pointer = P::Hovered;
    Button copy(b);
    EXPECT_EQ(copy.pointer, P::Idle);
    a.gameObject().setActive(false);
    hoverAt({300, 300});
    EXPECT_EQ(a.pointer, P::Idle);
}
