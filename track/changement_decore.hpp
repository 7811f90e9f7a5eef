#pragma once
// Decor themes. This first version only offers what the run calls; themes are built later.
#include "platform/component.hpp"

namespace tessaro {

class Changement_decore : public ComponentOf<Changement_decore> {
  public:
    void Checkif() {}                // refreshes the decor shop's nudges (called every menu frame)
    void ChangeDécorMaterial(int) {} // applies theme n
};

} // namespace tessaro
