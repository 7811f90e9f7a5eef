#pragma once
// Skin catalogue and shop. This first version holds the catalogue and what the run calls.
#include <string>
#include <vector>

#include "platform/component.hpp"
#include "platform/scene.hpp"

namespace tessaro {

class Skin : public ComponentOf<Skin> {
  public:
    std::vector<GameObject*> Skin1;       // catalogue templates in order; each name is its ownership key
    std::vector<std::string> skin_commun; // rarity of each catalogue entry

    std::vector<std::string> catalogueNames() const {
        std::vector<std::string> names;
        for (GameObject* o : Skin1)
            names.push_back(o ? o->name() : std::string());
        return names;
    }
    void checkif() {}       // refreshes the shop's nudges (called every menu frame)
    void changeSkin(int) {} // wears catalogue entry n
    void references(References& r) override { r(TESSARO_REF(Skin1)); }
};

} // namespace tessaro
