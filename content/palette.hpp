#pragma once
// The interface's colours and the full-screen size, shared by the screens.
#include "platform/util/math.hpp"

namespace tessaro::content {

inline constexpr Color kInk = Color::rgb8(35, 40, 55);      // text on light panels
inline constexpr Color kAccent = Color::rgb8(255, 166, 43); // the main action of a screen
inline constexpr Color kSoft = Color::rgb8(250, 250, 252);  // secondary buttons, text on dark panels
inline constexpr Color kShade{0.08f, 0.09f, 0.14f, 0.72f};  // dark veil of the overlay screens
inline constexpr Color kCard{0.86f, 0.89f, 0.95f, 0.94f};   // light panels over the world
inline constexpr Color kDialog = Color::rgb8(38, 44, 62);   // a question asked over a screen
inline constexpr Vec2 kFull{1920, 1080};                    // a whole canvas, in reference pixels

} // namespace tessaro::content
