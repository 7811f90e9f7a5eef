#pragma once
// How a recorded run was set up, as the lines before its events say it (--record writes them, --input
// reads them back), and how long it ran, as its last line says. One line each, those known:
//   seed N                            the random seed
//   clock YYYY-MM-DD HH:MM:SS         the local time at start
//   advance-hours H                   the clock's step between scene loads
//   video OUTCOME                     the revive video's: rewarded, skipped, failed or none
//   frames N                          (after the events) the frames it played
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/calendar.hpp"

namespace tessaro {

struct RecordingSetup {
    std::optional<uint64_t> seed;
    std::optional<LocalDateTime> clock;
    std::optional<double> advanceHours;
    std::optional<std::string> video;
    std::optional<int64_t> frames;
};

// The lines before the events: the seed, the clock, the clock's step and the video, those given.
std::string formatRecordingHeader(const RecordingSetup& setup);
// The line after the events.
std::string formatRecordingEnd(int64_t frames);

// Reads one line of a recording into setup. False: the line is none of these (an event, a comment).
// True with error set ("bad seed"): it is one, and its value cannot be used (setup keeps the one before).
bool readRecordingSetupLine(std::string_view line, RecordingSetup& setup, std::string& error);

} // namespace tessaro
