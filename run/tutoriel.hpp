#pragma once
// The first game's tutorial: the steering direction is asked once, the cube is held at the start of the
// first run while two panels explain the swipe, then in front of each obstacle of the first stretch
// until the player has swiped aside. `Gotoright` is a hint volume of the same first game: the game
// freezes under its hint until the player swipes.
//
// Every wait gives way to the keys and the gamepad as to a finger: the finger hint to the finger's key,
// confirm or a steering key; the held cube of the panels steers with the steering keys; an obstacle hold
// and the go-right hint to a steering key (the stick and the d-pad are steering keys too).
//
// The first dodge is guided: while an obstacle holds the cube, a swipe of any length or a steering key
// only chooses a side; the tutorial then steers the cube by forces to the clear lane beside the obstacle
// on that side (on the other side when that one runs off the track), keeps it there until it has passed
// the obstacle, and gives the steering back. The hold itself starts and ends by the rays ahead.
#include "platform/physics.hpp"
#include "platform/runtime/scene.hpp"
#include "platform/ui/widgets.hpp"

namespace tessaro {

class Deplacemennt;

class Tutoriel : public ComponentOf<Tutoriel> {
  public:
    GameObject* HUD_Principale = nullptr; // the main menu
    GameObject* HUD_CHooseMode = nullptr; // asks for the steering direction
    bool tuto = false;                    // first part: the cube is held while the panels explain
    bool Onetime = false;                 // the first touch of the first part has been seen
    GameObject* Tuto1 = nullptr;          // the first explanation panel (one swipe direction)
    GameObject* Tuto2 = nullptr;          // the second (the other direction), after Next
    GameObject* AvoidObject = nullptr;    // the avoid-the-obstacle hint of the second part
    Deplacemennt* Player = nullptr;       // the cube controller: its run flag is cleared and set here
    Rigidbody* rb = nullptr;              // the cube's body
    Vec2 lastTouchedPosition;             // first touch's position at the previous sample
    float sensivity = 2.5f;               // the tutorial's own swipe factor
    bool firstPartTuto = false;           // the second part (obstacle holds) is on
    Text* text_tuto1 = nullptr;           // the first panel's text, worded for the steering direction
    Text* text_tuto2 = nullptr;           // the second panel's text
    Image* image_tuto1 = nullptr;         // the first panel's arrow, turned for the steering direction
    Image* image_tuto2 = nullptr;         // the second panel's arrow
    GameObject* FingerOnscreen = nullptr; // put your finger on the screen
    GameObject* hints = nullptr;     // the first game's hint volumes (`Gotoright`), shown with the tutorial
    GameObject* pauseSkip = nullptr; // the pause screen's SKIP TUTORIAL, shown while the tutorial is ahead

    // The guided dodge (scene values).
    float laneHalfWidth = 6.75f;  // how far from the track's middle it may take the cube's centre
    float guideClearance = 0.75f; // the gap it leaves between the cube's side and the obstacle's
    float guideSpeed = 10;        // its sideways speed at most, units a second

    static constexpr float kHoldsEndX = 500; // no obstacle holds the cube from there on

    void ChangeReverse(int valeur); // the direction screen's buttons: "reverse" = 1 or 2
    void closeDirectionScreen();    // after the choice: back to the menu the screen covered
    void Tuto();                    // holds the cube and shows the finger hint
    void Next();                    // from the first panel to the second
    void FinTuto();                 // the end of the first part: the run goes on, "Tuto" = 1
    void SkipTuto();                // a player who knows the game: no panels, no holds, no hints

    // Something of the tutorial is still to come or on in this scene: SKIP TUTORIAL has a meaning.
    bool ahead() const;
    // An obstacle holds the cube (its hint shows).
    bool holding() const;
    // The guided dodge steers the cube.
    bool guiding() const { return guide_.on; }

    void start() override;
    void fixedUpdate() override;
    void update() override;
    void references(References& r) override;

  private:
    // What the rays ahead of the cube (its middle and both sides) meet.
    struct Ahead {
        std::optional<RaycastHit> middle;   // the middle ray's hit, if any
        float nearest = 1e6f;               // the nearest hit of all (far: nothing)
        const Collider* obstacle = nullptr; // the nearest obstacle that a ray meets
        float obstacleDistance = 1e6f;
    };
    struct Guide {
        bool on = false;
        ObjectId obstacle = 0; // the obstacle it takes the cube round
        float obstacleX = 0;   // where that obstacle stood (a pool that takes it back moves it)
        float targetZ = 0;     // the clear lane
        float pastX = 0;       // the cube has passed the obstacle once its centre is beyond this
    };
    void steer();
    void chooseSide(float towardsZ);
    void endGuide();
    bool pushesOffTrack(float pushZ) const;
    void keepHeldCubeOnTrack(float step);
    Ahead lookAhead() const;
    void holdInFrontOfObstacles();
    void showPromptsForDevice();
    bool hidMenu_ = false;    // the direction screen took the main menu's place
    bool touchChose_ = false; // the finger on the screen has chosen the side of the dodge already
    ObjectId heldBy_ = 0;     // the obstacle in front of the held cube
    Guide guide_;
    Quat touchArrow1_, touchArrow2_; // the panels' arrows for a finger (for keys: the way the cube goes)
    int arrowsForKeys_ = -1;         // the arrows shown: 1 for keys, 0 for a finger, -1 none yet
};

class Gotoright : public ComponentOf<Gotoright> {
  public:
    GameObject* gotoRight = nullptr;      // template of the hint
    GameObject* HUD_Principale = nullptr; // where the hint's copy is shown
    ObjectId shown = 0;                   // the hint copy on the screen (0: none)
    Deplacemennt* Player = nullptr;       // while it is paused (pause screen, countdown) the hint waits

    // Takes the hint away and lets the game run (at once, or at the end of a pause).
    void dismiss();

    void onTriggerEnter(Collider& other) override;
    void update() override;
    void references(References& r) override;

  private:
    bool pausedUnderHint_ = false; // a pause came while the hint showed: the game comes back frozen
};

} // namespace tessaro
