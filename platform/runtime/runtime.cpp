/*
 * Holds the services, the clock and the current scene, and drives them one frame at a time. The
 * constructor settles which service objects are used, and the later code goes through the pointers
 * it sets. loadScene() builds at once, while loadSceneAsync() leaves a name that frame() picks up
 * first; both end in buildScene(), which tears the old scene down before making the new one.
 * frame() passes one real frame length through time, input, fixed steps, widgets, components and
 * drawing, and later steps rely on that order. carriedState() and restoreCarriedState() copy out
 * and back what outlives a scene.
 */
#include "platform/runtime/runtime.hpp"
#include "platform/headless/fixed_calendar.hpp"
#include "platform/headless/memory_data_directory.hpp"
#include "platform/headless/memory_preferences_storage.hpp"
#include "platform/headless/null_physics_world.hpp"
#include "platform/headless/recording_audio.hpp"
#include "platform/headless/recording_notifications.hpp"
#include "platform/headless/recording_review_service.hpp"
#include "platform/headless/recording_share_service.hpp"
#include "platform/headless/recording_url_opener.hpp"
#include "platform/headless/simulated_clock.hpp"

#include "platform/physics.hpp"
#include "platform/rewarded_video.hpp"
#include "platform/runtime/animation.hpp"

namespace tessaro {

Runtime::Runtime(Services s)
    : services_(std::move(s)), settings_(services_.settings), random_(services_.seed) {
    // The log is settled first because the default Preferences below is given log_.
    if (!services_.log)
        ownLog_ = std::make_unique<Log>();
    log_ = services_.log ? services_.log : ownLog_.get();
    if (!services_.prefs) {
        ownStorage_ = std::make_unique<MemoryPreferencesStorage>();
        // Preferences gets a raw pointer to the storage, so the storage is made first; being
        // declared first, it is also destroyed last.
        ownPrefs_ = std::make_unique<Preferences>(ownStorage_.get(), log_);
    }
    prefs_ = services_.prefs ? services_.prefs : ownPrefs_.get();
    if (!services_.clock)
        ownClock_ = std::make_unique<SimulatedClock>();
    clock_ = services_.clock ? services_.clock : ownClock_.get();
    if (!services_.audio)
        ownAudio_ = std::make_unique<RecordingAudio>();
    audio_ = services_.audio ? services_.audio : ownAudio_.get();
    if (!services_.urls)
        ownUrls_ = std::make_unique<RecordingUrlOpener>();
    urls_ = services_.urls ? services_.urls : ownUrls_.get();
    if (!services_.calendar)
        ownCalendar_ = std::make_unique<FixedCalendar>();
    calendar_ = services_.calendar ? services_.calendar : ownCalendar_.get();
    if (!services_.notifications)
        ownNotifications_ = std::make_unique<RecordingNotifications>();
    notifications_ = services_.notifications ? services_.notifications : ownNotifications_.get();
    if (!services_.review)
        ownReview_ = std::make_unique<RecordingReviewService>();
    review_ = services_.review ? services_.review : ownReview_.get();
    if (!services_.share)
        ownShare_ = std::make_unique<RecordingShareService>();
    share_ = services_.share ? services_.share : ownShare_.get();
    if (!services_.files)
        ownFiles_ = std::make_unique<MemoryDataDirectory>();
    files_ = services_.files ? services_.files : ownFiles_.get();
    video_ = services_.video;
    network_ = services_.network;
    workers_ = services_.workers;
    input_.setBindings(services_.keys);
}

Runtime::~Runtime() {
    // The hook still sees a whole scene. The reset is explicit because handover_ is declared after
    // scene_ and would otherwise be destroyed before it, while components being torn down can
    // still read it through runtime().
    if (scene_ && onSceneUnloading)
        onSceneUnloading(*scene_);
    scene_.reset();
}

void Runtime::registerScene(const std::string& name, SceneBuilder builder) {
    // Registering a name again replaces its builder; a scene already built from the old one stays
    // as it is.
    scenes_[name] = std::move(builder);
}

bool Runtime::loadScene(const std::string& name) {
    // An unknown name leaves the current scene running. A known one replaces it before this call
    // returns, so a component of the current scene has to use loadSceneAsync() instead.
    if (!scenes_.count(name)) {
        log_->error(LogLine() << "Unknown scene: " << name);
        return false;
    }
    buildScene(name);
    return true;
}

void Runtime::loadSceneAsync(const std::string& name) {
    if (!scenes_.count(name)) {
        log_->error(LogLine() << "Unknown scene: " << name);
        return;
    }
    // Only the name is kept, so of several calls before the next frame the last one wins.
    pendingScene_ = name;
}

void Runtime::buildScene(const std::string& name) {
    if (scene_) {
        if (onSceneUnloading)
            onSceneUnloading(*scene_);
        scene_.reset(); // everything of the old scene goes before the new one is built
    }
    // Taken after the teardown, so a note left by the old scene's last steps still arrives, and
    // before onSceneBuilding, so carriedState() called there already holds the new scene's note.
    handover_ = std::move(nextHandover_);
    nextHandover_.clear();
    ui_ = UiPointer{}; // a press or a focused field of the old scene means nothing in the new one
    nav_.forgetScene();
    if (onSceneBuilding)
        onSceneBuilding();
    auto physics = services_.physics ? services_.physics() : std::make_unique<NullPhysicsWorld>();
    scene_ = std::make_unique<Scene>(*this, name, std::move(physics));
    // Both load calls have checked the name, so the lookup finds a builder. The scene is not
    // loaded yet: components are only listed while it runs, and awakeAll() wakes them afterwards.
    scenes_[name](*scene_);
    ++sceneLoads_;
    // Reported before any awake(), so it shows what the content left unwired and not what a
    // component fills in for itself.
    scene_->reportUnwiredReferences(*log_);
    scene_->awakeAll();
    if (onSceneLoaded)
        onSceneLoaded(*scene_);
}

void Runtime::applyPendingScene() {
    if (pendingScene_.empty())
        return;
    // The name is taken out before building, so a load requested while the new scene wakes stays
    // pending for the next frame.
    std::string name = std::move(pendingScene_);
    pendingScene_.clear();
    buildScene(name);
}

void Runtime::frame() {
    applyPendingScene();
    if (!scene_)
        return;
    Scene& scene = *scene_;

    double real = clock_->beginFrame(time_.targetFrameRate_);
    // A very long frame (a stall, a debugger) counts as a third of a second at most.
    if (real > 1.0 / 3.0)
        real = 1.0 / 3.0;
    if (real < 0)
        real = 0;
    // The capped length feeds both clocks: a stall of 2 s adds a third of a second to realTime_,
    // and half of that to gameTime_ at a time scale of 0.5.
    time_.realTime_ += real;
    time_.unscaledDeltaTime_ = static_cast<float>(real);
    time_.deltaTime_ = static_cast<float>(real) * time_.timeScale_;
    time_.gameTime_ += static_cast<double>(time_.deltaTime_);
    // The first frame sets the value; later ones move it a fifth of the way. From 0.010, a frame
    // of 0.020 gives 0.012.
    time_.smoothDeltaTime_ =
        time_.frameCount_ == 0 ? time_.deltaTime_
                               : time_.smoothDeltaTime_ + (time_.deltaTime_ - time_.smoothDeltaTime_) * 0.2f;
    ++time_.frameCount_;

    // Last frame's events go before the source adds new ones, and gestures come after the source
    // because they work from the keys it reported.
    input_.clearFrameEvents();
    if (services_.input)
        services_.input->beginFrame(time_.frameCount_, input_);
    gestures_.apply(input_, nav_.playing());

    // Outside services hand their events to the main thread here.
    if (video_)
        video_->deliverEvents();
    review_->deliverEvents();
    share_->deliverEvents();

    // runStep() skips components that have not started, so this comes before the steps of the
    // frame.
    scene.startPending();

    // Fixed steps from accumulated game time. Frame length and step length are both derived from the
    // time scale, so rounding must not drop or add a step: compare with a small tolerance.
    time_.fixedAccumulator_ += static_cast<double>(time_.deltaTime_);
    int steps = 0;
    // With steps of 0.02, a remainder of 0.01 and a frame of 0.05 make three steps, even if
    // rounding leaves the sum at 0.05999999.
    while (time_.fixedAccumulator_ + 1e-7 >= static_cast<double>(time_.fixedDeltaTime_) &&
           steps < kMaxFixedStepsPerFrame) {
        double step = time_.fixedDeltaTime_;
        time_.fixedTime_ += step;
        time_.inFixedStep_ = true;
        scene.fixedUpdateAll();
        scene.physics().step(static_cast<float>(step));
        dispatchContacts(scene.physics());
        time_.inFixedStep_ = false;
        time_.fixedAccumulator_ -= step;
        ++time_.fixedStepCount_;
        ++steps;
        // What the step created starts now and can take part in the next step of the same frame.
        scene.startPending();
    }
    // Eight steps of 0.02 use up 0.16, so a frame of 0.33 leaves 0.17, which is dropped. A
    // remainder of one step or less is kept.
    if (steps == kMaxFixedStepsPerFrame && time_.fixedAccumulator_ > time_.fixedDeltaTime_)
        time_.fixedAccumulator_ = 0; // fell behind: drop the backlog rather than spiral
    // The tolerance can grant a step that is up to 1e-7 short, which leaves a tiny negative
    // remainder.
    if (time_.fixedAccumulator_ < 0)
        time_.fixedAccumulator_ = 0;

    // Presses on widgets, then every component's frame step.
    float screenW = static_cast<float>(input_.screenWidth()),
          screenH = static_cast<float>(input_.screenHeight());
    // Widgets run on unscaled time, so they still respond when the time scale is 0.
    nav_.beforePointer(scene, input_, ui_);
    ui_.process(scene, input_, screenW, screenH, time_.unscaledDeltaTime_);
    nav_.process(scene, input_, ui_, screenW, screenH, time_.unscaledDeltaTime_);
    ui_.animate(scene, time_.unscaledDeltaTime_, screenW, screenH);
    scene.updateAll();
    scene.sequences().resumeAfterFrame();
    animateScene(scene, time_.deltaTime_);
    scene.guiAll();
    if (onFrameDrawn)
        onFrameDrawn();
    scene.sequences().resumeEndOfFrame();
    // Objects destroyed during the frame keep their memory until here, so pointers to them hold
    // through drawing and the end-of-frame sequences.
    scene.flushDestroyed();
}

void Runtime::setSuspended(bool suspended) {
    if (onSuspended)
        onSuspended(suspended);
    if (scene_)
        scene_->applicationPause(suspended);
    // Flushed last, so what the hook and the components store while pausing is written too.
    if (suspended)
        prefs_->flush();
}

void Runtime::shutdown() {
    prefs_->flush();
}

CarriedState Runtime::carriedState() const {
    // A field added here also has to be read in restoreCarriedState(), or a replay starts from a
    // different state.
    CarriedState c;
    c.gameTime = time_.gameTime_;
    c.fixedTime = time_.fixedTime_;
    c.realTime = time_.realTime_;
    c.fixedAccumulator = time_.fixedAccumulator_;
    c.deltaTime = time_.deltaTime_;
    c.unscaledDeltaTime = time_.unscaledDeltaTime_;
    c.smoothDeltaTime = time_.smoothDeltaTime_;
    c.timeScale = time_.timeScale_;
    c.fixedDeltaTime = time_.fixedDeltaTime_;
    c.targetFrameRate = time_.targetFrameRate_;
    c.frameCount = time_.frameCount_;
    c.fixedStepCount = time_.fixedStepCount_;
    c.seed = random_.seed();
    c.random[0] = random_.state(0);
    c.random[1] = random_.state(1);
    c.keys = input_.knownKeys();
    c.screenWidth = input_.screenWidth();
    c.screenHeight = input_.screenHeight();
    c.mouse = input_.mousePosition();
    c.pointerOver = input_.pointerOver();
    c.keysInUse = nav_.keysInUse();
    c.gestures = gestures_.state();
    c.handover = handover_;
    return c;
}

void Runtime::restoreCarriedState(const CarriedState& c) {
    time_.gameTime_ = c.gameTime;
    time_.fixedTime_ = c.fixedTime;
    time_.realTime_ = c.realTime;
    time_.fixedAccumulator_ = c.fixedAccumulator;
    time_.deltaTime_ = c.deltaTime;
    time_.unscaledDeltaTime_ = c.unscaledDeltaTime;
    time_.smoothDeltaTime_ = c.smoothDeltaTime;
    time_.setTimeScale(c.timeScale);
    time_.setFixedDeltaTime(c.fixedDeltaTime);
    time_.targetFrameRate_ = c.targetFrameRate;
    time_.frameCount_ = c.frameCount;
    time_.fixedStepCount_ = c.fixedStepCount;
    random_.restore(c.seed, c.random[0], c.random[1]);
    input_.restoreKeys(c.keys);
    input_.setScreenSize(c.screenWidth, c.screenHeight);
    input_.setMouse(c.mouse);
    input_.setPointerOver(c.pointerOver);
    nav_.setKeysInUse(c.keysInUse);
    gestures_.restore(c.gestures);
    // handover() itself changes only when buildScene() moves this note over, so the state has to
    // be restored before the scene is loaded.
    nextHandover_ = c.handover; // the scene loaded next takes it
}

} // namespace tessaro
