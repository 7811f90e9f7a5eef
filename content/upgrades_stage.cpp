// What the upgrades screen looks at. Its camera view is the roulette's, whose place is empty while the
// roulette is put away: the upgrades bring a stage of their own there, the worn skin turning on a plinth
// left of their lines, shown while their screen is open. The world behind is shown sharp, as the roulette's.
#include <cmath>

#include "collection/skin.hpp"
#include "content/arrival_scenery.hpp"
#include "content/builders.hpp"
#include "content/collection.hpp"
#include "content/values.hpp"
#include "foundations/names.hpp"
#include "run/deplacemennt.hpp"

namespace tessaro::content {

namespace {

// The point seen at `inView` (-1 to 1 across and up) of a 16:9 view from `eye` towards `target`, `depth`
// in front of the eye.
Vec3 pointInView(Vec3 eye, Vec3 target, float fovY, Vec2 inView, float depth) {
    const Vec3 forward = (target - eye).normalized();
    const Vec3 right = cross({0, 1, 0}, forward).normalized();
    const Vec3 up = cross(forward, right);
    const float halfUp = std::tan(fovY * 3.14159265f / 360.f);
    const float halfAcross = halfUp * 16.f / 9.f;
    return eye + (forward + right * (inView.x * halfAcross) + up * (inView.y * halfUp)) * depth;
}

} // namespace

void buildUpgradesStage(Scene& s, const CollectionParts& parts) {
    using namespace names::object;
    GameObject& stage = s.create(UpgradesStage);
    stage.transform().setPosition(kRouletteOrigin);
    // Where the roulette's backdrop stands, in the menu's sky blue: the screen's veil goes over it as it
    // goes over the sky in the other screens.
    block(s, {.name = UpgradesBackdrop,
              .position = kRouletteOrigin + Vec3{0, -1, 4},
              .scale = {64, 140, 0.5f}, // a portrait window's view (up to 20:9) sees far more height
              .material = &coloured(s, "Upgrades backdrop", Color::rgb8(110, 170, 230)),
              .collider = false,
              .parent = &stage});
    const Vec3 eye = kRouletteOrigin + kRouletteCameraOffset;
    const float fovY = parts.player && parts.player->Camera ? parts.player->Camera->fieldOfView : 60.f;
    const Vec3 at = pointInView(eye, kRouletteOrigin, fovY, kUpgradesCubeInView, kUpgradesCubeDepth);
    block(s, {.name = "Upgrades plinth",
              // Its top just below the turning cube's corners (0.87 of its size from its centre).
              .position = at - Vec3{0, kUpgradesCubeSize * 1.05f, 0},
              .scale = {kUpgradesCubeSize * 1.3f, kUpgradesCubeSize * 0.2f, kUpgradesCubeSize * 1.3f},
              .material = &coloured(s, "Upgrades plinth", Color::rgb8(60, 80, 120)),
              .collider = false,
              .parent = &stage});
    GameObject& cube = s.create("Upgrades cube", &stage);
    cube.transform().setPosition(at);
    cube.transform().setLocalScale({kUpgradesCubeSize, kUpgradesCubeSize, kUpgradesCubeSize});
    auto& turning = cube.addComponent<affichageCube>();
    turning.skin = parts.skin;
    stage.setActive(false);

    // The stage shows once the camera is there (the flight from the menu passes where its backdrop
    // stands), dressed in the skin worn now, which the roulette may have changed, and goes with the screen.
    if (GameObject* screen = s.findAny(HUD_Upgrades)) {
        auto& arrival = screen->addComponent<ArrivalScenery>();
        arrival.scenery = {&stage};
        arrival.camera = parts.player && parts.player->Camera ? &parts.player->Camera->transform() : nullptr;
        arrival.eye = eye;
        arrival.arrived.add([&turning] { turning.ChangementSkin(); });
    }
    GameObject* blur = s.findAny(MenuBlur);
    if (auto* entry = named<Button>(s, UpgradesButton))
        entry->onClick.add([blur] {
            if (blur)
                blur->setActive(false);
        });
    if (auto* back = named<Button>(s, UpgradesBack))
        back->onClick.add([blur] {
            if (blur)
                blur->setActive(true);
        });
}

} // namespace tessaro::content
