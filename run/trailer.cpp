/*
 * Plays a timed show of skins and decors, and moves or removes a few display objects. Each change
 * asked for becomes its own sequence on game time, and these meet in afterWait(), which applies a
 * skin, a decor or nothing. start() sets the opening look, and ten seconds later starting() queues
 * the whole show in one go, spaced by the running total in `time`.
 */
#include "run/trailer.hpp"

#include "platform/runtime/runtime.hpp"
#include "track/changement_decore.hpp"

namespace tessaro {

void trailer::references(References& r) {
    r(TESSARO_REF(changementDecore));
    r(TESSARO_REF(skin));
}

void trailer::start() {
    peau(7, 0.1f);
    Decor(0, time);
    startSequence(showLater());
}

Sequence trailer::showLater() {
    co_await WaitGameSeconds{10};
    starting();
}

void trailer::peau(int id, float delay) {
    startSequence(afterWait(delay, id, -1));
}

void trailer::Decor(int id, float delay) {
    startSequence(afterWait(delay, -1, id));
}

void trailer::_decor(int, float delay) {
    startSequence(afterWait(delay, -1, -1));
}

Sequence trailer::afterWait(float seconds, int skinId, int decorId) {
    co_await WaitGameSeconds{seconds};
    if (skinId >= 0 && skin)
        skin->changeSkin(skinId);
    if (decorId >= 0 && changementDecore)
        changementDecore->ChangeDécorMaterial(decorId);
}

// The show as it was filmed, counted from this call: each change comes the wait of the one before it
// after that one.
void trailer::starting() {
    struct Step {
        void (trailer::*change)(int id, float delay);
        int id;
        float wait; // before the next step
    };
    static constexpr Step kShow[] = {
        {&trailer::peau, 18, 3.69f}, {&trailer::peau, 26, 3.7f},  {&trailer::Decor, 1, 3.69f},
        {&trailer::peau, 11, 3.7f},  {&trailer::Decor, 2, 3.69f}, {&trailer::peau, 29, 3.7f},
        {&trailer::Decor, 3, 3.69f}, {&trailer::peau, 25, 3.7f},
    };
    // From a `time` of 0, skin 18 is queued with no delay, skin 26 at 3.69 s, decor 1 at 7.39 s
    // and the last, skin 25, at 25.86 s.
    for (const Step& step : kShow) {
        (this->*step.change)(step.id, time);
        time += step.wait;
    }
    _decor(0, time);
}

void insane::start() {
    startSequence(removeLater());
}

Sequence insane::removeLater() {
    co_await WaitGameSeconds{2.4f};
    scene().destroy(gameObject());
}

void Presentation::update() {
    float turn = 20.f * runtime().time().deltaTime();
    transform().rotateLocal({turn, turn, turn});
}

// At 60 frames a second this makes 6 degrees a second, at 30 only 3.
void munBehavijour::update() {
    transform().rotateLocal({0, 0.1f, 0});
}

} // namespace tessaro
