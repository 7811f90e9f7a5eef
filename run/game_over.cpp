#include "run/game_over.hpp"

#include "foundations/keys.hpp"
#include "foundations/names.hpp"
#include "platform/runtime/runtime.hpp"
#include "run/cam.hpp"
#include "run/deplacemennt.hpp"
#include "run/game_over_choice.hpp"
#include "run/pause_menu.hpp"

namespace tessaro {

namespace {
void setButtonObject(Button* b, bool on) {
    if (b)
        b->gameObject().setActive(on);
}
} // namespace

// ---------------------------------------------------------------- HighScore

void HighScore::references(References& r) {
    r(TESSARO_REF(Highscore));
    r(TESSARO_REF(HUD_Basique));
    r(TESSARO_REF(highScoreReward));
    r(TESSARO_REF(HUD_GameOver));
    r(TESSARO_REF(deplacement));
    r(TESSARO_REF(VideoRecompense));
    r(TESSARO_REF(share));
    r(TESSARO_REF(skip));
    r(TESSARO_REF(Rewind));
    r(TESSARO_REF(choice), Need::Optional); // the restart goes to the menu at once
}

void HighScore::start() {
    setNumber(Highscore, runtime().prefs().getInt(keys::HighScore));
    // The game-over screen shows the best beside the score, a new one as well as one standing.
    setNumber(highScoreReward, runtime().prefs().getInt(keys::HighScore));
    start_ = true;
}

bool HighScore::videoLoaded() const {
    return VideoRecompense && VideoRecompense->isLoaded();
}

void HighScore::onCollisionEnter(const Collision& c) {
    if (!start_ || c.gameObject->tag() != names::tag::Obstacle)
        return;
    // Only a running game ends here: an obstacle touching the standing cube in the menu or the tutorial
    // hold must not show the game-over screen nor reload the scene.
    if (!deplacement || !deplacement->runEndedOrOn())
        return;
    Preferences& prefs = runtime().prefs();
    int s = deplacement->scoreTotal;
    endScore_ = s;
    if (prefs.getInt(keys::HighScore) < s) {
        prefs.setInt(keys::HighScore, s);
        prefs.flush(); // a new best is kept even if the game dies before the restart
        setNumber(Highscore, prefs.getInt(keys::HighScore));
        newHighScore();
        setButtonObject(share, true);
        setButtonObject(skip, true);
    } else {
        setButtonObject(skip, false);
        setActive(HUD_GameOver, true);
        if (videoLoaded() && s >= 11)
            startCountdown();
        else
            restartNow();
        setButtonObject(share, false);
    }
    start_ = false;
}

void HighScore::onTriggerEnter(Collider& other) {
    if (!start_ || other.gameObject().tag() != names::tag::underGround)
        return;
    Preferences& prefs = runtime().prefs();
    int d = static_cast<int>(transform().position().x) / 100;
    endScore_ = d;
    if (prefs.getInt(keys::HighScore) < d) {
        prefs.setInt(keys::HighScore, d);
        prefs.flush(); // a new best is kept even if the game dies before the restart
        setNumber(Highscore, prefs.getInt(keys::HighScore));
        newHighScore();
    } else {
        setActive(HUD_GameOver, true);
        bool loaded = videoLoaded();
        runtime().log().error(loaded ? "True" : "False");
        if (loaded)
            startCountdown();
        else
            restartNow();
    }
    start_ = false;
}

void HighScore::newHighScore() {
    setActive(HUD_Basique, false);
    setActive(HUD_GameOver, true);
    bool loaded = videoLoaded();
    runtime().log().error(loaded ? "True" : "False");
    if (loaded)
        startCountdown();
    else
        restartNow();
    setNumber(highScoreReward, runtime().prefs().getInt(keys::HighScore));
}

void HighScore::startCountdown() {
    countdownStart_ = runtime().time().timePrecise();
    couroutine = startSequence(numeratorRestart());
}

Sequence HighScore::numeratorRestart() {
    co_await WaitGameSeconds{kCountdownSeconds};
    couroutine = 0;
    restartNow();
}

float HighScore::countdownLeft() const {
    if (!couroutine)
        return 0;
    double left = kCountdownSeconds - (runtime().time().timePrecise() - countdownStart_);
    return left > 0 ? static_cast<float>(left) : 0;
}

// The revive offer is over here (its countdown has run out, or there was none): the player chooses what
// comes next, where the screen offers it.
void HighScore::restartNow() {
    if (choice)
        choice->offerOver();
    else if (Rewind)
        Rewind->restart();
}

void HighScore::StopRestarting() {
    stopSequence(couroutine);
    couroutine = 0;
}

void HighScore::endedByPlayer() {
    if (!start_)
        return;
    start_ = false;
    Preferences& prefs = runtime().prefs();
    int s = deplacement ? deplacement->scoreTotal : 0;
    endScore_ = s;
    if (prefs.getInt(keys::HighScore) < s) {
        prefs.setInt(keys::HighScore, s);
        prefs.flush();
        setNumber(Highscore, s);
        setNumber(highScoreReward, s);
    }
}

// ---------------------------------------------------------------- videoRecompense

void videoRecompense::references(References& r) {
    r(TESSARO_REF(Player));
    r(TESSARO_REF(ScriptPlayer));
    r(TESSARO_REF(highScore));
    r(TESSARO_REF(Cam));
    r(TESSARO_REF(_buttonRelancer));
    r(TESSARO_REF(pauseMenu));
}

void videoRecompense::InitializeRewardVideo() {
    RewardedVideoService* service = runtime().video();
    if (!service)
        return;
    rewardedAd = service->create(runtime().settings().rewardedAdUnit);
    Log& log = runtime().log();
    RewardedVideo::Handlers h;
    h.loaded = [] {};
    h.failedToLoad = [&log](std::string_view message) {
        log.info(LogLine() << "HandleRewardedAdFailedToLoad event received with message: " << message);
    };
    // The video has its own sound: the game is silent while it plays and takes the saved switch back after.
    h.opening = [this, &log] {
        log.info("HandleRewardedAdOpening event received");
        if (pauseMenu)
            pauseMenu->MuteOnTemporally();
    };
    h.failedToShow = [this, &log](std::string_view message) {
        watching_ = false;
        log.info(LogLine() << "HandleRewardedAdFailedToShow event received with message: " << message);
        if (pauseMenu)
            pauseMenu->AdsEnd();
    };
    h.userEarnedReward = [this] {
        watching_ = false;
        HandleUserEarnedReward();
    };
    h.closed = [this, &log] {
        watching_ = false;
        log.info("HandleRewardedAdClosed event received");
        if (pauseMenu)
            pauseMenu->AdsEnd();
    };
    rewardedAd->subscribe(std::move(h));
    rewardedAd->load();
}

void videoRecompense::onDestroy() {
    // Events that come after the scene is gone must reach nobody.
    if (rewardedAd)
        rewardedAd->unsubscribe();
    rewardedAd.reset();
}

void videoRecompense::showRewardVideo() {
    if (!rewardedAd)
        return;
    watching_ = rewardedAd->isLoaded();
    rewardedAd->show();
}

void videoRecompense::isDead() {
    runtime().log().error(isLoaded() ? "True" : "False");
    setActive(_buttonRelancer, true);
}

void videoRecompense::HandleUserEarnedReward() {
    if (Player) {
        Transform& t = Player->transform();
        t.translate({-500, 0, 0});
        t.setPosition({t.position().x, 1, 0});
    }
    // The countdown started at the game over, or a restart already under way (the end took the
    // "restart now" path while the offer was shown), would otherwise reload the scene under the revived run.
    if (highScore) {
        highScore->StopRestarting();
        if (highScore->Rewind)
            highScore->Rewind->cancel();
    }
    if (ScriptPlayer)
        ScriptPlayer->Restarting();
    if (highScore)
        highScore->start_ = true;
    if (Cam)
        Cam->Plouf_ = false;
}

// ---------------------------------------------------------------- rewind

void rewind::restart() {
    begin(false);
}

void rewind::playAgain() {
    begin(true);
}

void rewind::begin(bool again) {
    if (restarting_)
        return; // one reload per end is enough: the first choice holds
    restarting_ = true;
    again_ = again;
    sequence_ = startSequence(restartAfterExit());
    fade_ = startSequence(exitFade());
}

void rewind::cancel() {
    if (!restarting_)
        return;
    stopSequence(sequence_);
    stopSequence(fade_);
    sequence_ = fade_ = 0;
    restarting_ = false;
    if (animator)
        animator->setBool(names::param::exit, false);
}

// The exit fade runs into the reload: a reload that waits for the game's figures (below) keeps the
// game-over screen until the last kExitSeconds, rather than a blank screen for a second.
Sequence rewind::exitFade() {
    float hold = deplacement ? deplacement->secondsToGameOvers() - kExitSeconds : 0;
    if (hold > 0)
        co_await WaitGameSeconds{hold};
    if (animator)
        animator->setBool(names::param::exit, true);
}

Sequence rewind::restartAfterExit() {
    co_await WaitGameSeconds{kExitSeconds};
    // The game's figures are banked when GameOvers is set (1.5 s after the end), by the missions' frame
    // step: reload only once a frame step has seen it.
    while (deplacement && deplacement->gameOverRan() && !deplacement->GameOvers)
        co_await WaitFrame{};
    if (deplacement && deplacement->gameOverRan())
        co_await WaitFrame{};
    // The next run starts as soon as the reloaded menu takes a press: nothing of it is saved, so a game
    // closed meanwhile opens on the menu.
    if (again_)
        runtime().handOver(names::handover::PlayAgain);
    if (deplacement)
        deplacement->Départ();
}

// ---------------------------------------------------------------- Ui_Game

void Ui_Game::Back() {
    if (auto* c = gameObject().getComponent<Canvas>())
        c->setEnabled(false);
}

void Ui_Game::Active() {
    if (auto* c = gameObject().getComponent<Canvas>())
        c->setEnabled(true);
}

} // namespace tessaro
