#pragma once
// Skin catalogue and shop. This first version holds the catalogue and what the run calls.
#include <string>
#include <vector>

#include "platform/component.hpp"
#include "platform/scene.hpp"

namespace tessaro {

class Skin : public ComponentOf<Skin> {
  public:
    // Catalogue templates in catalogue order; each name is also its ownership key.
    std::vector<GameObject*> Skin1;
    std::vector<std::string> skin_commun;

    std::vector<std::string> catalogueNames() const {
        std::vector<std::string> names;
        for (GameObject* o : Skin1)
            names.push_back(o ? o->name() : std::string());
        return names;
    }
    // Refreshes the shop's nudges (called every menu frame).
    void checkif() {}
    void changeSkin(int) {}
    void references(References& r) override { r(TESSARO_REF(Skin1)); }
};

} // namespace tessaro
