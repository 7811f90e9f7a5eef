#pragma once
// The developer's colour tool: its DEV entry in the main menu and its screen (a developer build or
// --dev-tools only).
#include "platform/runtime/scene.hpp"

namespace tessaro {
class Changement_decore;
class Deplacemennt;
} // namespace tessaro

namespace tessaro::content {

void buildDevScreen(Scene& s, Changement_decore& decor, Deplacemennt& player);

} // namespace tessaro::content
