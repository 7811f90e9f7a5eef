#pragma once
// The first game's tutorial: the steering direction screen, the panels and hints over the run, and the
// go-right hint volume on the track.
#include "platform/runtime/scene.hpp"

namespace tessaro {
class Deplacemennt;
class Tutoriel;
} // namespace tessaro

namespace tessaro::content {

// The tutorial on the cube, with its screens on the main canvas (made after the menu and in-game screens).
Tutoriel& buildTutorial(Scene& s, GameObject& cube, Deplacemennt& player);

} // namespace tessaro::content
