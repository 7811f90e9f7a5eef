#pragma once
// The camera holds its view of the reward while the reward's backdrop shows (until the menu comes back,
// 1.7 s after KEEP or WEAR): leaving at once, it flew through the won skin and the backdrop still there,
// then stood at the menu's place with neither the menu nor its buttons, the backdrop at the view's edge.
// It leaves once the backdrop has gone, with the menu sliding in over the flight.
#include "platform/runtime/animation.hpp"
#include "platform/runtime/component.hpp"

namespace tessaro::content {

class HeldView : public ComponentOf<HeldView> {
  public:
    Animator* camera = nullptr;     // the camera's state machine, its boolean names::param::Presenting
    GameObject* backdrop = nullptr; // held while it shows
    void update() override;
    void references(References& r) override;

  private:
    bool held_ = false;
};

} // namespace tessaro::content
