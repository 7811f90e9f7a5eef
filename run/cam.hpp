#pragma once
// The follow camera: animated in the menus, it sets the run flag once its start animation has brought it
// behind the cube, then follows at a fixed offset; at game over it drifts away on a body of its own.
#include "foundations/names.hpp"
#include "platform/runtime/animation.hpp"
#include "platform/runtime/scene.hpp"

namespace tessaro {

class Deplacemennt;

class Cam : public ComponentOf<Cam> {
  public:
    bool isStarted = false;                        // the follow step runs (the start animation is over)
    Vec3 offset{-5, 3, 0};                         // position relative to the cube while following
    float smoothSpeed = 0.75f;                     // catch-up factor per fixed step for height and sideways
    GameObject* Player = nullptr;                  // the cube, followed and looked at
    Animator* animator = nullptr;                  // the camera's state machine
    tessaro::Deplacemennt* Deplacemennt = nullptr; // the cube controller, whose run flag the camera sets
    Vec3 desiredPosition;                          // last target position (cube + offset)
    Vec3 smoothPosition;                           // last smoothed position
    bool Plouf_ = false;                           // game-over drift: the follow step stands aside

    void Started();                                                // starts a run: the start animation
    void activeSkin() { setAnim(names::param::Skin, true); }       // to the skin shop view
    void desactivateSkin() { setAnim(names::param::Skin, false); } // back from the skin shop view
    void activeAmélioration() { setAnim(names::param::Amélioration, true); }     // to the upgrades view
    void desactiveAmélioration() { setAnim(names::param::Amélioration, false); } // back from it
    void resetCam() { transform().setPosition(desiredPosition); } // puts the camera at desiredPosition
    void resetCamStart(); // back to the not-started state at (-10, 10, 0)
    void centreCam();     // looks at the cube

    void start() override;
    void fixedUpdate() override;
    void references(References& r) override;

  private:
    void setAnim(std::string_view name, bool value) {
        if (animator)
            animator->setBool(name, value);
    }
};

} // namespace tessaro
