#pragma once
// "SampleScene", the game's one scene, as declarative code.
#include <string>

#include "platform/runtime/runtime.hpp"

namespace tessaro {
class Skin;
class Deplacemennt;
class Cam;
} // namespace tessaro

namespace tessaro::content {

inline constexpr float kCubeSkinScale = 1.f; // skins are worn as children of the cube, at its size

void buildSampleScene(Scene& s);
void registerScenes(Runtime& rt);

// Parts of the scene (each in a file of its own).
Skin& buildSkinCatalogue(Scene& s);

// Handy lookups for tools and tests.
Deplacemennt* player(Scene& s);
Skin* skinShop(Scene& s); // the catalogue and shop
Cam* camera(Scene& s);

} // namespace tessaro::content
