#pragma once
// A flat body for screen objects: gravity and one-off forces move a widget across its canvas. Distances
// are reference pixels; `pixelsPerUnit` turns the usual metre-scale gravity into screen motion.
#include "platform/runtime/component.hpp"
#include "platform/util/math.hpp"

namespace tessaro {

class Rigidbody2D : public ComponentOf<Rigidbody2D> {
  public:
    float mass = 1;
    float gravityScale = 1;
    float pixelsPerUnit = 100;
    Vec2 velocity;
    // Continuous force for the next fixed step: velocity change = force x step length / mass.
    void addForce(Vec2 force) { pendingForce_ = pendingForce_ + force; }
    void fixedUpdate() override;

  private:
    Vec2 pendingForce_;
};

} // namespace tessaro
