// A button's look for the pointer: under the mouse it rises and its face changes (a pale one too), held it
// sinks and darkens; a button that cannot be pressed looks the same whatever the pointer does.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/ui/button_look.hpp"

using namespace tessaro;

TEST(ButtonLook, HoveredRisesAndChangesItsFaceHeldSinksAndDarkens) {
    for (Color face : {Color::rgb8(250, 250, 252), Color::rgb8(255, 166, 43), Color::rgb8(90, 210, 140)}) {
        ButtonLook idle = buttonLook(face, true, PointerState::Idle);
        ButtonLook hovered = buttonLook(face, true, PointerState::Hovered);
        ButtonLook held = buttonLook(face, true, PointerState::Held);
        EXPECT_EQ(idle.face, face);
        EXPECT_EQ(idle.lift, 0);
        EXPECT_GT(hovered.lift, 0);
        EXPECT_LT(held.lift, 0);
        // Each state's face is told apart from the others by eye: a tenth of the range on some channel.
        auto apart = [](Color x, Color y) {
            return std::max({std::fabs(x.r - y.r), std::fabs(x.g - y.g), std::fabs(x.b - y.b)}) > 0.1f;
        };
        EXPECT_TRUE(apart(hovered.face, idle.face));
        EXPECT_TRUE(apart(held.face, idle.face));
        EXPECT_TRUE(apart(held.face, hovered.face));
        EXPECT_LT(held.face.r + held.face.g + held.face.b, idle.face.r + idle.face.g + idle.face.b);
        EXPECT_EQ(hovered.face.a, face.a);
        EXPECT_GT(hovered.shadowDrop, idle.shadowDrop);
        EXPECT_LT(held.shadowDrop, idle.shadowDrop);
    }
    Color face = Color::rgb8(255, 166, 43);
    ButtonLook still = buttonLook(face, false, PointerState::Idle);
    for (PointerState p : {PointerState::Hovered, PointerState::Held}) {
        ButtonLook l = buttonLook(face, false, p);
        EXPECT_EQ(l.face, still.face);
        EXPECT_EQ(l.lift, 0);
    }
}
