#pragma once
// The pause screen (resume, the sound switch), the resume countdown and the hold-to-play hint.
#include "platform/runtime/scene.hpp"

namespace tessaro {
class Deplacemennt;
}

namespace tessaro::content {

// root: the main canvas; overlay: the canvas drawn above it while the main one is not.
void buildPauseScreens(Scene& s, GameObject& root, GameObject& overlay, Deplacemennt& player);

} // namespace tessaro::content
