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
    ParticleSystem* particulesSystem = nullptr;
    GameObject* tirage_ = nullptr; // the roulette's scene part, hidden during the presentation (`tirage`)
    GameObject* Fond = nullptr;    // the backdrop behind the presentation
    AudioSource* source = nullptr; // the fanfare of a skin won
    GameObject* HUD_Roullette = nullptr;
    GameObject* HUD_Récompense = nullptr;
    GameObject* HUD_Basique = nullptr; // the main menu screen
    GameObject* spawnPosition = nullptr;
    Skin* skin = nullptr;
    Cam* came = nullptr;
    Text* Rareté = nullptr;
    GestionAnimation* menu = nullptr; // slides the main menu back in with its screen

    void newCubeRecompense(GameObject* skin, std::string_view rarity);
    void Get();
    void Set();

    // For tools: the presented copy while it shows, and whether touches still turn it.
    GameObject* presented() const;
    bool presenting() const { return cubeRecompense != nullptr; }

    void update() override;
    void references(References& r) override;

  private:
    void close();
    Sequence addCoinMission();

    ObjectId Présentation = 0;
    ObjectId _skin = 0; // the won block itself
    Rigidbody* cubeRecompense = nullptr;
    Vec2 lastTouchedPosition;
    Cube_Presentation* lastCubePresentation = nullptr;
    float sensitivity = 2.5f;
};

} // namespace tessaro
