#pragma once
// A place's scenery that shows only once the camera has come to the place: a flight to one of the
// collection's places must not cross another's backdrop or stage (the flights from the menu and from the
// shop pass where the roulette's wall and strip stand, the way from the shop to the viewer where the
// shop's backdrop stands, and the one from the menu to the upgrades where their backdrop stands). On a
// screen, a visit lasts while the screen shows and the scenery goes with it; elsewhere, expect() starts
// a visit and the scenery's own controls end it.
#include <vector>

#include "platform/runtime/component.hpp"
#include "platform/ui/widgets.hpp"
#include "platform/util/math.hpp"

namespace tessaro::content {

class ArrivalScenery : public ComponentOf<ArrivalScenery> {
  public:
    std::vector<GameObject*> scenery; // shown on arrival (and hidden with the screen it is on)
    Transform* camera = nullptr;      // the main camera
    Vec3 eye;                         // the camera's pose at the place
    bool onScreen = true;             // on the place's screen: its showing is the visit
    Event<> arrived;                  // once a visit, when the camera has come (the scenery just shown)

    // Near enough to count as there: the last three or four frames of a flight (which eases out), past
    // everything of the place it comes through, so what the place starts at its arrival has started
    // before the camera lands, about when the screens that wait before they show come.
    static constexpr float kReach = 0.3f;

    void expect() { expected_ = true; } // a visit is on its way
    void onEnable() override;
    void onDisable() override;
    // In a fixed step, what shows starts before the frame is drawn (the roulette's strip lays its blocks
    // there); a screen's scenery, which has nothing to start, also after the animation, where the camera
    // stands as this frame draws it.
    void fixedUpdate() override { check(); }
    void onGui() override {
        if (onScreen)
            check();
    }
    void references(References& r) override;

  private:
    void check();
    bool expected_ = false;
};

} // namespace tessaro::content
