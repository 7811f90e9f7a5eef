#pragma once
// Decor themes. This first version only offers what the run calls; themes are built later.
#include "platform/component.hpp"

namespace tessaro {

class Changement_decore : public ComponentOf<Changement_decore> {
  public:
    // Refreshes the decor shop's nudges (called every menu frame).
    void Checkif() {}
    void ChangeDécorMaterial(int) {}
};

} // namespace tessaro
