// The colour picker widget: its colour from hue, saturation and value, set by the game without a word,
// and changed by presses and drags that stay on the part (square or strip) where they began.
#include <gtest/gtest.h>

#include "platform/input_events.hpp"
#include "platform/runtime/runtime.hpp"
#include "platform/ui/ui_layout.hpp"
#include "platform/ui/widgets.hpp"

using namespace tessaro;

namespace {

void expectColor(Color a, Color b) {
    EXPECT_NEAR(a.r, b.r, 1e-4);
    EXPECT_NEAR(a.g, b.g, 1e-4);
    EXPECT_NEAR(a.b, b.b, 1e-4);
}

TEST(ColorPicker, SetColorsComeBackAndTellNobody) {
    ColorPicker p;
    int told = 0;
    p.onValueChanged.add([&](Color) { ++told; });
    for (Color c : {Color::rgb8(230, 57, 70), Color::rgb8(120, 190, 240), Color{0, 1, 0, 1}, Color::white(),
                    Color::black(), Color{0.3f, 0.3f, 0.3f, 1}}) {
        p.setColor(c);
        expectColor(p.color(), c);
    }
    EXPECT_EQ(told, 0);
    p.setColor({0, 0, 1, 1});
    p.setColor({0.5f, 0.5f, 0.5f, 1}); // a grey keeps the hue it had
    EXPECT_NEAR(p.hue(), 2.f / 3, 1e-4);
}

TEST(ColorPicker, PressesOnTheSquareSetSaturationAndValueOnTheStripTheHue) {
    ColorPicker p;
    std::vector<Color> told;
    p.onValueChanged.add([&](Color c) { told.push_back(c); });
    p.pressAt(0.5f, 1.f / 3, true);                    // a third up the strip: green
    p.pressAt(1 - ColorPicker::kStripShare, 1, false); // the square's top right: pure
    expectColor(p.color(), {0, 1, 0, 1});
    p.pressAt(0, 0.5f, false); // its left: grey of that value
    expectColor(p.color(), {0.5f, 0.5f, 0.5f, 1});
    p.pressAt(0, 0.5f, false); // no change, no word
    // The hue alone changed no colour while the picker was white: three presses, two words.
    EXPECT_EQ(told.size(), 2u);
}

TEST(ColorPicker, ADragThatBeganOnTheSquareStaysOnIt) {
    EventInput input;
    Runtime rt{Runtime::Services{.input = &input}};
    ColorPicker* picker = nullptr;
    rt.registerScene("T", [&](Scene& s) {
        GameObject& c = s.create("Canvas");
        c.addComponent<Canvas>();
        picker = &s.create("Picker", &c).addComponent<ColorPicker>();
        picker->rect = {{0.5f, 0.5f}, {0, 0}, {1000, 500}};
    });
    rt.loadScene("T");
    rt.frame();
    ScreenRect r = widgetRect(*picker, 1920, 1080);
    auto at = [&](float u, float v) { return Vec2{r.x + u * r.w, r.y + v * r.h}; };
    input.push({2, InputEvent::Kind::TouchBegan, {}, 0, at(0.5f, 0.5f)});
    input.push({3, InputEvent::Kind::TouchMoved, {}, 0, at(0.99f, 0.9f)}); // over the strip now
    input.push({4, InputEvent::Kind::TouchEnded, {}, 0, at(0.99f, 0.9f)});
    rt.runFrames(4);
    EXPECT_EQ(picker->hue(), 0.f);
    EXPECT_FLOAT_EQ(picker->saturation(), 1.f); // past the square's right edge: full
    EXPECT_NEAR(picker->value(), 0.9f, 1e-3);
}

} // namespace
