#pragma once
// A run's proof played again: a runtime of its own, headless and in memory (the saved values from the
// proof's lines, no data folder, no network, no worker), taking up the state the scene took over, fed
// the proof's frames, input and exchanges, until the game over it claims, or the bounds.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "apps/tessaro/game_calendar.hpp"
#include "apps/tessaro/proof.hpp"
#include "platform/headless/headless_video.hpp"
#include "platform/headless/memory_preferences_storage.hpp"
#include "platform/key_bindings.hpp"
#include "platform/preferences.hpp"
#include "platform/runtime/runtime.hpp"
#include "platform/util/log.hpp"

namespace tessaro {
class Deplacemennt;
}

namespace tessaro::app {

// Frames a replay plays past the claimed ones before it calls the claim wrong.
inline constexpr int64_t kReplayMargin = 100;

struct ReplayResult {
    bool ok = false;
    std::string reason; // refused: "score differs", "frames differ"
    int32_t score = 0;  // the replay's game over
    int64_t frames = 0;
};

// What a window gives a replay it shows (null: headless).
struct ReplayWindow {
    AudioDevice* audio = nullptr;
};

class ProofReplay {
  public:
    ProofReplay(const Proof& proof, Log& log, ReplayWindow window = {});
    ~ProofReplay();
    ProofReplay(const ProofReplay&) = delete;
    ProofReplay& operator=(const ProofReplay&) = delete;

    Runtime& runtime() { return *rt_; }
    // The next frame's real length in seconds (what the replay's clock gives it).
    double nextFrameSeconds() const;
    // Plays one frame; false once the replay is over (then result() says how it ended).
    bool step();
    bool over() const { return result_.has_value(); }
    const ReplayResult& result() const { return *result_; }
    // Frames played since the scene's start.
    int64_t frames() const;

  private:
    class ReplayClock : public Clock {
      public:
        explicit ReplayClock(const std::vector<uint16_t>& times) : times_(times) {}
        double beginFrame(int) override {
            double s = next < times_.size() ? times_[next] / 1000.0 : 0.01;
            ++next;
            return s;
        }
        double peek() const { return next < times_.size() ? times_[next] / 1000.0 : 0.01; }
        size_t next = 0;

      private:
        const std::vector<uint16_t>& times_;
    };

    Proof proof_;
    Log& log_;
    MemoryPreferencesStorage storage_;
    std::unique_ptr<Preferences> prefs_; // made once the storage holds the proof's values
    ReplayClock clock_;
    FrameJournal journal_;
    KeyBindings keys_;
    HeadlessRewardedVideoService video_;
    GameCalendar calendar_;
    EventInput input_;
    std::unique_ptr<Runtime> rt_;
    int64_t base_ = 0;
    int64_t loads_ = 0;
    size_t nextSuspend_ = 0;
    int64_t lastGameOverStep_ = -1;
    Deplacemennt* player_ = nullptr;
    std::optional<ReplayResult> result_;
};

// The whole check: parse (at most the bounds of a proof), replay, compare.
ReplayResult verifyProof(std::string_view text, std::string_view version);

} // namespace tessaro::app
