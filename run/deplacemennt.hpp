#pragma once
// The player's cube controller: the run flag, forward speed and its ramp, steering by keys and swipes,
// slow motion, the score, hold-to-play, the double tap, and the cube's contacts, pickups and game over.
#include <string>
#include <vector>

#include "platform/animation.hpp"
#include "platform/audio.hpp"
#include "platform/input.hpp"
#include "platform/physics.hpp"
#include "platform/render.hpp"
#include "platform/scene.hpp"
#include "platform/widgets.hpp"

namespace tessaro {

class Cam;
class ConnexionServer;
class videoRecompense;
class GestionMission;
class Changement_decore;
class Skin;
class gestionFlou;
class Enrengistrement;

class Deplacemennt : public ComponentOf<Deplacemennt> {
  public:
    // --- state, in declaration order ---
    bool isPaused = false;
    float Escquive = 2000;
    Vec2 lastTouchedPosition;
    bool Strt = false;
    bool ici = false;
    float position2 = 1e15f;
    int coinsParty = 0;
    int score = 0;
    bool GameOvers = false;
    float vitesse = 5;
    bool isSlowing = false;
    bool isRotating = false;
    float sensivity = 2.5f;
    int TapCount = 0;
    float MaxDubbleTapTime = 0.5f;
    float NewTime = 0;
    TouchPhase touchPhase = TouchPhase::Began;
    bool holdtoplay = false;
    int ScoreGame = 0;
    int ScoreRalentissement = 0;
    int scoreTotal = 0;
    Rigidbody* _rbCam = nullptr;

    // --- scene references ---
    Rigidbody* rb = nullptr;
    Text* Score = nullptr;
    Text* Score2 = nullptr;
    Text* Restart = nullptr;
    Text* Score3 = nullptr;
    Text* highscore = nullptr;
    Text* highscore2 = nullptr;
    Text* coins = nullptr;
    Text* ScoreFini = nullptr;
    Text* missionRecompense = nullptr;
    Text* NomDeMIssion = nullptr;
    Text* Fps = nullptr;
    GameObject* HUD_reward = nullptr;
    GameObject* HUD_GameOver = nullptr;
    GameObject* HUD_Basique = nullptr;
    GameObject* Boutaons_Principaux = nullptr;
    std::vector<GameObject*> GameObjectHUDtoHid;
    GameObject* ButtonPause = nullptr;
    GameObject* Hud_Pause = nullptr;
    GameObject* ScreenPause = nullptr;
    GameObject* RécompensedeMission = nullptr;
    GameObject* FeuArtifice = nullptr;
    GameObject* animCoins = nullptr;
    GameObject* Enrengistrement_ = nullptr; // the object carrying the game records (`Enrengistrement`)
    Button* Restart1 = nullptr;
    Button* Reward = nullptr;
    Button* resumeButton = nullptr; // the pause screen's resume control
    Canvas* Canvas_Principale = nullptr;
    Animator* HUD_Principale = nullptr;
    Animator* Camera_Animator = nullptr;
    MeshRenderer* Ground = nullptr;
    Material* Black = nullptr;
    Camera* Camera_ = nullptr; // the scene camera (`Camera`)
    AudioSource* source = nullptr;
    Cam* Cam_ = nullptr;
    ConnexionServer* connexionServer = nullptr;
    videoRecompense* restart = nullptr;
    GestionMission* gestionMission = nullptr;
    Changement_decore* ChangementDecore = nullptr;
    Skin* SkinScript = nullptr;
    gestionFlou* gestionFlou_ = nullptr;

    // --- operations ---
    void preStart();
    void strt() { Strt = true; }
    void Restarting();
    void Départ();
    void Pause();
    void Resume();
    void GetTransformChange(float position) { position2 = position; }
    void refreshHUD();
    void UpdateEmeraude();
    void MySkin();
    void MySkinOff();
    void MySkinToSkinCamera();
    void addCoin(int _coins);
    void setRecompenseMission(int récompense, const std::string& nomDeMission);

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
    // The run is on, or it ended within the current physics step (so the other reactions to the same
    // contact still see it as a running game, whatever order they are called in).
    bool runEndedOrOn() const;

  private:
    void Aceleration();
    void slowMotion();
    void setTimeScaleFollowingUp(float scale);
    void swipeSteering();
    void doubleTap();
    void GameOver();
    Sequence enumerator();
    Sequence _enumerator();
    Sequence rotateEnd();
    int64_t gameOverStep_ = -1;
};

} // namespace tessaro
