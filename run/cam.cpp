/*
 * Runs the camera in two phases, told apart by isStarted. Before it is set, fixedUpdate only
 * watches the local x; on reaching -4 it turns the animator off and sets Strt, and from the next
 * step on the camera follows Player.
 */
#include "run/cam.hpp"

#include "run/deplacemennt.hpp"

namespace tessaro {

void Cam::references(References& r) {
    r(TESSARO_REF(Player));
    r(TESSARO_REF(animator));
    r(TESSARO_REF(Deplacemennt));
}

void Cam::start() {
    if (animator)
        animator->setEnabled(true);
}

void Cam::Started() {
    if (Deplacemennt)
        Deplacemennt->preStart();
    setAnim(names::param::Started, true);
}

// An x of -10 lies below the -4 threshold, so fixedUpdate waits for the crossing again.
void Cam::resetCamStart() {
    isStarted = false;
    transform().setPosition({-10, 10, 0});
}

void Cam::centreCam() {
    if (Player)
        transform().lookAt(Player->transform().position());
}

void Cam::fixedUpdate() {
    if (Plouf_)
        return;
    if (isStarted && Player) {
        desiredPosition = Player->transform().position() + offset;
        smoothPosition = lerp(transform().position(), desiredPosition, smoothSpeed);
        // x keeps exact pace with the target while y and z ease towards it.
        transform().setPosition({desiredPosition.x, smoothPosition.y, smoothPosition.z});
    }
    if (transform().localPosition().x >= -4.f && !isStarted) {
        if (animator)
            animator->setEnabled(false);
        if (Deplacemennt)
            Deplacemennt->Strt = true;
        isStarted = true;
    }
}

} // namespace tessaro
