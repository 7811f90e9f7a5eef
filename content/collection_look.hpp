#pragma once
// The look the collection's screens share: colours, and small pieces every one of them has.
#include <optional>
#include <string_view>

#include "collection/skin_catalogue.hpp"
#include "content/builders.hpp"
#include "platform/runtime/scene.hpp"
#include "platform/ui/widgets.hpp"

namespace tessaro::content {

inline constexpr Color kInk = Color::rgb8(35, 40, 55);
inline constexpr Color kAccent = Color::rgb8(255, 166, 43);
inline constexpr Color kSoft = Color::rgb8(250, 250, 252);
inline constexpr Color kBadge{1, 1, 1, 0.7f};            // light plates for numbers
inline constexpr Color kPill{0.05f, 0.06f, 0.1f, 0.55f}; // dark plates for coloured words

// A screen built by the menu: see-through (the collection's places show behind it), its title small at
// the top.
void restyleScreen(Scene& s, GameObject& screen);
// The menus' blurred backdrop goes while the collection's places are in view, and comes back with the menu:
// a button press shows or hides it.
void blurOnPress(Scene& s, const char* button, bool blurred);
// The gem icon at the left of a plate.
void gemIcon(Scene& s, GameObject& plate);
// Where a page's window lies in a portrait window, in the screen's portrait frame, from its middle
// (reference pixels).
struct PortraitPage {
    float halfWidth = 0;
    float top = 0, bottom = 0;
};
// Two opaque panels at the sides of a screen, behind its widgets, leaving a window of the given half width
// (reference pixels) in its middle: what slides past the window's edges is hidden. In a portrait window,
// the window of `portrait` when given, whose frame (and the screen's) is then 1080 x 1920.
void framePage(Scene& s, GameObject& screen, float halfWidth, std::optional<PortraitPage> portrait = {});
// A widget's portrait place, whose offset is added to the landscape one: given here from the frame's
// anchor, as the landscape places are.
void placeInPortrait(Widget& w, RectDef r);
void placeInPortrait(GameObject& o, RectDef r);
// A button's caption keeps to the button's portrait size.
void placeInPortrait(Button& b, RectDef r);
// A wallet plate where the menu has its own, for a screen that covers it.
void walletPlate(Scene& s, GameObject& screen, Text*& label);
inline constexpr Color kSidePanel = Color::rgb8(34, 40, 60);

} // namespace tessaro::content
