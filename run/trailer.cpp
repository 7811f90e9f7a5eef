/*
 * Changes skins and decors on a timetable: peau, Decor and _decor each start an afterWait sequence
 * that sleeps, then applies its change. Ten game seconds after start, starting queues the whole
 * show at once, spaced by the growing time. The other components turn or remove their own object.
 */
#include "run/trailer.hpp"

#include "collection/skin.hpp"
#include "platform/runtime.hpp"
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

// An id of -1 means no change, so one sequence serves skins, decors and the plain wait.
Sequence trailer::afterWait(float seconds, int skinId, int decorId) {
    co_await WaitGameSeconds{seconds};
    if (skinId >= 0 && skin)
        skin->changeSkin(skinId);
    if (decorId >= 0 && changementDecore)
        changementDecore->ChangeDécorMaterial(decorId);
}

// Every change counts from this call; the steps are those of the show as it was filmed.
void trailer::starting() {
    // With time at 0, the changes come at 0, 3.69, 7.39, 11.08 and so on up to 25.86; the empty
    // wait ends at 29.56.
    peau(18, time);
    time += 3.69f;
    peau(26, time);
    time += 3.7f;
    Decor(1, time);
    time += 3.69f;
    peau(11, time);
    time += 3.7f;
    Decor(2, time);
    time += 3.69f;
    peau(29, time);
    time += 3.7f;
    Decor(3, time);
    time += 3.69f;
    peau(25, time);
    time += 3.7f;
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

void munBehavijour::update() {
    transform().rotateLocal({0, 0.1f, 0});
}

} // namespace tessaro
