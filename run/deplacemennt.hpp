#pragma once
// The player's cube controller: the run flag, forward speed and its ramp, steering by keys and swipes,
// slow motion, the score, hold-to-play, the double tap, and the cube's contacts, pickups and game over.
#include <string>
#include <vector>

#include "platform/audio.hpp"
#include "platform/input.hpp"
#include "platform/physics.hpp"
#include "platform/render.hpp"
#include "platform/runtime/animation.hpp"
#include "platform/runtime/scene.hpp"
#include "platform/ui/widgets.hpp"
#include "run/run_links.hpp"

namespace tessaro {

class Cam;
class ConnexionServer;
class videoRecompense;
class Changement_decore;
class gestionFlou;
class Enrengistrement;
class sortieDePause;
class HighScore;

class Deplacemennt : public ComponentOf<Deplacemennt> {
  public:
    // --- state, in declaration order ---
    bool isPaused = false;         // paused by the player; under hold-to-play keeps time frozen
    bool heldByHint = false;       // a hint froze the game until a swipe: so does hold-to-play
    bool guided = false;           // the tutorial steers the cube round an obstacle: keys and swipes wait
    float Escquive = 2000;         // keyboard steering force; 2000 / time scale in slow motion
    Vec2 lastTouchedPosition;      // first touch's position at the previous steering sample
    bool Strt = false;             // the run is on
    bool ici = false;              // the colour switch point has been passed
    float position2 = 1e15f;       // x of the colour switch point
    int coinsParty = 0;            // gems picked up in this game
    int score = 0;                 // copy of scoreTotal, taken each running step and at game over
    bool GameOvers = false;        // set 1.5 s after the game over
    float vitesse = 5;             // forward speed along +x
    bool isSlowing = false;        // slow motion is slowing time down
    bool isRotating = false;       // the cube spins (for 3 s after a "rotate" volume)
    float sensivity = 2.5f;        // swipe steering sensitivity
    int TapCount = 0;              // double tap: releases counted in the current sequence
    float MaxDubbleTapTime = 0.5f; // double tap: window in seconds of game time
    float NewTime = 0;             // double tap: game time at which the sequence expires
    TouchPhase touchPhase = TouchPhase::Began; // double tap: last phase recorded (began or ended)
    bool holdtoplay = false;                   // hold-to-play: time runs only while a finger is down
    int ScoreGame = 0;                         // distance score: x / 100
    int ScoreRalentissement = 0;               // offset added to the distance score
    int scoreTotal = 0;                        // the score shown and recorded
    Rigidbody* _rbCam = nullptr;               // the camera's drift body, made at game over

    // --- scene references ---
    Rigidbody* rb = nullptr;                     // the cube's body
    Text* Score = nullptr;                       // live score
    Text* Score2 = nullptr;                      // game-over screen's score caption
    Text* Restart = nullptr;                     // restart hint
    Text* Score3 = nullptr;                      // last game's score on the menu
    Text* highscore = nullptr;                   // best score on the menu
    Text* highscore2 = nullptr;                  // game-over screen's best-score caption
    Text* coins = nullptr;                       // gem wallet
    Text* ScoreFini = nullptr;                   // final score
    Text* missionRecompense = nullptr;           // mission reward banner: the reward
    Text* NomDeMIssion = nullptr;                // mission reward banner: the mission's name
    Text* Fps = nullptr;                         // frame-rate readout
    GameObject* HUD_reward = nullptr;            // the revive offer
    GameObject* HUD_GameOver = nullptr;          // game-over screen
    GameObject* HUD_Basique = nullptr;           // in-game screen
    GameObject* Boutaons_Principaux = nullptr;   // main-menu buttons, hidden once a run starts
    std::vector<GameObject*> GameObjectHUDtoHid; // further menu objects hidden once a run starts
    GameObject* ButtonPause = nullptr;           // pause button, shown when a run starts
    GameObject* Hud_Pause = nullptr;             // pause screen
    GameObject* ScreenPause = nullptr;           // hold-to-play pause screen
    GameObject* RécompensedeMission = nullptr;   // mission reward banner
    GameObject* FeuArtifice = nullptr;           // fireworks shown inside a "feu" volume
    GameObject* animCoins = nullptr;             // template of the "+ n" gem popup
    GameObject* Enrengistrement = nullptr;       // the object carrying the game records
    Button* Restart1 = nullptr;                  // restart button
    Button* Reward = nullptr;                    // revive button, hidden after short games
    Button* resumeButton = nullptr;              // the pause screen's resume control
    Button* homeButton = nullptr;    // the pause screen's HOME: the run ends as a game over, then the menu
    Button* restartButton = nullptr; // the pause screen's RESTART: the same, then the next run at once
    Canvas* Canvas_Principale = nullptr;           // main canvas, not drawn after a game over or in a pause
    Animator* HUD_Principale = nullptr;            // main menu's state machine ("Active")
    Animator* Camera_Animator = nullptr;           // camera's state machine, for the skin viewer ("SkinShow")
    MeshRenderer* Ground = nullptr;                // the ground, recoloured at the colour switch
    Material* Black = nullptr;                     // the ground's material after the colour switch
    tessaro::Camera* Camera = nullptr;             // scene camera, its background whitened at the switch
    AudioSource* source = nullptr;                 // plays the splash of a fall
    AudioSource* gemSound = nullptr;               // plays the chime of a gem picked up
    AudioSource* gameOverSound = nullptr;          // plays at the game over
    tessaro::Cam* Cam = nullptr;                   // follow camera
    ConnexionServer* connexionServer = nullptr;    // leaderboard client, uploads at game over
    videoRecompense* restart = nullptr;            // revive video, offered at game over
    MissionPanelLink* gestionMission = nullptr;    // mission manager, fills the pause screen's panel
    Changement_decore* ChangementDecore = nullptr; // decor themes, refreshed in the menu
    SkinShopLink* SkinScript = nullptr;            // skin shop, refreshed in the menu
    tessaro::gestionFlou* gestionFlou = nullptr;   // menu blur, faded out when a run starts
    tessaro::sortieDePause* sortieDePause = nullptr; // the resume countdown, stopped by any pause
    HighScore* highScore = nullptr; // the best and the restart, for a run left from the pause

