/*
 * Drives the cube through a run, from the start sequence to the end screens. preStart launches a
 * timed sequence that hides the menus and hands over to the camera. While Strt is set, each fixed
 * step imposes the forward speed and applies slow motion and steering, and each frame turns the
 * cube's x into the score. Contacts end the run through GameOver; the pause screen's exits go
 * through leaveRun, which calls GameOver itself. Strt, isPaused and heldByHint are the shared
 * flags that decide whether the cube is driven and the game time runs.
 */
#include "run/deplacemennt.hpp"

#include <algorithm>
#include <cmath>

#include "foundations/keys.hpp"
#include "foundations/names.hpp"
#include "foundations/saturating.hpp"
#include "foundations/saved_progress.hpp"
#include "foundations/time_scale.hpp"
#include "leaderboard/connexion_server.hpp"
#include "platform/runtime/runtime.hpp"
#include "run/cam.hpp"
#include "run/enrengistrement.hpp"
#include "run/game_over.hpp"
#include "run/gestion_flou.hpp"
#include "run/sortie_de_pause.hpp"
#include "track/changement_decore.hpp"

namespace tessaro {

namespace {
// Accepts null, so references that may be unset need no test at each call.
void enable(Component* c, bool on) {
    if (c)
        c->setEnabled(on);
}
} // namespace

void Deplacemennt::references(References& r) {
    r(TESSARO_REF(_rbCam), Need::Optional); // made by the game over
    r(TESSARO_REF(rb));
    r(TESSARO_REF(Score));
    r(TESSARO_REF(Score2));
    r(TESSARO_REF(Restart));
    r(TESSARO_REF(Score3));
    r(TESSARO_REF(highscore));
    r(TESSARO_REF(highscore2));
    r(TESSARO_REF(coins));
    r(TESSARO_REF(ScoreFini));
    r(TESSARO_REF(missionRecompense));
    r(TESSARO_REF(NomDeMIssion));
    r(TESSARO_REF(Fps));
    r(TESSARO_REF(HUD_reward));
    r(TESSARO_REF(HUD_GameOver));
    r(TESSARO_REF(HUD_Basique));
    r(TESSARO_REF(Boutaons_Principaux));
    r(TESSARO_REF(GameObjectHUDtoHid));
    r(TESSARO_REF(ButtonPause));
    r(TESSARO_REF(Hud_Pause));
    r(TESSARO_REF(ScreenPause));
    r(TESSARO_REF(RécompensedeMission));
    r(TESSARO_REF(FeuArtifice));
    r(TESSARO_REF(animCoins));
    r(TESSARO_REF(Enrengistrement));
    r(TESSARO_REF(Restart1));
    r(TESSARO_REF(Reward));
    r(TESSARO_REF(resumeButton));
    r(TESSARO_REF(homeButton), Need::Optional);    // no way home from the pause
    r(TESSARO_REF(restartButton), Need::Optional); // no restart from the pause
    r(TESSARO_REF(Canvas_Principale));
    r(TESSARO_REF(HUD_Principale));
    r(TESSARO_REF(Camera_Animator));
    r(TESSARO_REF(Ground));
    r(TESSARO_REF(Black));
    r(TESSARO_REF(Camera));
    r(TESSARO_REF(source));
    r(TESSARO_REF(gemSound), Need::Optional);      // silent pickups
    r(TESSARO_REF(gameOverSound), Need::Optional); // a silent end
    r(TESSARO_REF(Cam));
    r(TESSARO_REF(connexionServer));
    r(TESSARO_REF(restart));
    r(TESSARO_REF(gestionMission));
    r(TESSARO_REF(ChangementDecore));
    r(TESSARO_REF(SkinScript));
    r(TESSARO_REF(gestionFlou));
    r(TESSARO_REF(sortieDePause));
    r(TESSARO_REF(highScore));
}

// The pause controls: the pause button freezes the game under the pause screen; the screen's resume
// button hides it and runs the countdown, at whose end the game goes on.
void Deplacemennt::awake() {
    if (Button* pause = ButtonPause ? ButtonPause->getComponent<Button>() : nullptr)
        pause->onClick.add([this] { showPause(); });
    if (resumeButton)
        resumeButton->onClick.add([this] {
            setActive(Hud_Pause, false);
            if (sortieDePause) {
                sortieDePause->decompte();
            } else {
                // Without a countdown object, the canvas that showPause hid comes back here and
                // time is released at once.
                enable(Canvas_Principale, true);
                Resume();
            }
        });
    if (homeButton)
        homeButton->onClick.add([this] { leaveRun(false); });
    if (restartButton)
        restartButton->onClick.add([this] { leaveRun(true); });
}

// ---------------------------------------------------------------- scene start

void Deplacemennt::start() {
    Runtime& rt = runtime();
    Preferences& prefs = rt.prefs();
    rt.display().cursorVisible = false;
    holdtoplay = prefs.getInt(keys::offfingers) != 0;
    // The value reads the other way round from the key's name: nonzero gives full volume, zero or
    // a missing key gives silence.
    rt.audio().setListenerVolume(prefs.getInt(keys::Mute) != 0 ? 1.f : 0.f);
    rt.display().keepScreenAwake = true;
    rt.time().setTargetFrameRate(100);
    setGameTimeScale(rt.time(), 1); // and the fixed step 0.01 s
    enable(Restart, false);
    enable(Restart1, false);
    // Far beyond the cube's reach, so the threshold test in update stays false unless position2 is
    // set lower elsewhere.
    position2 = 1e15f;
    setNumber(coins, prefs.getInt(keys::Coin));
    vitesse = 5;
    Aceleration();
    setNumber(Score3, prefs.getInt(keys::LastScore));
    UpdateEmeraude();
}

void Deplacemennt::UpdateEmeraude() {
    setNumber(coins, runtime().prefs().getInt(keys::Coin));
}

// ---------------------------------------------------------------- start sequence

void Deplacemennt::preStart() {
    Preferences& prefs = runtime().prefs();
    if (gestionFlou)
        gestionFlou->isHiding = true;
    // Read again because the copy made in start would miss a change of the setting since the scene
    // opened.
    holdtoplay = prefs.getInt(keys::offfingers) != 0;
    enable(Score, true);
    sensivity = prefs.getFloat(keys::sensivity);
    setActive(ButtonPause, true);
    if (HUD_Principale)
        HUD_Principale->setBool(names::param::Active, false);
    startSequence(enumerator());
}

Sequence Deplacemennt::enumerator() {
    co_await WaitGameSeconds{1.5f};
    setActive(Boutaons_Principaux, false);
    for (GameObject* o : GameObjectHUDtoHid)
        setActive(o, false);
    // Switched off only after the wait, which leaves the animator 1.5 s to act on the Active
    // change made by preStart.
    enable(HUD_Principale, false);
    if (Cam)
        Cam->Started(); // calls preStart again: the cycle repeats every 1.5 s
}

// ---------------------------------------------------------------- fixed step

void Deplacemennt::fixedUpdate() {
    // Wears down the push GameOver gave the camera: dividing by 1.0025 leaves about 78 % of the
    // forward speed after 100 steps. It stands before the rb test because it does not need the
    // cube's body.
    if (Cam && Cam->Plouf_ && _rbCam) {
        Vec3 v = _rbCam->velocity();
        _rbCam->setVelocity({v.x / 1.0025f, v.y, v.z});
    }
    if (!rb)
        return;
    // Outlasts Strt: leaveRun asks this flag whether a run still has to be closed, and GameOver
    // clears it.
    if (Strt)
        inRun_ = true;
    if (Strt) {
        Vec3 v = rb->velocity();
        // The forward speed is imposed anew at every step, so a bump or friction cannot slow the
        // cube for long. Height and sideways speeds are passed through and stay with the physics.
        rb->setVelocity({vitesse, v.y, v.z});
    }
    // Comes after the velocity is set, so a gain in vitesse reaches the cube at the next step.
    Aceleration();
    if (Strt) {
        slowMotion();
        const Input& input = runtime().input();
        float step = runtime().time().fixedDeltaTime();
        // Left pushes towards positive z and right towards negative z; with both keys held the
        // forces cancel out. Neither counts while guided is set.
        if (input.getKey(names::input::SteerLeft) && !guided)
            rb->addForce({0, 0, Escquive * step}, ForceMode::Force);
        if (input.getKey(names::input::SteerRight) && !guided)
            rb->addForce({0, 0, -Escquive * step}, ForceMode::Force);
        setNumber(Score, scoreTotal);
        score = scoreTotal;
        swipeSteering();
    }
    // Sideways damping, applied outside a run too: with no force acting, about 37 % of the speed
    // is left after 100 steps. Without it the cube would keep sliding after the player stops
    // steering.
    Vec3 v = rb->velocity();
    rb->setVelocity({v.x, v.y, v.z / 1.01f});
}

void Deplacemennt::Aceleration() {
    if (!(runtime().time().timeScale() > 0) || !Strt || !rb)
        return;
    // The test reads the body's measured speed, while the gain goes to the target, vitesse. From
    // 5, gains of 0.025 take some 2800 steps to reach 75; from there the growth is about twenty
    // times slower.
    if (rb->velocity().x <= 75.f)
        vitesse += 0.025f;
    else
        vitesse += 0.0012f;
}

// Sets the time scale and adapts the key steering to it: at 0.5, Escquive is 4000 instead of 2000.
// The scale must be above 0, as the division would otherwise give an infinite force; pauses
// therefore call setGameTimeScale directly.
void Deplacemennt::setTimeScaleFollowingUp(float scale) {
    setGameTimeScale(runtime().time(), scale);
    Escquive = 2000.f / scale;
}

void Deplacemennt::slowMotion() {
    Preferences& prefs = runtime().prefs();
    // A level below 1 would make the floor and the steps infinite: repair it like a missing level.
    if (!prefs.hasKey(keys::SlowMotionDuration) || !prefs.hasKey(keys::SlowMotionStreght) ||
        prefs.getInt(keys::SlowMotionDuration) < 1 || prefs.getInt(keys::SlowMotionStreght) < 1) {
        prefs.setInt(keys::SlowMotionDuration, 1);
        prefs.setInt(keys::SlowMotionStreght, 1);
    }
    float duration = static_cast<float>(prefs.getInt(keys::SlowMotionDuration));
    float strength = static_cast<float>(prefs.getInt(keys::SlowMotionStreght));
    // A higher strength lets time slow further: 0.4 at level 1, 0.2 at level 2.
    float threshold = 0.4f / strength;
    float scale = runtime().time().timeScale();
    if (isSlowing && scale > threshold) {
        // With duration 1 the scale loses 0.005 a step, so the way from 1 down to 0.4 takes about
        // 120 steps. A higher duration stretches both this descent and the climb back.
        setTimeScaleFollowingUp(scale + (-1.f / duration) * 0.005f);
    } else if (scale < threshold) {
        isSlowing = false;
    }
    // Read afresh because the lines above may have changed it. The step that ends the slowing also
    // begins the climb back, at a tenth of the descent's rate: about 1200 steps from 0.4 to 1 at
    // duration 1.
    scale = runtime().time().timeScale();
    if (scale < 1.f && !isSlowing)
        setTimeScaleFollowingUp(scale + (1.f / duration) * 0.0005f);
}

void Deplacemennt::swipeSteering() {
    // The finger is followed while the tutorial guides the cube, so its next move is measured from where
    // it is, not from where the guide took over.
    std::optional<Vec2> drag = firstTouchDrag(runtime().input(), lastTouchedPosition);
    if (!drag || guided)
        return;
    float dx = drag->x;
    Preferences& prefs = runtime().prefs();
    // 1 pushes against the drag's sign along z and 2 pushes with it: a drag of 10 at sensivity 1
    // gives -20 or 20. Any other value, a missing key included, is stored as 1 and this drag moves
    // nothing.
    int reverse = prefs.getInt(keys::reverse);
    if (reverse == 1)
        rb->addForce({0, 0, dx * sensivity * -2.f}, ForceMode::Force);
    else if (reverse == 2)
        rb->addForce({0, 0, dx * sensivity * 2.f}, ForceMode::Force);
    else
        prefs.setInt(keys::reverse, 1);
}

// ---------------------------------------------------------------- frame step

void Deplacemennt::update() {
    Runtime& rt = runtime();
    // The decor and skin checks run every frame, but only outside a run.
    if (!Strt)
        refreshHUD();
    // The cast drops the fraction and the integer division drops the rest: x = 1234.5 gives 12
    // points.
    ScoreGame = static_cast<int>(transform().position().x) / 100;
    scoreTotal = ScoreGame + ScoreRalentissement;

    const Input& input = rt.input();
    // A finger that lands while the game stands still (no fixed step this frame: a pause, a hint) is the
    // swipe's start all the same; else its first move would be measured from an old touch and fling the
    // cube.
    if (input.touchCount() >= 1 && input.getTouch(0).phase == TouchPhase::Began)
        lastTouchedPosition = input.getTouch(0).position;
    // In this mode time runs only while a finger is on the screen, and the choice is made anew
    // every frame. A pause or a waiting hint keeps time at 0 even under a finger; without that
    // branch, touching the screen would release the game.
    if (holdtoplay && Strt) {
        if (input.touchCount() == 0) {
            setGameTimeScale(rt.time(), 0);
            setActive(ScreenPause, true);
        } else if (isPaused || heldByHint) {
            setGameTimeScale(rt.time(), 0);
        } else {
            setGameTimeScale(rt.time(), 1);
            setActive(ScreenPause, false);
        }
    }

    doubleTap();

    if (Strt) {
        // A quarter turn per second, so about 270 degrees in the 3 s before rotateEnd clears the
        // flag. On other frames of a run the orientation is reset, which snaps the cube straight
        // again and undoes any tilt from the physics.
        if (isRotating)
            transform().rotateLocal({0, 90.f * rt.time().deltaTime(), 0});
        else
            transform().setLocalRotation(Quat::identity());
    }
    if (ici) {
        if (highscore)
            highscore->color = Color::black();
        if (Score3)
            Score3->color = Color::black();
    }
    // ici is not cleared here, so the texts above stay black once the threshold is passed. They
    // change one frame after the ground and the background, because their test comes first.
    if (transform().position().x >= position2) {
        ici = true;
        rt.log().debug("Ca Fonctionne");
        if (Ground)
            Ground->material = Black;
        if (Camera)
            Camera->backgroundColor = Color::white();
    }
}

// Counts taps across frames. touchPhase remembers the last phase handled, so a tap counts once,
// when the finger lifts, and each landing moves the deadline NewTime to MaxDubbleTapTime from now.
// Past the deadline the count goes back to 0. Frames with two or more touches count nothing.
void Deplacemennt::doubleTap() {
    Runtime& rt = runtime();
    const Input& input = rt.input();
    float now = rt.time().time();
    if (input.touchCount() >= 1)
        rt.log().debug([&](LogLine& l) { l << TapCount; });
    if (input.touchCount() == 1) {
        const Touch& t = input.getTouch(0);
        if (t.phase == TouchPhase::Began && touchPhase == TouchPhase::Ended) {
            touchPhase = TouchPhase::Began;
            NewTime = now + MaxDubbleTapTime;
        }
        if (t.phase == TouchPhase::Ended && touchPhase == TouchPhase::Began) {
            TapCount += 1;
            touchPhase = TouchPhase::Ended;
        } else if (TapCount == 2 && now <= NewTime) {
            rt.log().error("Double tap");
            // Slow motion can begin only at full speed; during a descent or a climb back the taps
            // are used up without effect. The test is >= because the climb may end slightly above
            // 1.
            if (rt.time().timeScale() >= 1)
                isSlowing = true;
            TapCount = 0;
        }
    }
    if (now > NewTime)
        TapCount = 0;
}

void Deplacemennt::onGui() {
    if (!Fps)
        return;
    // Shown only when asked for: the settings' SHOW FPS, or a developer's --dev-tools.
    Runtime& rt = runtime();
    const bool shown = rt.settings().devTools || rt.prefs().getInt(keys::ShowFps) == 1;
    if (Fps->enabled() != shown)
        Fps->setEnabled(shown);
    // The real frame length, smoothed: the game time stands still in a pause, the window does not.
    float real = rt.time().unscaledDeltaTime();
    if (!(real > 0))
        return; // no time passed: keep the last readout
    // Each call takes a fifth of the difference: after a steady 10 ms, one frame of 20 ms gives 12
    // ms, shown as 83. The first reading is taken as it is, since there is nothing yet to smooth
    // it with.
    realFrameSmooth_ = realFrameSmooth_ > 0 ? realFrameSmooth_ + (real - realFrameSmooth_) * 0.2f : real;
    // The cap keeps the cast to int within range when frames are extremely short.
    Fps->text = (LogLine() << "FPS: " << static_cast<int>(std::min(1.f / realFrameSmooth_, 1e6f))).view();
}

void Deplacemennt::refreshHUD() {
    if (ChangementDecore)
        ChangementDecore->Checkif();
    if (SkinScript)
        SkinScript->checkif();
}

// ---------------------------------------------------------------- operations

void Deplacemennt::Restarting() {
    // Takes the run up again as it stands: the flag is set and the end screens give way to the
    // run's display, while score, speed and position are left alone.
    Strt = true;
    setActive(HUD_GameOver, false);
    setActive(HUD_reward, false);
    setActive(HUD_Basique, true);
    enable(Canvas_Principale, true);
}

void Deplacemennt::Départ() {
    // Flushed before the load is requested, so what this scene saved is on disk before the scene
    // goes.
    runtime().prefs().flush();
    runtime().loadSceneAsync(names::SampleScene);
    enable(Restart, false);
}

void Deplacemennt::Pause() {
    // A countdown still under way would set the game going again at its end, in the middle of this
    // pause.
    if (sortieDePause)
        sortieDePause->cancel();
    setGameTimeScale(runtime().time(), 0);
    isPaused = true;
}

void Deplacemennt::Resume() {
    // A hint that froze the game before the pause still waits for its swipe: not a step before it.
    setGameTimeScale(runtime().time(), heldByHint ? 0.f : 1.f);
    isPaused = false;
}

void Deplacemennt::showPause() {
    enable(Canvas_Principale, false);
    setActive(Hud_Pause, true);
    Pause();
    if (gestionMission)
        gestionMission->AffichageMissionPause();
}

// The argument is ignored: whichever way the application's state changes, a run under way ends up
// paused. A second call repeats the same settings and does no harm.
void Deplacemennt::onApplicationPause(bool) {
    if (Strt)
        showPause();
}

void Deplacemennt::MySkin() {
    if (Camera_Animator)
        Camera_Animator->setBool(names::param::SkinShow, true);
}
void Deplacemennt::MySkinOff() {
    if (Camera_Animator)
        Camera_Animator->setBool(names::param::SkinShow, false);
}
void Deplacemennt::MySkinToSkinCamera() {
    if (Camera_Animator)
        Camera_Animator->setBool(names::param::SkinShow, false);
}

// ---------------------------------------------------------------- contacts and pickups

void Deplacemennt::onCollisionEnter(const Collision& c) {
    const std::string& tag = c.gameObject->tag();
    if (tag == names::tag::Obstacle) {
        // GameOver clears Strt, so further contacts while the cube tumbles do not end the same run
        // twice.
        if (Strt)
            GameOver();
    } else if (tag == names::tag::underGround) {
        runtime().log().error("C'est une collision");
    }
}

void Deplacemennt::onTriggerEnter(Collider& other) {
    GameObject& o = other.gameObject();
    const std::string& tag = o.tag();
    Preferences& prefs = runtime().prefs();
    if (tag == names::tag::gravity) {
        if (rb)
            rb->setUseGravity(true);
    }
    if (tag == names::tag::underGround) {
        // The sound is not tied to the run: it also plays when the cube falls here after the run
        // has ended.
        if (source)
            source->play();
        if (Strt)
            GameOver();
    }
    if (tag == names::tag::saphir) {
        runtime().log().debug("Pourquoi ça marche pas !!!");
        scene().destroy(o);
        addToSavedInt(prefs, keys::saphir, 1);
    }
    if (tag == names::tag::Emeraude) {
        // The gem is moved out of the way and stays in the scene, unlike the saphir above, which
        // is destroyed.
        o.transform().setPosition({0, -10, 0});
        coinsParty += 1;
        if (gemSound)
            gemSound->play();
        if (prefs.hasKey(keys::GemmesM))
            addCoin(gemMultiplier(prefs)); // a damaged level never takes gems away
        else
            prefs.setInt(keys::GemmesM, 1);
    }
    if (tag == names::tag::rotate) {
        isRotating = true;
        startSequence(rotateEnd());
    }
    if (tag == names::tag::feu)
        setActive(FeuArtifice, true);
}

void Deplacemennt::onTriggerStay(Collider& other) {
    // Repeats the switch for as long as the contact lasts, so leaving one of two overlapping zones
    // does not keep FeuArtifice off while the cube is still in the other.
    if (other.gameObject().tag() == names::tag::feu)
        setActive(FeuArtifice, true);
}

void Deplacemennt::onTriggerExit(Collider& other) {
    if (other.gameObject().tag() == names::tag::feu)
        setActive(FeuArtifice, false);
}

Sequence Deplacemennt::rotateEnd() {
    co_await WaitGameSeconds{3.f};
    isRotating = false;
}

void Deplacemennt::addCoin(int _coins) {
    Preferences& prefs = runtime().prefs();
    // Coin is the balance shown on screen; CoinAll, at the end, is a second saved total that grows
    // by the same amount. Both are updated even when the popup is skipped for want of its template
    // or of the counter it hangs from.
    int wallet = addToSavedInt(prefs, keys::Coin, _coins);
    setNumber(coins, wallet);
    if (animCoins && coins) {
        // A popup that has finished rising is taken again: a run's pickups take no memory once there
        // are as many as rise at once.
        GameObject* popup = nullptr;
        // Inactive means free to reuse; an active popup is still rising and must not be taken.
        for (GameObject* o : popups_)
            if (!o->activeSelf()) {
                popup = o;
                break;
            }
        if (!popup) {
            popup = &scene().instantiate(*animCoins, &coins->gameObject(), false);
            popups_.push_back(popup);
        }
        // A reused popup still has the place, animation and label of its last use, so all three
        // are set again.
        popup->transform().setLocalPosition({});
        popup->setActive(true);
        if (auto* rise = popup->getComponent<Animator>())
            rise->restart();
        if (Text* label = popup->getComponentInChildren<Text>())
            label->text = (LogLine() << "+ " << _coins).view();
    }
    addToSavedInt(prefs, keys::CoinAll, _coins);
}

void Deplacemennt::setRecompenseMission(int récompense, const std::string& nomDeMission) {
    setActive(RécompensedeMission, true);
    setNumber(missionRecompense, récompense);
    if (NomDeMIssion)
        NomDeMIssion->text = nomDeMission;
}

// ---------------------------------------------------------------- game over

bool Deplacemennt::runEndedOrOn() const {
    // GameOver clears Strt in the middle of a fixed step. Comparing step numbers keeps this true
    // for whatever asks later in that same step.
    return Strt || gameOverStep_ == runtime().time().fixedStepCount();
}

// Leaves from the pause screen, closing the run first if there is one. leavingRun_ is set once and
// not cleared here, so a second press while the exit is under way does nothing.
void Deplacemennt::leaveRun(bool playAgain) {
    if (leavingRun_)
        return;
    leavingRun_ = true;
    if (sortieDePause)
        sortieDePause->cancel();
    setActive(Hud_Pause, false);
    // Still paused for the scene's other steps (a tutorial hint must not freeze the game again), but its
    // time runs: the exit fade and the banking of the game's figures count game time.
    isPaused = true;
    setGameTimeScale(runtime().time(), 1);
    if (inRun_) {
        GameOver(true);
        if (highScore)
            highScore->endedByPlayer();
        GameOvers = true; // its figures are banked at once: no screen waits for them
    }
    // Without the exit object the scene is loaded directly, whichever button was pressed.
    rewind* exit = highScore ? highScore->Rewind : nullptr;
    if (!exit)
        Départ();
    else if (playAgain)
        exit->playAgain();
    else
        exit->restart();
}

// Closes a run, whether by a contact or from the pause screen; leftByPlayer leaves out the end
// sound and the call to isDead. The camera gets a body to drift on, the score is recorded and
// flushed, the end texts are enabled, and _enumerator then waits before raising GameOvers.
void Deplacemennt::GameOver(bool leftByPlayer) {
    Runtime& rt = runtime();
    Preferences& prefs = rt.prefs();
    // Kept for runEndedOrOn, which compares the step, and secondsToGameOvers, which measures from
    // the time.
    gameOverStep_ = rt.time().fixedStepCount();
    gameOverTime_ = rt.time().timePrecise();
    inRun_ = false;
    if (gameOverSound && !leftByPlayer)
        gameOverSound->play();
    if (Cam) {
        GameObject& camObject = Cam->gameObject();
        _rbCam = camObject.getComponent<Rigidbody>();
        // A run taken up again through Restarting can end a second time; the body added at the
        // first end is then used again.
        if (!_rbCam) {
            _rbCam = &camObject.addComponent<Rigidbody>();
            _rbCam->setFreezeRotation(true); // the camera keeps its orientation while it drifts
        }
        _rbCam->setUseGravity(false);
        // A single push in proportion to the final vitesse, so a faster run sends the camera off
        // faster; fixedUpdate then wears it down.
        _rbCam->addForce({vitesse * 50.f, 0, 0}, ForceMode::Force);
        Cam->Plouf_ = true;
    }
    if (connexionServer)
        connexionServer->ConnectAndSendHighScore();
    prefs.setInt(keys::LastScore, scoreTotal);
    rt.log().info("somthing ?");
    if (restart && !leftByPlayer)
        restart->isDead();
    if (rb) {
        // Lets the cube tumble and fall. It can do so because update stops resetting the
        // orientation once Strt is false.
        rb->setFreezeRotation(false);
        rb->setUseGravity(true);
    }
    enable(Canvas_Principale, false);
    setNumber(ScoreFini, score);
    Strt = false;
    score = scoreTotal;
    if (Enrengistrement) {
        // The class name is qualified because the member of the same name hides it here.
        if (auto* records = Enrengistrement->getComponent<tessaro::Enrengistrement>())
            records->enrengistrement(score);
    }
    // The finished game is on disk at once: a crash before the restart must not lose it.
    prefs.flush();
    enable(Restart, true);
    enable(Restart1, true);
    enable(Score2, true);
    enable(Score3, true);
    enable(highscore, true);
    enable(highscore2, true);
    // A run that ends before x = 1000, which is 10 points of distance, gets no Reward.
    if (transform().position().x < 1000.f && Reward)
        Reward->gameObject().setActive(false);
    startSequence(_enumerator());
}

// Time left of the wait in _enumerator, and 0 when no run has ended or GameOvers is already set.
// The sequence may raise the flag slightly after the delay has passed, so a negative remainder is
// cut to 0.
float Deplacemennt::secondsToGameOvers() const {
    if (!gameOverRan() || GameOvers)
        return 0;
    double left = kGameOversDelay - (runtime().time().timePrecise() - gameOverTime_);
    return left > 0 ? static_cast<float>(left) : 0;
}

Sequence Deplacemennt::_enumerator() {
    co_await WaitGameSeconds{kGameOversDelay};
    // leaveRun may have raised the flag already; setting it again changes nothing.
    GameOvers = true;
}

} // namespace tessaro
