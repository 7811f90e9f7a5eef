#pragma once
// Tuning values the game logic leaves to the scene, written down once, each with its reason.
#include "platform/util/math.hpp"

namespace tessaro::content {

// Cube
inline constexpr float kCubeSize =
    1.5f; // big enough to read at speed, small enough to pass between obstacles
// A hair above the track surface (y = 0): the cube runs without gravity, so nothing needs a resting
// contact with the ground to be solved at every step.
inline constexpr float kCubeStartY = kCubeSize / 2 + 0.05f;
inline constexpr float kCubeMass = 1; // forces then read directly as velocity changes per second
inline constexpr float kEscquive =
    2000; // keyboard push: 0.2 units/s per step, about 20 units/s sideways at most
inline constexpr int kScoreRalentissement = 0; // no bonus on top of the distance score

// Track
inline constexpr float kTrackHalfWidth = 8; // obstacles sit within |z| <= 7.5; a margin before the edge
inline constexpr float kTrackLength =
    400000; // far beyond any reachable run (the ramp tops out near 75 units/s)
inline constexpr float kUnderGroundY = -25; // the fall volume: well below the track, above nothing else
inline constexpr int kSpawnDistance = 50;   // spacing of main obstacles: one every 50 units
inline constexpr int kModeDeJeu =
    0; // obstacles of size 2 (taller than the cube, easy to read) with a 7-unit dodge band

// The tutorial's guided dodge
inline constexpr float kGuideClearance = 0.75f; // the cube passes half its width clear of the obstacle
inline constexpr float kGuideEdgeMargin = 0.5f; // and its side stays this far inside the track's edge
inline constexpr float kGuideSpeed = 10; // half the keys' top sideways speed: a glide the eye can follow

// Camera
inline constexpr Vec3 kCamOffset{-5, 3, 0};             // 5 behind and 3 above the cube while following
inline constexpr float kSmoothSpeed = 0.75f;            // height and sideways catch up quickly without jitter
inline constexpr Vec3 kMenuCameraPosition{-12, 5, 9};   // menu view: three-quarter view of the cube (x < -4)
inline constexpr Vec3 kRunCameraPosition{-4, 3.75f, 0}; // start animation end: behind the cube, x >= -4
inline constexpr float kStartAnimationSeconds = 1.2f;   // ends before the 1.5 s start cycle repeats
// The camera's drift body keeps the body defaults (mass 1, no drag): the push of speed x 50 then adds half
// the speed in one step, and the controller's own damping (1/1.0025 per step) slows it.

// Skin collection. Its places hang in the sky, away from the track and out of the menu's and the run's
// views; the camera's views of them stay at x < -4, where the start animation would hand over to the run.
inline constexpr Vec3 kShopOrigin{0, 50, 0}; // unturned at x = 0: the grid's anchor slides along world x
inline constexpr float kShopAnchorX = -9.7f; // the grid's first page in view
// Straight in front of the first page, far enough back for the grid's whole height and a margin.
inline constexpr Vec3 kShopCameraPosition{-9.95f, 49, -17};
inline constexpr Vec3 kRouletteOrigin{-30, 25, -60};      // the middle of the strip's visible part
inline constexpr Vec3 kRouletteCameraOffset{0, 1.6f, -6}; // a little above: the blocks' tops catch the light
// The upgrades share the roulette's camera view: their worn-skin cube stands left of the lines, at this
// point of the view (-1 to 1 across and up) and this far from the camera.
inline constexpr Vec2 kUpgradesCubeInView{-0.6f, -0.05f};
inline constexpr float kUpgradesCubeDepth = 7;
inline constexpr float kUpgradesCubeSize = 1.3f; // about a sixth of the view's height, turning
// The camera's flight from the menu to the shop ends as the shop's screen shows (GestionHUD's 1.2 s), the
// others in a second, when their screens show.
inline constexpr float kShopFlightSeconds = 1.2f;
inline constexpr float kViewFlightSeconds = 1;
// The viewer's anchor (its slides run along z), far enough left that the flights between it and the shop
// pass well clear of the shop's grid.
inline constexpr Vec3 kViewerOrigin{-60, 30, 40};
inline constexpr Vec3 kViewerCameraOffset{3.2f, 0.25f,
                                          0}; // close enough for the side panels to hide the slides' ends

// Screens
inline constexpr float kScreenSlideSeconds = 0.5f; // menu slides: quick but visible
inline constexpr float kExitFadeSeconds = 0.5f;    // the exit fade finishes within the restart's 0.6 s wait

} // namespace tessaro::content
