#pragma once
// Menu background blur: fades out once a run starts, by a fixed amount per fixed step.
#include "foundations/names.hpp"
#include "platform/render.hpp"
#include "platform/runtime/component.hpp"

namespace tessaro {

class gestionFlou : public ComponentOf<gestionFlou> {
  public:
    Material* flou = nullptr; // the blur material; its "_Size" is the strength
    float speed = 0.01f;      // change of the strength per fixed step
    bool isHiding = false;    // true: the blur fades out; false: it fades in
    float maximum = 3;        // full blur
    float minimum = 0;        // no blur

    void start() override { setToMaximum(); }
    void references(References& r) override { r(TESSARO_REF(flou)); }
    void fixedUpdate() override;
    void setToMaximum() { // full blur at once
        if (flou)
            flou->setFloat(names::property::Size, maximum);
    }
    void setToMinimum() { // no blur at once
        if (flou)
            flou->setFloat(names::property::Size, minimum);
    }
};

} // namespace tessaro