    // --- operations ---
    void preStart();             // one round of the start sequence
    void strt() { Strt = true; } // starts the run at once
    void Restarting();           // the run goes on after a revive
    void Départ();               // flushes the saved progress and reloads the scene
    void Pause();                // time scale 0, paused
    void Resume();               // time scale 1 (0 while a hint holds the game), not paused
    void GetTransformChange(float position) { position2 = position; } // moves the colour switch point
    void refreshHUD();         // refreshes the decor and skin shops' nudges
    void UpdateEmeraude();     // wallet label from the saved gems
    void MySkin();             // camera to the owned-skin viewer
    void MySkinOff();          // camera back from the owned-skin viewer
    void MySkinToSkinCamera(); // camera back from the viewer to the shop
    // The run left from the pause: it counts as over as a game over counts it (its record, last score,
    // best, upload and mission figures), then the scene reloads into the menu, or into the next run.
    void leaveRun(bool playAgain);
    void addCoin(int _coins); // adds gems to the wallet, with the popup
    void setRecompenseMission(int récompense, const std::string& nomDeMission); // shows the reward banner

    // --- runtime calls ---
    void awake() override;
    void start() override;
    void fixedUpdate() override;
    void update() override;
    void onGui() override;
    void onCollisionEnter(const Collision& c) override;
    void onTriggerEnter(Collider& other) override;
    void onTriggerStay(Collider& other) override;
    void onTriggerExit(Collider& other) override;
    void onApplicationPause(bool paused) override;
    void references(References& r) override;

    // The game-over sequence has run in this scene.
    bool gameOverRan() const { return gameOverStep_ >= 0; }
    // The fixed step in which the last game-over sequence ran (-1: none yet).
    int64_t gameOverStep() const { return gameOverStep_; }
    static constexpr float kGameOversDelay = 1.5f; // game seconds from the end to GameOvers
    // Game seconds left before GameOvers is set after this run's end (0: set, or no end yet).
    float secondsToGameOvers() const;
    // The run is on, or it ended within the current physics step (so the other reactions to the same
    // contact still see it as a running game, whatever order they are called in).
    bool runEndedOrOn() const;

  private:
    void showPause();   // the pause screen over a frozen game (pause control, application going away)
    void Aceleration(); // the speed ramp, once per fixed step
    void slowMotion();
    void setTimeScaleFollowingUp(float scale);
    void swipeSteering();
    void doubleTap();
    // The game-over sequence; a run the player leaves has no game-over sound and no revive offer.
    void GameOver(bool leftByPlayer = false);
    Sequence enumerator();            // the start sequence's wait, then the menu goes and the cycle repeats
    Sequence _enumerator();           // sets GameOvers 1.5 s after the game over
    Sequence rotateEnd();             // ends the spin after 3 s
    std::vector<GameObject*> popups_; // the "+ n" gem popups made so far, each reused once it has risen
    int64_t gameOverStep_ = -1;
    bool inRun_ = false;        // a run has begun and not ended (a tutorial hold clears Strt within it)
    bool leavingRun_ = false;   // left from the pause: the reload is on its way
    double gameOverTime_ = 0;   // game time of the last end
    float realFrameSmooth_ = 0; // smoothed real frame length, for the frame-rate readout
};

} // namespace tessaro
