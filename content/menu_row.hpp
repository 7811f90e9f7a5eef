#pragma once
// The main menu's entries as a centred row (a landscape window) or centred rows of three (a portrait one),
// closed up over the entries that are hidden: RANKING shows only once ten games are played and a table
// came, and the six others would otherwise stand left of the middle, under PLAY.
#include <vector>

#include "platform/runtime/component.hpp"
#include "platform/ui/widgets.hpp"

namespace tessaro::content {

class MenuRow : public ComponentOf<MenuRow> {
  public:
    std::vector<Widget*> entries; // left to right, as they read
    void onGui() override;        // places the entries again when one showed or hid during the frame
    void place();                 // places the entries that show now
    void references(References& r) override;

    static constexpr int kPerPortraitRow = 3;
    static constexpr float kSpacing = 0.12f;        // of the menu's width, from one entry to the next
    static constexpr float kPortraitSpacing = 0.3f; // of a portrait frame's width
    static constexpr float kPortraitLine = 0.075f;  // of a portrait frame's height, from a row to the next
    static constexpr float kY = 0.07f, kPortraitTopY = 0.23f;

  private:
    int laidOutFor_ = -1; // how many entries showed at the last placing
};

} // namespace tessaro::content
