/*
 * Spreads the active entries evenly about the middle, with a second set of places for a portrait
 * window. onGui() counts the active entries and calls place() when the count differs from the one
 * last laid out.
 */
#include "content/menu_row.hpp"

#include <algorithm>

#include "platform/runtime/scene.hpp"

namespace tessaro::content {

void MenuRow::references(References& r) {
    r(TESSARO_REF(entries));
}

void MenuRow::onGui() {
    int shown = 0;
    for (const Widget* e : entries)
        if (e && e->gameObject().activeSelf())
            ++shown;
    if (shown != laidOutFor_)
        place();
}

void MenuRow::place() {
    int shown = 0;
    for (const Widget* e : entries)
        if (e && e->gameObject().activeSelf())
            ++shown;
    laidOutFor_ = shown;
    int at = 0;
    for (Widget* e : entries) {
        if (!e || !e->gameObject().activeSelf())
            continue;
        // With six shown, at runs from 0 to 5 and x from 0.2 to 0.8.
        e->rect.anchor.x = 0.5f + kSpacing * (static_cast<float>(at) - static_cast<float>(shown - 1) / 2);
        e->rect.anchor.y = kY;
        const int line = at / kPerPortraitRow, column = at % kPerPortraitRow;
        const int inLine = std::min(kPerPortraitRow, shown - line * kPerPortraitRow);
        e->rect.portrait.anchor.x =
            0.5f + kPortraitSpacing * (static_cast<float>(column) - static_cast<float>(inLine - 1) / 2);
        e->rect.portrait.anchor.y = kPortraitTopY - kPortraitLine * static_cast<float>(line);
        ++at;
    }
}

} // namespace tessaro::content
