#pragma once
// Menu background blur: fades out once a run starts, by a fixed amount per fixed step.
#include "foundations/names.hpp"
#include "platform/component.hpp"
#include "platform/render.hpp"

namespace tessaro {

class gestionFlou : public ComponentOf<gestionFlou> {
  public:
    Material* flou = nullptr;
    float speed = 0.01f;
    bool isHiding = false;
    float maximum = 3;
    float minimum = 0;

    void start() override { setToMaximum(); }
    void references(References& r) override { r(TESSARO_REF(flou)); }
    void fixedUpdate() override;
    void setToMaximum() {
        if (flou)
            flou->setFloat(names::property::Size, maximum);
    }
    void setToMinimum() {
        if (flou)
            flou->setFloat(names::property::Size, minimum);
    }
};

} // namespace tessaro
