#include "run/gestion_flou.hpp"

namespace tessaro {

void gestionFlou::fixedUpdate() {
    if (!flou)
        return;
    float size = flou->getFloat(names::property::Size);
    // No clamping: the last step may pass the bound by less than one step.
    if (isHiding) {
        if (size > minimum)
            flou->setFloat(names::property::Size, size - speed);
    } else if (size < maximum) {
        flou->setFloat(names::property::Size, size + speed);
    }
}

} // namespace tessaro
