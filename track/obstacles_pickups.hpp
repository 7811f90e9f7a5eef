#pragma once
// Small behaviours carried by track pieces and short-lived objects: two obstacle motions, two gem spins
// and three timed self-removals (one throws a flat gem across the screen).
#include "platform/runtime/component.hpp"
#include "platform/ui/physics2d.hpp"

namespace tessaro {

// Shuttles sideways across the track; moves a fixed amount per fixed step (not slowed by slow motion).
class ObstacleMove : public ComponentOf<ObstacleMove> {
  public:
    bool direction = false; // false: towards -z
    float speed = 0.1f;     // sideways move per fixed step
    void fixedUpdate() override;
};

// Rises out of the ground to the obstacles' height, 1.6.
class ObstacleOut : public ComponentOf<ObstacleOut> {
  public:
    float speed = 0.05f; // rise per fixed step
    void fixedUpdate() override;
};

// Gem spins: 30 degrees per second of game time about the local y (Coin) or z (CoinOrge) axis.
class Coin : public ComponentOf<Coin> {
  public:
    void update() override;
};

class CoinOrge : public ComponentOf<CoinOrge> {
  public:
    void update() override;
};

// Hides its object 0.5 s (AddCoin: the gem popup, which the wallet takes again) or removes it 1 s
// (EmraudeDestroyer) of game time after it starts. A screen hidden in the meantime drops the wait; it
// starts again when the object shows again, so the object still goes.
class AddCoin : public ComponentOf<AddCoin> {
  public:
    void onEnable() override;

  private:
    Sequence destroyLater();
};

class EmraudeDestroyer : public ComponentOf<EmraudeDestroyer> {
  public:
    void onEnable() override;

  private:
    Sequence destroyLater();
};

// A flat gem thrown once across the screen, then left to fall; removed after 15 s. A screen hidden in the
// meantime drops the wait; it starts again when the gem shows again, so the gem still removes itself.
class EmeraudeAnimation : public ComponentOf<EmeraudeAnimation> {
  public:
    Rigidbody2D* rb = nullptr; // its own flat body, found at start
    void start() override;
    void onEnable() override;
    void references(References& r) override { r(TESSARO_REF(rb), Need::Optional); } // found at start

  private:
    Sequence destroyLater();
    bool thrown_ = false;
};

} // namespace tessaro
