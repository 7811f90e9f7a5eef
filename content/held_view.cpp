/*
 * Mirrors whether the backdrop is active in the hierarchy into the camera animator's Presenting
 * boolean, writing it only when that state changes.
 */
#include "content/held_view.hpp"

#include "foundations/names.hpp"
#include "platform/runtime/scene.hpp"

namespace tessaro::content {

void HeldView::references(References& r) {
    r(TESSARO_REF(camera));
    r(TESSARO_REF(backdrop));
}

void HeldView::update() {
    const bool held = camera && backdrop && backdrop->activeInHierarchy();
    if (held == held_)
        return;
    held_ = held;
    camera->setBool(names::param::Presenting, held);
}

} // namespace tessaro::content
