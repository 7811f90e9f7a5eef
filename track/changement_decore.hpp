#pragma once
// Decor themes. Theme 0 is free; three more are bought once with gems and can then be applied at any
// time. Applying a theme recolours the world's shared materials, the sky and the fog, and swaps the copies
// of the main obstacle pool and of the gem pool for copies of the theme's own templates. The copies of
// every theme are made when the scene starts, so a swap only exchanges copies already made: nothing is
// created during play and the pools keep their counts.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "foundations/keys.hpp"
#include "platform/runtime/component.hpp"
#include "platform/util/math.hpp"

namespace tessaro {

class GameObject;
class Material;
class Camera;
class Text;
class Image;
class ObjectPooler;
class GestionAnimation;

// One theme of the array `colorDécor`, indexed by theme id.
struct ColorDécor {
    Color Emeraude;                   // the gem material
    Color skyColor;                   // the camera's background
    Color groundMaterial;             // the track
    Color ObstacleMaterial;           // the obstacles
    Color Batiment;                   // the buildings
    Color Bordure;                    // the track's borders
    Color UnderGround;                // the ground far below the track
    GameObject* Obstacle = nullptr;   // the theme's obstacle template
    GameObject* G_emeraude = nullptr; // the theme's gem template
    std::string spriteDecor;          // the picture that shows the theme on the head-up display
    // The rest of the world follows the theme too: the other scenery pieces and the distance fog.
    Color scenery1, scenery2, scenery2Large;
    Color fogColor;
    float fogStart = 140, fogEnd = 1300;
    Color hudInk; // texts drawn straight over the sky
};

// The paid themes: who owns them, what they cost.
struct PaidDecor {
    int32_t id;
    std::string_view ownedKey; // reads 1 once bought
    int32_t price;             // the wallet must hold strictly more
};
inline constexpr PaidDecor kPaidDecors[] = {
    {1, keys::decor10k, 10000},
    {2, keys::decor30k, 30000},
    {3, keys::decor40k, 40000},
};

class Changement_decore : public ComponentOf<Changement_decore> {
  public:
    GameObject* Buy10k = nullptr;                  // buy control of theme 1
    GameObject* Buy100k = nullptr;                 // buy control of theme 2
    GameObject* set10k = nullptr;                  // apply control of theme 1
    GameObject* set100k = nullptr;                 // apply control of theme 2
    GameObject* Buy40k = nullptr;                  // buy control of theme 3
    GameObject* set40k = nullptr;                  // apply control of theme 3
    Text* Gemme = nullptr;                         // the wallet on the decor screen
    Material* Ground = nullptr;                    // the track
    Material* BordureD = nullptr;                  // the track's borders
    Material* Batiment = nullptr;                  // the buildings
    Material* Obsacle = nullptr;                   // the obstacles
    Material* UnderGround = nullptr;               // the ground far below the track
    Camera* CameraComp = nullptr;                  // the camera whose background is the sky
    Material* Emeraude = nullptr;                  // the gems
    ObjectPooler* SpawnEmeraude = nullptr;         // the gem pool
    ObjectPooler* SpawnObstable = nullptr;         // the main obstacle pool
    GestionAnimation* _GestionAnimation = nullptr; // the menu's attention animations
    Image* imageDecorHUD = nullptr;                // the picture of the current theme
    std::vector<ColorDécor> colorDécor;            // the themes, by id
    // The materials of the other scenery pieces.
    Material* Scenery1 = nullptr;
    Material* Scenery2 = nullptr;
    Material* Scenery2Large = nullptr;
    // Texts drawn straight over the sky (the title, the live score): they take the theme's ink.
    std::vector<Text*> skyTexts;

    void ChangeDécorMaterial(int id); // applies theme id (one outside the array is logged, nothing changes)
    void buy10k() { buy(kPaidDecors[0]); }  // buys theme 1, or applies it once owned
    void buy100k() { buy(kPaidDecors[1]); } // buys theme 2, or applies it once owned
    void buy40K() { buy(kPaidDecors[2]); }  // buys theme 3, or applies it once owned
    void affichage(); // refreshes the decor screen: the wallet, the owned themes' buy and apply controls
    void Checkif();   // the menu nudges: the scoreboard never opened, a theme affordable
    void ChangeSkyColor(Color color); // the sky alone

    // Purchases so far in this scene, and the last one (the run's report reads them).
    struct Purchase {
        int32_t id = 0, price = 0;
    };
    int purchases() const { return purchases_; }
    Purchase lastPurchase() const { return lastPurchase_; }

    void start() override;
    void references(References& r) override;

  private:
    // The copies of one pool, theme by theme: entry t holds theme t's copies while they are out of the
    // pool (the entry of the theme in the pool holds the copies it handed over).
    struct Copies {
        std::vector<std::vector<GameObject*>> byTheme;
        int inPool = -1; // the theme whose copies the pool holds; -1: the pool's own, of no theme
        std::vector<GameObject*> ownCopies; // the pool's own copies once they are out
    };
    void buy(const PaidDecor& decor);
    void prepareCopies(ObjectPooler* pool, Copies& copies, GameObject* ColorDécor::*tmpl);
    void swapCopies(ObjectPooler* pool, Copies& copies, int id, GameObject* tmpl, bool obstacle);
    NotCopied<Copies> obstacles_, gems_;
    int purchases_ = 0;
    Purchase lastPurchase_;
};

} // namespace tessaro
