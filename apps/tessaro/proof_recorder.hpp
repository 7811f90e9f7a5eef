#pragma once
// Every scene keeps what its proof needs while it is played: what it took over from the scenes before,
// the saved values it starts from, each frame's real length, the input and what the leaderboard took
// from its exchanges. At a game over that sets a new best, the proof is written to best.run in the data
// folder (whole, renamed over the old one) and handed to the leaderboard client, which sends it once the
// server holds that best.
//
// The runtime reads its clock through the recorder, kept to whole milliseconds (the remainder goes to the
// next frame), so that a window's real frames replay exactly; the simulated clock's 10 ms frames are
// whole already and run the same as before.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "apps/tessaro/proof.hpp"
#include "apps/tessaro/proof_file.hpp"
#include "platform/data_directory.hpp"
#include "platform/run_journal.hpp"
#include "platform/runtime/runtime.hpp"
#include "platform/time.hpp"

namespace tessaro {
class Deplacemennt;
class Workers;
} // namespace tessaro

namespace tessaro::app {

class ProofRecorder {
  public:
    struct Config {
        std::string version;               // the game's
        std::string video;                 // the revive video's outcome, as a proof names it
        const KeyBindings* keys = nullptr; // the player's
        bool keep = true;                  // false: no proof is kept (a filming or a developer's run)
    };
    ProofRecorder(Config config, Clock& inner);

    // The runtime's services: its clock and its journal.
    Clock& clock() { return clock_; }
    RunJournal& journal() { return journal_; }

    // Once the runtime and its input exist: hooks the runtime's scene building and suspensions, and the
    // input's recorder (after the one already there). disk: the workers that write best.run off the frame
    // (none: in the frame); the runtime's log then outlives the recorder.
    void attach(Runtime& rt, EventInput& input, Calendar& calendar, DataDirectory& files, Workers* workers,
                Workers* disk = nullptr);
    // Call after each frame: finds this frame's game over.
    void afterFrame();

    // The last proof made (a new best's), for tools and tests.
    const std::string& lastProof() const { return lastProof_; }
    int proofsWritten() const { return written_; }

  private:
    class QuantisedClock : public Clock {
      public:
        QuantisedClock(ProofRecorder& owner, Clock& inner) : owner_(owner), inner_(inner) {}
        double beginFrame(int targetFrameRate) override;

      private:
        ProofRecorder& owner_;
        Clock& inner_;
        double carry_ = 0;
    };

    void sceneBuilding();
    void event(const InputEvent& e);
    void suspended(bool on);
    void frameTime(uint16_t ms);
    void gameOver(int32_t score);
    PrefRows savedValues() const;

    Config config_;
    QuantisedClock clock_;
    FrameJournal journal_;
    Runtime* rt_ = nullptr;
    EventInput* input_ = nullptr;
    Calendar* calendar_ = nullptr;
    Workers* workers_ = nullptr;
    std::unique_ptr<ProofFile> file_;

    // The scene under way.
    bool recording_ = false; // false once the scene outgrew a proof's bounds, or before any
    int64_t base_ = 0;       // the frame counter as the scene was built
    Proof draft_;            // its beginning, as the scene was built
    TimesWriter times_;
    std::vector<InputEvent> events_;
    std::vector<std::pair<int64_t, bool>> suspends_;
    int32_t best_ = 0; // the best score before the scene's next game over
    int64_t lastGameOverStep_ = -1;
    Deplacemennt* player_ = nullptr;
    int64_t playerLoad_ = -1; // the scene load the player was found in
    std::string lastProof_;
    int written_ = 0;
};

} // namespace tessaro::app
