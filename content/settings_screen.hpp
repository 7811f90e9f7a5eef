#pragma once
// The settings screen's controls, on the screen the SETTINGS entry opens, and the background music.
#include "platform/runtime/scene.hpp"
#include "platform/ui/widgets.hpp"

namespace tessaro::content {

// The music player with the game's tracks (made before the screens: the music slider points at it).
void buildMusic(Scene& s);
// Fills the settings screen (its title and back button are already there).
void buildSettingsScreen(Scene& s, GameObject& screen, Button& back);

} // namespace tessaro::content
