#pragma once
// The developer's colour tool: one of the six coloured parts of the world is picked, its colour edited
// with a colour picker and seen at once; the gem wallet can be set to any number. Only in a developer
// build or behind --dev-tools.
#include <cstdint>

#include "platform/render.hpp"
#include "platform/ui/widgets.hpp"

namespace tessaro {

class Dev : public ComponentOf<Dev> {
  public:
    // The part edited: 0 border, 1 ground, 2 buildings, 3 obstacles, 4 underground, 5 sky.
    int32_t Changement = 0;
    Material* Ground = nullptr;         // part 1, the ground
    Material* BordureD = nullptr;       // part 0, the track's border
    Material* Batiment = nullptr;       // part 2, the scenery buildings
    Material* Obsacle = nullptr;        // part 3, the obstacles
    Material* UnderGround = nullptr;    // part 4, below the track
    Camera* CameraComp = nullptr;       // its background is the sky
    ColorPicker* colorPicker = nullptr; // edits the picked part's colour
    InputField* inputField = nullptr;   // the wallet to set

    // Each picks its part and loads the part's present colour into the picker.
    void ChangeBordure() { pick(0); }
    void ChangeGround() { pick(1); }
    void ChangeBatiment() { pick(2); }
    void ChangeObsacle() { pick(3); }
    void ChangeUnderGround() { pick(4); }
    void ChangeSky() { pick(5); }
    // "Coin" = the whole number typed, when it is one (and not below 0); else the wallet stays.
    void ChangeEmeraude();

    void awake() override;
    void update() override;
    void references(References& r) override;

  private:
    void pick(int32_t part);                // makes `part` the edited one, its colour in the picker
    Material* material(int32_t part) const; // the part's material; null for the sky (5) and any other number
    bool changed_ = false;                  // the picker was edited since the last copy
};

} // namespace tessaro
