#pragma once
// The end of a run: the high score and game-over screen (`HighScore`), the revive video
// (`videoRecompense`), the restart with its exit animation (`rewind`) and a canvas switch (`Ui_Game`).
#include <memory>

#include "platform/animation.hpp"
#include "platform/physics.hpp"
#include "platform/rewarded_video.hpp"
#include "platform/widgets.hpp"

namespace tessaro {

class Deplacemennt;
class Cam;
class videoRecompense;
class rewind;

class HighScore : public ComponentOf<HighScore> {
  public:
    Text* Highscore = nullptr;
    bool start_ = true; // `start`: this run's end has not been handled yet
    GameObject* HUD_Basique = nullptr;
    Text* highScoreReward = nullptr;
    GameObject* HUD_GameOver = nullptr;
    Deplacemennt* deplacement = nullptr;
    videoRecompense* VideoRecompense = nullptr;
    Button* share = nullptr;
    Button* skip = nullptr;
    rewind* Rewind = nullptr;
    SequenceId couroutine = 0;

    void newHighScore();
    void StopRestarting();
    void GameOver() { start_ = false; }

    void start() override;
    void onCollisionEnter(const Collision& c) override;
    void onTriggerEnter(Collider& other) override;
    void references(References& r) override;

  private:
    bool videoLoaded() const;
    void startCountdown();
    void restartNow();
    Sequence numeratorRestart();
};

class videoRecompense : public ComponentOf<videoRecompense> {
  public:
    NotCopied<std::unique_ptr<RewardedVideo>> rewardedAd;
    GameObject* Player = nullptr;
    Deplacemennt* ScriptPlayer = nullptr;
    HighScore* highScore = nullptr;
    Cam* Cam_ = nullptr;
    GameObject* _buttonRelancer = nullptr;

    void InitializeRewardVideo();
    void isDead();
    bool isLoaded() const { return rewardedAd && rewardedAd->isLoaded(); }
    void showRewardVideo() {
        if (rewardedAd)
            rewardedAd->show();
    }

    void start() override { InitializeRewardVideo(); }
    void onDestroy() override;
    void references(References& r) override;

    // The reward: back 500 units, on the centre line, and the run goes on.
    void HandleUserEarnedReward();
};

class rewind : public ComponentOf<rewind> {
  public:
    Deplacemennt* deplacement = nullptr;
    Animator* animator = nullptr;
    void restart();
    // A revive takes back a restart that is already under way (the exit fade and the reload).
    void cancel();
    void references(References& r) override {
        r(TESSARO_REF(deplacement));
        r(TESSARO_REF(animator));
    }

  private:
    Sequence restartAfterExit();
    bool restarting_ = false;
    SequenceId sequence_ = 0;
};

class Ui_Game : public ComponentOf<Ui_Game> {
  public:
    void Back();
    void Active();
};

} // namespace tessaro
