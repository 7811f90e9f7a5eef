#pragma once
// The small effects of the scene: the gem turning over the start line, the "GO!" that the start control
// shows for a moment, the sounds of the roulette and of the rewards, and the filming show.
#include "platform/runtime/scene.hpp"

namespace tessaro {
class Changement_decore;
class Deplacemennt;
class Skin;
} // namespace tessaro

namespace tessaro::content {

void buildEffects(Scene& s, Changement_decore& decor, Skin& skin, Deplacemennt& player);

} // namespace tessaro::content
