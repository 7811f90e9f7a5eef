#pragma once
// The user interface of "SampleScene": the main canvas with the menu, the in-game screen, the game-over
// and pause screens, and the screens that later features fill.
#include "platform/runtime/scene.hpp"

namespace tessaro {
class Animator;
class Cam;
class Deplacemennt;
class HighScore;
} // namespace tessaro

namespace tessaro::content {

// The canvases and their screens; fills the references of the cube's controller and high-score
// components (and of the start control's camera) where each widget is made.
void buildHud(Scene& s, Deplacemennt& player, HighScore& highScore, Cam& cam);
// The screens the main menu's entries open, with their back buttons, after the rules of kMenuRoutes.
void buildMenuScreens(Scene& s, Animator* cameraAnimator);

} // namespace tessaro::content
