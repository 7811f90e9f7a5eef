#include "run/play_again_start.hpp"

#include "foundations/names.hpp"
#include "platform/runtime/runtime.hpp"
#include "platform/ui/ui_layout.hpp"
#include "platform/ui/ui_navigation.hpp"

namespace tessaro {

void PlayAgainStart::update() {
    Runtime& rt = runtime();
    if (rt.handover() != names::handover::PlayAgain || !play) {
        setEnabled(false);
        return;
    }
    if (++frames_ < 2)
        return;
    const float w = static_cast<float>(rt.input().screenWidth()),
                h = static_cast<float>(rt.input().screenHeight());
    // Pressable as a player would press it: shown whole, and no panel above it takes the press.
    if (!play->interactable || !widgetVisible(*play) || widgetAlpha(*play) < 0.99f ||
        coveredByScreenAbove(*play, widgetRect(*play, w, h).center(), w, h))
        return;
    play->click();
    setEnabled(false);
}

} // namespace tessaro
