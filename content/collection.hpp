#pragma once
// The skin collection's places and screens: the shop's grid and screen with the menu's preview of the worn
// skin, the roulette with the new cube reward (and the upgrades' stage in its place), the owned-skin
// viewer, and the menu's six attention animations. Each builder fills the references of the components it
// makes.
#include <vector>

#include "platform/render.hpp"
#include "platform/runtime/component.hpp"
#include "platform/runtime/scene.hpp"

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

// A place of the collection a screen frames as a column in a portrait window: the camera's pose there,
// how far ahead the plane the screen frames lies, and the reference pixels (of the screen's 1080-wide
// portrait frame) a world unit of that plane spans in a portrait window.
struct CloseUp {
    Vec3 eye;
    float depth = 1;
    float pixelsPerUnit = 1;
    // When given, the place counts only while that object is active: a pose other views share (the
    // reward's, which is the roulette's).
    const GameObject* onlyWhile = nullptr;
};
// In a portrait window the camera's view closes in on the place it comes to (the shop's grid, the viewer's
// skin), which then spans most of the window's width as the screen's portrait layout has it (a landscape
// window sees every place as it is). The view narrows rather than the camera coming closer: what stands
// nearer or farther keeps its place in the picture. The zoom comes with the camera's arrival at a place
// and goes as it leaves; everywhere else the camera sees with its own field of view.
class CloseUpView : public ComponentOf<CloseUpView> {
  public:
    Camera* camera = nullptr;
    std::vector<CloseUp> places; // far enough apart that the camera nears one at a time
    void start() override;
    void update() override;
    void references(References& r) override;

  private:
    float ownFieldOfView_ = 60; // the camera's own, everywhere else
};
// The field of view the camera sees a place with in a portrait window of that size.
float portraitFieldOfView(const CloseUp& place, float screenW, float screenH);
// In a portrait window, reference pixels (of the shop screen's 1080-wide portrait frame) per world unit of
// the grid's plane: 55 in a landscape window's 1080-high frame.
inline constexpr float kShopPortraitPixelsPerUnit = 80;

} // namespace tessaro::content
