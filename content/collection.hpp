#pragma once
// The skin collection's places and screens: the shop's grid and screen with the menu's preview of the worn
// skin, the roulette with the new cube reward (and the upgrades' stage in its place), the owned-skin
// viewer, and the menu's six attention animations. Each builder fills the references of the components it
// makes.
#include "platform/scene.hpp"

namespace tessaro {
class Skin;
class Deplacemennt;
class Cam;
} // namespace tessaro

namespace tessaro::content {

// What the collection's screens work with, made by the rest of the scene.
struct CollectionParts {
    Skin* skin = nullptr;
    Deplacemennt* player = nullptr;
    Cam* cam = nullptr;
};

void buildSkinShop(Scene& s, const CollectionParts& parts);
void buildRoulette(Scene& s, const CollectionParts& parts);
void buildSkinViewer(Scene& s, const CollectionParts& parts);
// The upgrades' stage in the roulette's place, which their camera view shares.
void buildUpgradesStage(Scene& s, const CollectionParts& parts);
void buildAttentionAnimations(Scene& s);

} // namespace tessaro::content
