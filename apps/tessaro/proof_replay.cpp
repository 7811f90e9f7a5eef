/*
 * Plays a recorded run again in a private Runtime and judges whether it reaches the game over it
 * claims. The constructor fills storage, bindings, input and journal from the proof, hands them to
 * the runtime as services, then restores the carried state and loads the scene. After that step()
 * plays one frame per call until it sets result_, which ends the replay; verifyProof just loops on
 * it. Frame numbers in the proof count from the scene's start, while the runtime counts from
 * base_.
 */
#include "apps/tessaro/proof_replay.hpp"

#include <cmath>

#include "content/sample_scene.hpp"
#include "foundations/keys.hpp"
#include "foundations/names.hpp"
#include "platform/bullet/bullet_physics.hpp"
#include "run/deplacemennt.hpp"
#include "run/game_over.hpp"

namespace tessaro::app {

namespace {
VideoOutcome outcomeOf(const std::string& name) {
    VideoOutcome o = VideoOutcome::NeverLoads;
    parseVideoOutcome(name, o);
    return o;
}
} // namespace

// The clock keeps a reference to proof_.times, the member copy, so proof_ must stay declared
// before clock_. For the calendar, a carried real time of 12.7 moves the start back 12 seconds.
ProofReplay::ProofReplay(const Proof& proof, Log& log, ReplayWindow window)
    : proof_(proof), log_(log), clock_(proof_.times), journal_(true), video_(outcomeOf(proof_.video)),
      // Seconds of the game's real time since the scene was built are added to the clock it was built at.
      calendar_(proof_.clock.plusSeconds(-static_cast<int64_t>(std::floor(proof_.carried.realTime)))) {
    for (auto& [key, value] : proof_.prefs)
        storage_.saved[key] = value;
    prefs_ = std::make_unique<Preferences>(&storage_, &log_);
    std::vector<std::string> unused;
    for (const std::string& line : proof_.bindings)
        keys_.apply(line, unused);
    // With a carried count of 500, a journal entry or input event of frame 3 becomes frame 503.
    base_ = proof_.carried.frameCount;
    for (const FrameJournal::Entry& e : proof_.net)
        journal_.entries.push_back({e.frame + base_, e.channel, e.text});
    input_.restore(proof_.input);
    for (InputEvent& e : proof_.events) {
        e.frame += base_;
        input_.push(std::move(e));
    }
    proof_.events.clear();

    Runtime::Services services;
    services.log = &log_;
    services.prefs = prefs_.get();
    services.clock = &clock_;
    services.input = &input_;
    services.audio = window.audio;
    services.video = &video_;
    services.calendar = &calendar_;
    services.keys = &keys_;
    services.journal = &journal_;
    services.physics = [] { return makeBulletPhysicsWorld(); };
    // The game as anyone has it: no filming show, no developer's tools, whatever this build says.
    services.settings.trailer = false;
    services.settings.devTools = false;
    services.seed = proof_.seed;
    rt_ = std::make_unique<Runtime>(services);
    calendar_.follow(&rt_->time());
    journal_.follow(&rt_->time());
    rt_->restoreCarriedState(proof_.carried);
    content::registerScenes(*rt_);
    // A failed load sets result_ here, so the first step() returns false without playing a frame.
    if (!rt_->loadScene(names::SampleScene))
        result_ = ReplayResult{false, "no scene", 0, 0};
    loads_ = rt_->sceneLoads();
}

ProofReplay::~ProofReplay() {
    rt_.reset(); // the scene goes before the services it holds on to
}

double ProofReplay::nextFrameSeconds() const {
    return clock_.peek();
}

int64_t ProofReplay::frames() const {
    return rt_->time().frameCount() - base_;
}

bool ProofReplay::step() {
    if (result_)
        return false;
    Runtime& rt = *rt_;
    // A suspend numbered 40 takes effect once 39 frames are played, just before the 40th; several
    // for one frame are applied in order.
    const int64_t next = frames() + 1;
    while (nextSuspend_ < proof_.suspends.size() && proof_.suspends[nextSuspend_].first <= next)
        rt.setSuspended(proof_.suspends[nextSuspend_++].second);
    rt.frame();
    const int64_t played = frames();
    // Tested before player_ is used, since the cached pointer belongs to the scene that was loaded
    // first.
    if (rt.sceneLoads() != loads_) {
        result_ = ReplayResult{false, "frames differ", 0, played};
        return false;
    }
    if (!player_)
        player_ = content::player(rt.scene());
    // The step number tells a new game over from one already judged, so each is compared once.
    if (player_ && player_->gameOverRan() && player_->gameOverStep() != lastGameOverStep_) {
        lastGameOverStep_ = player_->gameOverStep();
        const HighScore* ends = player_->gameObject().getComponent<HighScore>();
        const int32_t score = ends ? ends->endScore() : player_->scoreTotal;
        if (played == proof_.frames) {
            const bool same = score == proof_.score;
            result_ = ReplayResult{same, same ? "" : "score differs", score, played};
            return false;
        }
        if (played > proof_.frames) {
            result_ = ReplayResult{false, "frames differ", score, played};
            return false;
        }
        // An earlier game over, which a revive went on from.
    }
    // A claim of 5000 frames is given up at 5100 when no later game over has settled it.
    if (played >= proof_.frames + kReplayMargin) {
        result_ = ReplayResult{false, "frames differ", 0, played};
        return false;
    }
    return true;
}

ReplayResult verifyProof(std::string_view text, std::string_view version) {
    std::string reason;
    std::optional<Proof> proof = parseProof(text, reason, version);
    if (!proof)
        return ReplayResult{false, reason, 0, 0};
    Log quiet; // no sink: nothing of the replay is written anywhere
    ProofReplay replay(*proof, quiet);
    // Every path on which step() returns false has set result_, so result() can be read after the
    // loop.
    while (replay.step()) {
    }
    return replay.result();
}

} // namespace tessaro::app
