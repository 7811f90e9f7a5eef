#pragma once
// The interface's one look: its colours, the gem icon, the wallet, the screens' panels and their places in
// a portrait window. Every screen takes them from here.
#include <optional>
#include <string_view>

#include "content/builders.hpp"
#include "platform/render.hpp"
#include "platform/runtime/scene.hpp"
#include "platform/ui/widgets.hpp"

namespace tessaro::content {

// Colours.
inline constexpr Color kInk = kWidgetInk;                       // text on light panels
inline constexpr Color kAccent = kWidgetAccent;                 // the main action of a screen
inline constexpr Color kSoft = Color::rgb8(250, 250, 252);      // secondary buttons, text on dark panels
inline constexpr Color kWarn = Color::rgb8(220, 60, 60);        // what went wrong, what cannot be undone
inline constexpr Color kShade{0.08f, 0.09f, 0.14f, 0.72f};      // dark veil of the overlay screens
inline constexpr Color kCard{0.86f, 0.89f, 0.95f, 0.94f};       // light panels over the world
inline constexpr Color kDialog = Color::rgb8(38, 44, 62);       // a question asked over a screen
inline constexpr Color kBadge{1, 1, 1, 0.7f};                   // light plates for numbers
inline constexpr Color kPill{0.05f, 0.06f, 0.1f, 0.55f};        // dark plates for coloured words
inline constexpr Color kSidePanel = Color::rgb8(34, 40, 60);    // the masks beside a page (framePage)
inline constexpr Color kGemGreen = Color::rgb8(40, 200, 120);   // the gem pictures of the interface
inline constexpr Color kCardPlate = Color::rgb8(232, 240, 248); // a screen's own wallet card
inline constexpr Color kLightPlate{1, 1, 1, 0.6f};              // the run's wallet, the table's headers

// The world as it was always built: the materials' own colours, which the first decor theme ("Day") keeps.
namespace day {
inline constexpr Color kSky = kDefaultSky; // the sky and the fog
inline constexpr Color kTrack = Color::rgb8(236, 240, 245);
inline constexpr Color kObstacle = Color::rgb8(45, 52, 75);
inline constexpr Color kGem = Color::rgb8(30, 210, 120);
inline constexpr Color kBuilding = Color::rgb8(180, 195, 215);
inline constexpr Color kRock = Color::rgb8(140, 200, 150);
inline constexpr Color kCrystal = Color::rgb8(150, 190, 240);
inline constexpr Color kCrystalLarge = Color::rgb8(110, 150, 230);
} // namespace day

// Frames, in reference pixels.
inline constexpr Vec2 kFull{1920, 1080};   // a whole canvas
inline constexpr Vec2 kColumn{1080, 1920}; // a screen that reads as a column in a portrait window

// The gem picture, in the gems' green unless tinted. By default at the left of a plate.
struct GemDef {
    GameObject* parent = nullptr;
    std::string_view name;
    Vec2 at{0.18f, 0.5f};
    Vec2 offset;
    Vec2 size{50, 50};
    PortraitRect portrait;
    Color tint = kGemGreen;
    bool raycastTarget = false; // takes presses (and keeps a swipe that starts on it from the run)
};
Image& gemIcon(Scene& s, const GemDef& d);

// A wallet: a plate pinned to the window's top right corner, the gem at its left, the amount beside it.
// The run's own, and the card of a screen that covers it, in the same place.
struct WalletDef {
    GameObject* parent = nullptr;
    std::string_view name;
    std::string_view gemName;
    std::string_view amountName;
    Color plate = kBadge;
    bool gemTakesPresses = false;
};
struct Wallet {
    GameObject& plate;
    Image& gem;
    Text& amount;
};
Wallet wallet(Scene& s, const WalletDef& d);
// A screen's own wallet card, right over the menu's wallet (which it hides while the screen is open, so
// only the amount the screen keeps up to date shows); returns the amount's label.
Text& walletCard(Scene& s, GameObject* parent, std::string_view name);
// A wallet plate where the menu has its own, for a screen that covers it.
void walletPlate(Scene& s, GameObject& screen, Text*& label);

// A screen built by the menu: see-through (the collection's places show behind it), its title small at
// the top.
void restyleScreen(Scene& s, GameObject& screen);
// The title the menu gave a screen, placed at `r` in a portrait window.
void titleInPortrait(Scene& s, GameObject& screen, RectDef r);
// The menus' blurred backdrop goes while the collection's places are in view, and comes back with the menu:
// a button press shows or hides it.
void blurOnPress(Scene& s, const char* button, bool blurred);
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

} // namespace tessaro::content
