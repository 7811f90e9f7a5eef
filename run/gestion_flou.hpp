#pragma once
// Menu background blur: fades out once a run starts, by a fixed amount per fixed step.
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
    void fixedUpdate() override;
    void setToMaximum() {
        if (flou)
            flou->setFloat("_Size", maximum);
    }
    void setToMinimum() {
        if (flou)
            flou->setFloat("_Size", minimum);
    }
};

} // namespace tessaro
