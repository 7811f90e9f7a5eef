/*
 * Keeps a list of objects hidden until the camera comes within kReach of eye, then shows them once
 * per visit; expected_ marks a visit still waiting for that moment.
 */
#include "content/arrival_scenery.hpp"

#include "platform/runtime/scene.hpp"

namespace tessaro::content {

void ArrivalScenery::references(References& r) {
    r(TESSARO_REF(scenery));
    r(TESSARO_REF(camera));
}

void ArrivalScenery::onEnable() {
    if (onScreen)
        expected_ = true;
}

void ArrivalScenery::onDisable() {
    if (!onScreen)
        return;
    expected_ = false;
    for (GameObject* o : scenery)
        if (o)
            o->setActive(false);
}

void ArrivalScenery::check() {
    if (!expected_ || !camera || (camera->position() - eye).length() > kReach)
        return;
    // Cleared before the event, so a handler that calls expect() keeps its new visit.
    expected_ = false;
    for (GameObject* o : scenery)
        if (o)
            o->setActive(true);
    arrived.invoke();
}

} // namespace tessaro::content
