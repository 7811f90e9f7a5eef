#pragma once
// Daily reward. Its load step prepares the saved progress on a first launch and switches the tutorial.
#include "platform/component.hpp"

namespace tessaro {

class Skin;
class Component;

class recompenseQuotidienne : public ComponentOf<recompenseQuotidienne> {
  public:
    Skin* skin = nullptr;          // the catalogue, for the first-launch ownership keys
    Component* tutorial = nullptr; // enabled only while the tutorial must run (ours)
    void awake() override;
    void references(References& r) override {
        r(TESSARO_REF(skin));
        r(TESSARO_REF(tutorial));
    }
};

} // namespace tessaro
