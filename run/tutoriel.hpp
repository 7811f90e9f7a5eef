#pragma once
// The first game's tutorial: the steering direction is asked once, the cube is held at the start of the
// first run while two panels explain the swipe, then in front of each obstacle of the first stretch
// until the player has swiped aside. `Gotoright` is a hint volume of the same first game: the game
// freezes under its hint until the player swipes.
#include "platform/physics.hpp"
#include "platform/scene.hpp"
#include "platform/widgets.hpp"

namespace tessaro {

class Deplacemennt;

class Tutoriel : public ComponentOf<Tutoriel> {
  public:
    GameObject* HUD_Principale = nullptr; // the main menu
    GameObject* HUD_CHooseMode = nullptr; // asks for the steering direction
    bool tuto = false;                    // first part: the cube is held while the panels explain
    bool Onetime = false;                 // the first touch of the first part has been seen
    GameObject* Tuto1 = nullptr;          // the two explanation panels
    GameObject* Tuto2 = nullptr;
    GameObject* AvoidObject = nullptr; // the avoid-the-obstacle hint of the second part
    Deplacemennt* Player = nullptr;    // the cube controller: its run flag is cleared and set here
    Rigidbody* rb = nullptr;           // the cube's body
    Vec2 lastTouchedPosition;          // first touch's position at the previous sample
    float sensivity = 2.5f;            // the tutorial's own swipe factor
    bool firstPartTuto = false;        // the second part (obstacle holds) is on
    Text* text_tuto1 = nullptr;        // the texts and arrows of the two panels
    Text* text_tuto2 = nullptr;
    Image* image_tuto1 = nullptr;
    Image* image_tuto2 = nullptr;
    GameObject* FingerOnscreen = nullptr; // put your finger on the screen
    GameObject* hints = nullptr; // the first game's hint volumes (`Gotoright`), shown with the tutorial

    void ChangeReverse(int valeur); // the direction screen's buttons: "reverse" = 1 or 2
    void closeDirectionScreen();    // after the choice: back to the menu the screen covered
    void Tuto();                    // holds the cube and shows the finger hint
    void Next();                    // from the first panel to the second
    void FinTuto();                 // the end of the first part: the run goes on, "Tuto" = 1
    void SkipTuto();                // a player who knows the game: no panels, no holds, no hints

    void start() override;
    void update() override;
    void references(References& r) override;

  private:
    void steer();
    bool hidMenu_ = false; // the direction screen took the main menu's place
    void holdInFrontOfObstacles();
};

class Gotoright : public ComponentOf<Gotoright> {
  public:
    GameObject* gotoRight = nullptr;      // template of the hint
    GameObject* HUD_Principale = nullptr; // where the hint's copy is shown
    ObjectId shown = 0;                   // the hint copy on the screen (0: none)
    Deplacemennt* Player = nullptr;       // while it is paused (pause screen, countdown) the hint waits

    void onTriggerEnter(Collider& other) override;
    void update() override;
    void references(References& r) override;

  private:
    bool pausedUnderHint_ = false; // a pause came while the hint showed: the game comes back frozen
};

} // namespace tessaro
