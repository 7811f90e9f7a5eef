#pragma once
// What came into a run from outside its inputs and its saved state: the results of the leaderboard's
// exchanges as the frame step took them. Kept with the frame that took them, so that a replay of the run
// hands the same results to the same frames without the server (a run's proof, or watching one).
//
// A component that takes outside results notes what it took, on a channel of its own, in a text of its
// own making, only when something happened; replaying, it takes instead what was noted for the frame at
// hand (nothing: nothing happened then).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessaro {

class Time;

class RunJournal {
  public:
    virtual ~RunJournal() = default;
    virtual bool replaying() const = 0;
    // Recording: this frame took what the text says.
    virtual void note(std::string_view channel, std::string_view text) = 0;
    // Replaying: the next text noted on the channel at this frame, or nullopt.
    virtual std::optional<std::string> take(std::string_view channel) = 0;
};

// The journal of a run, stamped with the frame counter of its time (a note made while a scene is built,
// before its first frame, carries the frame before it).
class FrameJournal : public RunJournal {
  public:
    struct Entry {
        int64_t frame = 0;
        std::string channel;
        std::string text;
    };
    explicit FrameJournal(bool replay, const Time* time = nullptr) : time_(time), replay_(replay) {}
    void follow(const Time* time) { time_ = time; } // the runtime's, once it exists
    bool replaying() const override { return replay_; }
    void note(std::string_view channel, std::string_view text) override;
    std::optional<std::string> take(std::string_view channel) override;

    // Recording: what was noted, oldest first (the owner may move it away). Replaying: what is still to
    // be taken, in frame order; entries of frames gone by are passed over.
    std::vector<Entry> entries;

  private:
    int64_t frame() const;
    const Time* time_;
    bool replay_;
    size_t next_ = 0; // replaying: the first entry not taken nor passed over
};

} // namespace tessaro
