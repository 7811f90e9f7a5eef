#pragma once
// The review prompt's panel over the main menu.
#include "platform/runtime/scene.hpp"

namespace tessaro::content {

void buildReviewPanel(Scene& s);

} // namespace tessaro::content
