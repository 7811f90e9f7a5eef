#pragma once
// The skin catalogue and the skin shop (`Skin`): the worn skin on the player's cube, the shop's grid of
// owned skins and locked blocks with its drag, arrows, pointer selection and keys, and the wallet, draw price
// and attention flags of the menu.
#include <optional>
#include <string>
#include <vector>

#include "platform/physics.hpp"
#include "platform/render.hpp"
#include "platform/runtime/component.hpp"
#include "platform/runtime/scene.hpp"
#include "platform/ui/widgets.hpp"
#include "run/run_links.hpp"

namespace tessaro {

class GestionAnimation;
class affichageCube;
class tirage;

class Skin final : public ComponentOf<Skin, SkinShopLink> {
  public:
    GameObject* Player = nullptr; // the player's cube, parent of the worn skin's copy
    // Catalogue templates in catalogue order; each name is also its ownership key.
    std::vector<GameObject*> Skin1;
    // The grid's shown objects, one slot per catalogue index (empty while no grid is shown).
    std::vector<GameObject*> PrésentationSkin;
    // One rarity per catalogue entry: "common", "rare" or "legendary".
    std::vector<std::string> skin_commun;
    GameObject* RepèreSkin = nullptr;             // the grid's anchor, parent of its objects
    GameObject* Roulette = nullptr;               // the roulette's scene part
    GameObject* Launch = nullptr;                 // the roulette's launch control
    GameObject* Locker = nullptr;                 // the locked block shown for a skin not owned
    Button* BuySkinButton = nullptr;              // leads to the draw: pressable while the wallet pays for it
    Text* BuySkinPrice = nullptr;                 // the next draw's price
    Text* Coins = nullptr;                        // the gem wallet
    GameObject* repereSkin = nullptr;             // what the arrows glide
    GameObject* droite = nullptr;                 // the right arrow control
    GameObject* gauche = nullptr;                 // the left arrow control
    GestionAnimation* gestionAnimaiton = nullptr; // owner of the menu's attention animations
    affichageCube* _AffichageCube = nullptr;      // the menu's preview of the worn skin
    tirage* tirage_ = nullptr;                    // the roulette, holder of the price table (`tirage`)
    Rigidbody* rbSkin = nullptr;                  // the grid carousel's body, pushed by drags
    Camera* mainCamera = nullptr;                 // the camera the pointer's rays start from
    // Where the shop's camera sees the grid from, in RepèreSkin's frame (its x aside: the grid slides
    // along x): given to the grid's copies, whose highlight steps towards it (Cube_Presentation::eye).
    std::optional<Vec3> gridEye;

    // --- operations ---
    void checkif() override;              // refreshes the wallet, the draw's price and button, the nudges
    void UpdateskinPrice() { checkif(); } // the same, for a control
    void affichage();                     // shows the grid: owned skins as themselves, others locked
    void affichagePourcentage();          // removes the grid's objects and builds it again
    void RemoveBloc();                    // hides the grid: its reactions stop, its objects go 1.05 s later
    void MoveToRight();                   // the right arrow: the grid glides towards its right end
    void MoveToleft();                    // the left arrow: back towards its left end
    void changeSkin(int color) override;  // wears catalogue entry `color` and saves it as worn
    void ChangeSkin(GameObject* skin);    // wears a copy of a won roulette block, saving its catalogue index
    void Roullette();                     // opens the roulette: its scene part and launch control
    void GetAllSkin();                    // owns every skin (a developer's control)
    void resetPlayerPref();               // deletes the saved "Tutoriel" (a developer's control)
    void ResetSkin();                     // takes back six of the skins (a developer's control)

    // --- what other components read ---
    size_t catalogueSize() const { return Skin1.size(); }
    std::vector<std::string> catalogueNames() const;
    // Whether the catalogue entry's ownership key reads nonzero.
    bool owned(size_t index) const;
    size_t ownedCount() const;
    // The price of the next roulette draw (the price table read at the saved "SkinPrix", clamped).
    int32_t drawPrice() const;
    // The grid is shown and reacts to the pointer and touches.
    bool gridShown() const { return isActivate; }
    // The catalogue index worn on the cube, -1 when none.
    int worn() const { return worn_; }
    GameObject* wornCopy() const { return LastSkin; }

    void start() override;
    void update() override;
    void fixedUpdate() override;
    void references(References& r) override;

  private:
    void select(GameObject& hit); // highlights the tapped grid object alone
    void isSelected(int number);  // highlights grid entry `number` if it is the worn skin
    void SetLastSkin();           // wears the saved skin (the free one when the save names none)
    void Destroyer();             // removes the grid's objects
    Sequence NewEnumerator();     // RemoveBloc's wait, then Destroyer
    // A ray from the main camera through a screen point: a skin of the grid it finds is worn.
    void pick(Vec2 screenPoint, bool fromTouch);
    void wear(GameObject& copy, int index);
    // Wears the owned skin `step` places on in catalogue order (round the end), on its page.
    void wearNextOwned(int step);

    GameObject* LastSkin = nullptr; // the copy the cube wears, or none
    bool isActivate = false;        // the grid is shown and answers the pointer and touches
    bool moveRight = false;         // the arrows' glide is towards the right end
    bool moveLeft = false;          // or towards the left end
    Vec2 lastTouch;                 // the first touch's screen position at the previous drag sample
    bool keyChoice_ = false;        // a key wore the skin: the resting pointer keeps out until it moves
    Vec2 keyChoiceMouse_;
    int worn_ = -1;
    SequenceId removal_ = 0; // the pending removal of the grid
};

// The spin and highlight of one shown skin (the shop's grid, the reward screen).
class Cube_Presentation : public ComponentOf<Cube_Presentation> {
  public:
    float defaultrotationSpeed = 0; // the current spin, degrees per second about two axes
    int CruisingRotationSpeed = 40; // the spin while highlighted
    int isNotSelectedSpeed = 10;    // the spin once the highlight is lost
    bool isChangement = false;      // the player turns the object by hand: no spin of its own
    // Where the object is seen from, in its parent's frame, when known: the highlight's step of 2 towards
    // the viewer then follows the line of sight in height, so the enlarged skin stays in its own line
    // rather than spilling over the page's edge (the top and bottom lines of the shop's grid did).
    std::optional<Vec3> eye;

    void isSelected();    // highlights: spins at cruising speed, 2 units towards the viewer
    void isNotSelected(); // back in line, spinning slower
    bool selected() const { return isSelect; }
    void update() override;

  private:
    bool isSelect = false; // highlighted
    float restY_ = 0;      // the height the highlight left
};

// A small spinning copy of the worn skin in the menu.
class affichageCube : public ComponentOf<affichageCube> {
  public:
    Skin* skin = nullptr;  // the shop, for the catalogue
    void ChangementSkin(); // builds the preview again from the saved worn skin
    GameObject* preview() const { return lastSkin; }
    void awake() override;
    void update() override;
    void references(References& r) override;

  private:
    GameObject* lastSkin = nullptr; // the preview copy
};

} // namespace tessaro
