#pragma once
// The main menu's question whether to quit, which back (Escape, B) asks there.
#include "platform/runtime/scene.hpp"

namespace tessaro::content {

void buildQuitConfirm(Scene& s);

} // namespace tessaro::content
