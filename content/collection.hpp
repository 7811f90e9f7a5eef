#pragma once
// The skin collection's places and screens: the shop's grid and screen with the menu's preview of the worn
// skin, the roulette with the new cube reward (and the upgrades' stage in its place), the owned-skin
// viewer, and the menu's six attention animations. Each builder fills the references of the components it
// makes.
#include "platform/component.hpp"
#include "platform/render.hpp"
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

// In a portrait window the shop's camera view closes in on the grid's page, which then spans most of the
// window's width as the screen's portrait layout has it (a landscape window sees the shop as it is). The
// view narrows rather than the camera coming closer: the worn skin, stepped towards the viewer, keeps its
// place among the others. The zoom comes with the camera's arrival at the shop and goes as it leaves.
class ShopView : public ComponentOf<ShopView> {
  public:
    Camera* camera = nullptr;
    void start() override;
    void update() override;
    void references(References& r) override;

  private:
    float ownFieldOfView_ = 60; // the camera's own, everywhere else
};
// The field of view the shop's camera sees its page with in a portrait window of that size.
float shopPortraitFieldOfView(float screenW, float screenH);
// In a portrait window, reference pixels (of the shop screen's 1080-wide portrait frame) per world unit of
// the grid's plane: 55 in a landscape window's 1080-high frame.
inline constexpr float kShopPortraitPixelsPerUnit = 80;

} // namespace tessaro::content
