#pragma once
// A run's proof: what replays one scene of a game exactly, from the scene's start to a game over, so that
// anyone with the same game can check the score it claims. A UTF-8 text file of "\n"-ended lines:
//
//     tessaro-proof 1                         the format (first line, exactly)
//     version 1.0                             the game's version (second line)
//     pseudo runner01                         the public pseudo whose run it is, as the game over found it
//     seed 3                                  the run's seed
//     clock 2027-01-03 09:12:00               the local time as the scene was built
//     video none                              the revive video's outcome
//     bind steer_left = left pad_left         the player's keys, where they differ from the game's
//     state time ...                          the clocks as the scene took them over (see formatProof)
//     state random S0 S1                      the random draws' position
//     state screen W H | state pointer X Y over|away | state play keys|pointer FINGER TAPS
//     state key NAME held|up                  the keys met before, in the order met
//     state touch FINGER X Y PHASE 0|1        a touch down as the scene was built
//     state hover X Y over|away               the window's mouse
//     state handover NOTE                     what the scene before told it (PLAY AGAIN's)
//     pref KEY int|float|text VALUE           every saved value the scene starts from (KEY: \s for a space)
//     score 412                               the score the game ended with
//     frames 5230                             the frames from the scene's start to that game over
//     times A{5229}G                          each frame's real length in milliseconds (see below)
//     12 key down d                           the input, as --record writes it (frame 1: the first)
//     40 net leaderboard c1 m0 t\nrow ...     what the frame step took from the server's exchanges
//     900 suspend | 950 resume                the window lost or got back the focus, before that frame
//
// Text values (pseudo, text prefs, net) escape what would break a line (platform/util/line_text.hpp). A
// proof holds no id, no friends, no rank: nothing that would let anyone upload as the player (the pseudo
// is public; "Name" is among the prefs when the scene started with one). The game's score history is one
// value, under the last game's key, holding the sum the average is made from.
//
// Times: one character a frame, "0"-"9", "A"-"Z", "a"-"z" for 0 to 61 ms, "(N)" for N ms, and "{N}"
// for N more frames of the length before it. A window's clock is kept to whole milliseconds (the
// remainder goes to the next frame), so its frames replay exactly; 10 ms frames run-length encode.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/calendar.hpp"
#include "platform/input_events.hpp"
#include "platform/key_bindings.hpp"
#include "platform/preferences.hpp"
#include "platform/run_journal.hpp"
#include "platform/runtime/runtime.hpp"

namespace tessaro::app {

inline constexpr std::string_view kProofFormat = "tessaro-proof 1";
inline constexpr std::string_view kProofFile = "best.run";
// What a verifier takes on: the file's size, and an hour of game time at the game's 100 frames a second.
inline constexpr size_t kMaxProofBytes = 1 << 20;
inline constexpr int64_t kMaxProofFrames = 360000;
inline constexpr int64_t kMaxProofMilliseconds = 3600 * 1000;
// More events than a hand or a pad can make in one frame.
inline constexpr int kMaxEventsPerFrame = 256;
// A frame at least this long counts as a third of a second in the runtime (see Runtime::frame).
inline constexpr uint16_t kLongestFrameMs = 334;

struct Proof {
    std::string version;
    std::string pseudo;
    uint64_t seed = 1;
    LocalDateTime clock;
    std::string video = "none";
    std::vector<std::string> bindings; // keys.conf lines
    CarriedState carried;
    EventInput::Carried input;
    PrefRows prefs;
    int32_t score = 0;
    int64_t frames = 0;
    std::vector<uint16_t> times;                    // ms, one a frame
    std::vector<InputEvent> events;                 // frame 1: the scene's first
    std::vector<FrameJournal::Entry> net;           // frame 0: while the scene was built
    std::vector<std::pair<int64_t, bool>> suspends; // before that frame: suspended (true) or back
};

std::string formatProof(const Proof& proof);

// Reads a proof within the bounds above, of the game's version when one is given. On refusal, reason is
// one of: "too large", "not a proof", "another version", "malformed line N", "too long",
// "too many events", "incomplete" (a line missing or twice).
std::optional<Proof> parseProof(std::string_view text, std::string& reason,
                                std::string_view expectedVersion = {});

// The times line's characters for frames of these lengths, and back: decoding appends what a line holds
// (false for a broken code; past a proof's frames it stops, and the proof is found too long).
std::string encodeTimes(const std::vector<uint16_t>& times);
bool decodeTimes(std::string_view text, std::vector<uint16_t>& times);

// Keeps a run's frame times as they come, run-length encoded (no memory per frame of a steady run).
class TimesWriter {
  public:
    void add(uint16_t ms);
    std::string text() const; // what is written so far, as a times line's characters
    void clear() { *this = {}; }
    int64_t frames() const { return frames_; }
    int64_t milliseconds() const { return milliseconds_; }

  private:
    std::string done_;
    uint16_t last_ = 0;
    int64_t run_ = 0; // frames of `last_` not yet in done_
    int64_t frames_ = 0, milliseconds_ = 0;
};

// The player's keys where they differ from the game's own, as keys.conf lines.
std::vector<std::string> bindingLines(const KeyBindings& keys);

} // namespace tessaro::app
