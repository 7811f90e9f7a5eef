/*
 * Moves obstacles by a fixed amount per physics step, spins gems by frame time, and hides or
 * destroys short-lived objects after a wait. The classes share no state; the timed ones start
 * their wait as a sequence when enabled, EmeraudeAnimation first in start().
 */
#include "track/obstacles_pickups.hpp"

#include "platform/runtime/runtime.hpp"

namespace tessaro {

void ObstacleMove::fixedUpdate() {
    Vec3 p = transform().position();
    // The direction flips only once the piece is past the limit, and before the move, so it heads
    // back in the same step and overshoots by less than one step.
    if (p.z > 6.5f)
        direction = false;
    if (p.z < -6.5f)
        direction = true;
    p.z += direction ? speed : -speed;
    transform().setPosition(p);
}

void ObstacleOut::fixedUpdate() {
    Vec3 p = transform().position();
    // The last rise may pass 1.6, for example from 1.58 to 1.63; the next step then sets it to
    // exactly 1.6.
    if (p.y < 1.6f)
        p.y += speed;
    else
        p.y = 1.6f;
    transform().setPosition(p);
}

void Coin::update() {
    transform().rotateLocal({0, 30.f * runtime().time().deltaTime(), 0});
}
void CoinOrge::update() {
    transform().rotateLocal({0, 0, 30.f * runtime().time().deltaTime()});
}

void AddCoin::onEnable() {
    startSequence(destroyLater());
}
Sequence AddCoin::destroyLater() {
    co_await WaitGameSeconds{0.5f};
    gameObject().setActive(false); // back to the wallet's popups, for the next gem
}

void EmraudeDestroyer::onEnable() {
    startSequence(destroyLater());
}
Sequence EmraudeDestroyer::destroyLater() {
    co_await WaitGameSeconds{1.f};
    scene().destroy(gameObject());
}

void EmeraudeAnimation::start() {
    // Until this is set, onEnable() starts no wait, so the first one comes from here. It begins
    // before the body is looked up, so a gem without a body is removed too.
    thrown_ = true;
    startSequence(destroyLater());
    rb = gameObject().getComponent<Rigidbody2D>();
    if (!rb)
        return;
    Random& r = runtime().random();
    float fx = static_cast<float>(r.range(-60000, 20000));
    float fy = static_cast<float>(r.range(-20000, 70000));
    rb->addForce({fx, fy});
}

void EmeraudeAnimation::onEnable() {
    if (thrown_)
        startSequence(destroyLater());
}

Sequence EmeraudeAnimation::destroyLater() {
    co_await WaitGameSeconds{15.f};
    scene().destroy(gameObject());
}

} // namespace tessaro
