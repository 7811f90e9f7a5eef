#pragma once
// Screenshot sharing: the capture control over the run, the game-over SHARE button's preview panel with
// its share buttons, and the line that says what a share did.
#include "platform/runtime/scene.hpp"

namespace tessaro {
class HighScore;
}

namespace tessaro::content {

void buildShareScreens(Scene& s, HighScore& highScore);

} // namespace tessaro::content
