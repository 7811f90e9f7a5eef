#pragma once
// The new cube reward (`NewCubeReompense`): the won block presented on its own, enlarged and spinning in
// front of the roulette camera with its rarity below in the rarity's colour, turned by a finger; "keep"
// (`Get`) or "wear" (`Set`) closes it and the main menu comes back 1.7 s later.
#include <string_view>

#include "platform/audio.hpp"
#include "platform/physics.hpp"
#include "platform/render.hpp"
#include "platform/runtime/component.hpp"
#include "platform/runtime/scene.hpp"
#include "platform/ui/widgets.hpp"

namespace tessaro {

class Skin;
class Cam;
class Cube_Presentation;
class GestionAnimation;

class NewCubeReompense : public ComponentOf<NewCubeReompense> {
  public:
    ParticleSystem* particulesSystem = nullptr; // the celebration's particles, on while it shows
    GameObject* tirage_ = nullptr; // the roulette's scene part, hidden during the presentation (`tirage`)
    GameObject* Fond = nullptr;    // the backdrop behind the presentation
    AudioSource* source = nullptr; // the fanfare of a skin won
    GameObject* HUD_Roullette = nullptr;  // the roulette's screen, hidden as the reward opens
    GameObject* HUD_Récompense = nullptr; // the reward's screen (its keep and wear controls)
    GameObject* HUD_Basique = nullptr;    // the main menu screen
    GameObject* spawnPosition = nullptr;  // parent of the presented copy, before the camera
    Skin* skin = nullptr;                 // the shop, which wears the won skin on Set
    Cam* came = nullptr;                  // the camera, sent back from the roulette's view on closing
    Text* Rareté = nullptr;               // the won skin's rarity, in the rarity's colour
    GestionAnimation* menu = nullptr;     // slides the main menu back in with its screen

    // Opens the reward: hides the roulette, shows the backdrop and a 2.5x spinning copy of `skin`.
    void newCubeRecompense(GameObject* skin, std::string_view rarity);
    void Get(); // closes, the won skin owned and not worn
    void Set(); // wears the won skin (saving it as worn) and closes

    // For tools: the presented copy while it shows, and whether touches still turn it.
    GameObject* presented() const;
    bool presenting() const { return cubeRecompense != nullptr; }

    void update() override;
    void references(References& r) override;

  private:
    void close();              // hides the reward's screen, turns the camera back, then addCoinMission
    Sequence addCoinMission(); // 1.7 s later: the main menu back, the backdrop and the copy gone

    ObjectId Présentation = 0;                         // the presented copy, 0 when none
    ObjectId _skin = 0;                                // the won block itself
    Rigidbody* cubeRecompense = nullptr;               // that copy's body: a drag turns it while set
    Vec2 lastTouchedPosition;                          // the first touch at the previous drag sample
    Cube_Presentation* lastCubePresentation = nullptr; // that copy's spin, stopped once a finger turns it
    float sensitivity = 2.5f;                          // torque per pixel a finger drags
};

} // namespace tessaro
