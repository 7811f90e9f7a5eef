#pragma once
// The end of a run: the high score and game-over screen (`HighScore`), the revive video
// (`videoRecompense`), the restart with its exit animation (`rewind`) and a canvas switch (`Ui_Game`).
#include <memory>

#include "platform/physics.hpp"
#include "platform/rewarded_video.hpp"
#include "platform/runtime/animation.hpp"
#include "platform/ui/widgets.hpp"

namespace tessaro {

class Deplacemennt;
class Cam;
class videoRecompense;
class PauseMenu;
class rewind;
class GameOverChoice;

class HighScore : public ComponentOf<HighScore> {
  public:
    Text* Highscore = nullptr;                  // the saved best score
    bool start_ = true;                         // `start`: this run's end has not been handled yet
    GameObject* HUD_Basique = nullptr;          // in-game screen, hidden by the new-high-score screen
    Text* highScoreReward = nullptr;            // the best score on the game-over screen
    GameObject* HUD_GameOver = nullptr;         // game-over screen
    Deplacemennt* deplacement = nullptr;        // the cube controller
    videoRecompense* VideoRecompense = nullptr; // the revive video
    Button* share = nullptr;                    // shown on a new high score only
    Button* skip = nullptr;                     // shown on a new high score only
    rewind* Rewind = nullptr;                   // the restart
    SequenceId couroutine = 0;                  // the restart countdown, 0: none
    // Where the restart goes once the revive offer is over: the player's choice of the next run or the
    // menu (none: the restart itself, at once).
    GameOverChoice* choice = nullptr;

    void newHighScore();                // the new-high-score screen
    void StopRestarting();              // cancels the restart countdown
    void GameOver() { start_ = false; } // this run's end counts as handled
    // The score the last end reaction weighed against the best (the run's, or its distance after a fall).
    int endScore() const { return endScore_; }

    static constexpr float kCountdownSeconds = 7.f; // the revive offer's countdown
    // Game seconds left on the restart countdown (0: none running).
    float countdownLeft() const;
    // The run left from the pause ends as a game over would count it: a better score is the new best
    // (no screen, no countdown: the player is leaving).
    void endedByPlayer();

    void start() override;
    void onCollisionEnter(const Collision& c) override;
    void onTriggerEnter(Collider& other) override;
    void references(References& r) override;

  private:
    bool videoLoaded() const;
    void startCountdown();
    void restartNow();
    Sequence numeratorRestart(); // the restart countdown: 7 s, then the restart
    double countdownStart_ = 0;  // game time the countdown started
    int endScore_ = 0;
};

class videoRecompense : public ComponentOf<videoRecompense> {
  public:
    NotCopied<std::unique_ptr<RewardedVideo>> rewardedAd; // the video loaded at scene start
    GameObject* Player = nullptr;                         // the cube, put back at the revive
    Deplacemennt* ScriptPlayer = nullptr;                 // the cube controller
    HighScore* highScore = nullptr;                       // its end reactions, armed again by a revive
    tessaro::Cam* Cam = nullptr;                          // the camera, following again after a revive
    GameObject* _buttonRelancer = nullptr;                // the revive offer, shown at game over
    PauseMenu* pauseMenu = nullptr; // the sound switch: silent while the video plays, back after it

    void InitializeRewardVideo();                                          // creates and loads the video
    void isDead();                                                         // offers the revive
    bool isLoaded() const { return rewardedAd && rewardedAd->isLoaded(); } // a video is ready
    void showRewardVideo();                                                // shows the video
    // A video shown has not said yet how it ended (a reward, a close, a failure).
    bool watching() const { return watching_; }

    void start() override { InitializeRewardVideo(); }
    void onDestroy() override;
    void references(References& r) override;

    void HandleUserEarnedReward(); // the revive: back 500 units, on the centre line, and the run goes on

  private:
    bool watching_ = false;
};

class rewind : public ComponentOf<rewind> {
  public:
    Deplacemennt* deplacement = nullptr;        // the cube controller, which reloads the scene
    Animator* animator = nullptr;               // the exit fade's state machine ("exit")
    static constexpr float kExitSeconds = 0.6f; // the exit fade's wait before the reload
    void restart();                             // the exit fade, then the reload (into the menu)
    // The same, and the scene reloaded starts the next run at once.
    void playAgain();
    // A revive takes back a restart that is already under way (the exit fade and the reload).
    void cancel();
    bool restarting() const { return restarting_; }
    bool playingAgain() const { return restarting_ && again_; }
    void references(References& r) override {
        r(TESSARO_REF(deplacement));
        r(TESSARO_REF(animator));
    }

  private:
    void begin(bool again);
    Sequence restartAfterExit();
    Sequence exitFade();
    bool restarting_ = false;
    bool again_ = false;
    SequenceId sequence_ = 0, fade_ = 0;
};

class Ui_Game : public ComponentOf<Ui_Game> {
  public:
    void Back();   // stops drawing the canvas of this object
    void Active(); // draws it again
};

} // namespace tessaro
