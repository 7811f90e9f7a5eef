#pragma once
// What brings the player back: the decor themes and their screen, the upgrades screen, the missions with
// the statistics panel, and the daily reward's panel. Each in a file of its own.
#include <vector>

#include "platform/runtime/scene.hpp"

namespace tessaro {
class Animator;
class Button;
class Camera;
class Changement_decore;
class Deplacemennt;
class recompenseQuotidienne;
class MeshRenderer;
class Spawn;
class Text;
} // namespace tessaro

namespace tessaro::content {

// The world's themed parts (track borders, the ground far below), the four themes' colours and
// templates, wired into the decor component with the materials, pools and camera they change.
// skyTexts: the labels drawn straight over the sky, which take each theme's ink.
void buildDecorThemes(Scene& s, Changement_decore& decor, Spawn& spawn, MeshRenderer& ground, Camera& camera,
                      std::vector<Text*> skyTexts);
// The name a theme goes by on the decor screen.
const char* decorName(int id);

// The menu screens these features fill (the screen objects are made by the menu).
void buildDecorScreen(Scene& s, GameObject& screen, Button& back);
void buildUpgradesScreen(Scene& s, GameObject& screen, Button& back);
void buildMissionsScreen(Scene& s, GameObject& screen, Button& back);
// The daily reward's panel, above every other screen, and its reminder.
void buildDailyPanel(Scene& s, recompenseQuotidienne& daily, Deplacemennt& player);

// A pulse that makes a menu button call for attention while its boolean "actif" is true.
Animator& attentionAnimation(Scene& s, Button& button);

} // namespace tessaro::content
