#include "apps/tessaro/proof_recorder.hpp"

#include <algorithm>
#include <cmath>

#include "content/sample_scene.hpp"
#include "foundations/keys.hpp"
#include "foundations/saved_progress.hpp"
#include "leaderboard/connexion_server.hpp"
#include "run/deplacemennt.hpp"
#include "run/game_over.hpp"

namespace tessaro::app {

namespace {
// A frame this long or longer counts as a third of a second in the runtime: nothing longer is kept.
constexpr uint16_t kKeptFrameMs = 1000;

// Keys a proof leaves out: what identifies or authorises the player (the id, the friends, the rank).
bool leftOut(std::string_view key) {
    if (key == keys::id || key == keys::Classement)
        return true;
    return key.size() > 1 && key.back() == 'f' && keys::gameIndexOf(key.substr(0, key.size() - 1));
}
} // namespace

ProofRecorder::ProofRecorder(Config config, Clock& inner)
    : config_(std::move(config)), clock_(*this, inner), journal_(false) {}

double ProofRecorder::QuantisedClock::beginFrame(int targetFrameRate) {
    double real = inner_.beginFrame(targetFrameRate) + carry_;
    if (!(real > 0)) {
        carry_ = 0;
        owner_.frameTime(0);
        return 0;
    }
    if (real >= kKeptFrameMs / 1000.0) {
        carry_ = 0; // a stall: the runtime takes a third of a second of it whatever it was
        owner_.frameTime(kKeptFrameMs);
        return kKeptFrameMs / 1000.0;
    }
    const auto ms = static_cast<uint16_t>(std::llround(real * 1000));
    const double kept = ms / 1000.0;
    carry_ = real - kept;
    owner_.frameTime(ms);
    return kept;
}

void ProofRecorder::attach(Runtime& rt, EventInput& input, Calendar& calendar, DataDirectory& files,
                           Workers* workers, Workers* disk) {
    rt_ = &rt;
    input_ = &input;
    calendar_ = &calendar;
    workers_ = workers;
    file_ = std::make_unique<ProofFile>(files, rt.log(), disk);
    journal_.follow(&rt.time());
    auto building = std::move(rt.onSceneBuilding);
    rt.onSceneBuilding = [this, building] {
        if (building)
            building();
        sceneBuilding();
    };
    auto suspend = std::move(rt.onSuspended);
    rt.onSuspended = [this, suspend](bool on) {
        if (suspend)
            suspend(on);
        suspended(on);
    };
    auto before = std::move(input.recorder);
    input.recorder = [this, before](const InputEvent& e) {
        if (before)
            before(e);
        event(e);
    };
}

PrefRows ProofRecorder::savedValues() const {
    const Preferences& prefs = rt_->prefs();
    PrefRows rows;
    for (auto& [key, value] : prefs.snapshot())
        if (!leftOut(key) && !keys::gameIndexOf(key))
            rows.emplace_back(key, value);
    // The score history only counts through the sum its average is made of, in game order: one value
    // under the last game's key stands for it (a long history would not fit a proof).
    std::vector<std::pair<int32_t, float>> scores = storedGameScores(prefs);
    if (!scores.empty()) {
        float sum = 0;
        for (auto& [index, score] : scores)
            sum += score;
        rows.emplace_back(std::string(keys::gameScore(scores.back().first).view()), sum);
    }
    return rows;
}

void ProofRecorder::sceneBuilding() {
    Runtime& rt = *rt_;
    recording_ = config_.keep;
    base_ = rt.time().frameCount();
    times_.clear();
    events_.clear();
    suspends_.clear();
    journal_.entries.clear();
    lastGameOverStep_ = -1;
    player_ = nullptr;
    best_ = rt.prefs().getInt(keys::HighScore);
    if (!recording_)
        return;
    draft_ = Proof{};
    draft_.version = config_.version;
    draft_.seed = rt.random().seed();
    draft_.clock = calendar_->now();
    draft_.video = config_.video;
    if (config_.keys)
        draft_.bindings = bindingLines(*config_.keys);
    draft_.carried = rt.carriedState();
    draft_.input = input_->carried();
    draft_.prefs = savedValues();
}

void ProofRecorder::frameTime(uint16_t ms) {
    if (!recording_)
        return;
    times_.add(ms);
    // A scene longer than a proof may be keeps nothing more (a verifier would refuse it).
    if (times_.frames() > kMaxProofFrames || times_.milliseconds() > kMaxProofMilliseconds) {
        recording_ = false;
        if (rt_)
            rt_->log().info("this scene is longer than a run's proof may be: its games keep no proof");
    }
}

void ProofRecorder::event(const InputEvent& e) {
    if (!recording_ || !rt_)
        return;
    InputEvent kept = e;
    kept.frame = e.frame - base_;
    events_.push_back(std::move(kept));
}

void ProofRecorder::suspended(bool on) {
    if (recording_ && rt_)
        suspends_.emplace_back(rt_->time().frameCount() - base_ + 1, on);
}

void ProofRecorder::afterFrame() {
    if (!rt_ || !rt_->hasScene())
        return;
    if (playerLoad_ != rt_->sceneLoads()) {
        playerLoad_ = rt_->sceneLoads();
        player_ = content::player(rt_->scene());
    }
    Deplacemennt* p = player_;
    if (!p || !p->gameOverRan() || p->gameOverStep() == lastGameOverStep_)
        return;
    lastGameOverStep_ = p->gameOverStep();
    const HighScore* ends = p->gameObject().getComponent<HighScore>();
    const int32_t score = ends ? ends->endScore() : p->scoreTotal;
    const int32_t best = rt_->prefs().getInt(keys::HighScore);
    const bool newBest = score > best_ && best == score;
    best_ = std::max(best_, best);
    if (newBest && recording_)
        gameOver(score);
}

void ProofRecorder::gameOver(int32_t score) {
    Proof proof = draft_;
    proof.pseudo = rt_->prefs().getStringCopy(keys::Name); // whose run it is: the pseudo it is uploaded as
    proof.score = score;
    proof.frames = rt_->time().frameCount() - base_;
    std::string timesText = times_.text();
    decodeTimes(timesText, proof.times);
    proof.events = events_;
    proof.suspends = suspends_;
    for (const FrameJournal::Entry& e : journal_.entries)
        proof.net.push_back({e.frame - base_, e.channel, e.text});
    std::string text = formatProof(proof);
    Log& log = rt_->log();
    if (text.size() > kMaxProofBytes) {
        log.info(LogLine() << "the proof of the best of " << score << " is larger than "
                           << static_cast<int64_t>(kMaxProofBytes) << " bytes: it is not kept");
        return;
    }
    file_->write(score, text);
    ++written_;
    if (workers_)
        leaderboard::offerProof(*workers_, text, score);
    lastProof_ = std::move(text);
}

} // namespace tessaro::app
