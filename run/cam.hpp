#pragma once
// The follow camera: animated in the menus, it sets the run flag once its start animation has brought it
// behind the cube, then follows at a fixed offset; at game over it drifts away on a body of its own.
#include "foundations/names.hpp"
#include "platform/animation.hpp"
#include "platform/scene.hpp"

namespace tessaro {

class Deplacemennt;

class Cam : public ComponentOf<Cam> {
  public:
    bool isStarted = false;
    Vec3 offset{-5, 3, 0};
    float smoothSpeed = 0.75f;
    GameObject* Player = nullptr;
    Animator* animator = nullptr;
    Deplacemennt* Deplacemennt_ = nullptr; // the cube controller (`Deplacemennt`)
    Vec3 desiredPosition;
    Vec3 smoothPosition;
    bool Plouf_ = false;

    void Started();
    void activeSkin() { setAnim(names::param::Skin, true); }
    void desactivateSkin() { setAnim(names::param::Skin, false); }
    void activeAmélioration() { setAnim(names::param::Amélioration, true); }
    void desactiveAmélioration() { setAnim(names::param::Amélioration, false); }
    void resetCam() { transform().setPosition(desiredPosition); }
    void resetCamStart();
    void centreCam();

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
