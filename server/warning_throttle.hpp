#pragma once
// Warnings about client addresses (refusals, time-outs), at most one line per address per interval: a
// client refused thousands of times a second costs the log one line, and one more once the interval is
// over to say how many were left out. The addresses tracked are capped; past the cap, warnings about
// other addresses are counted together. Thread-safe: every event loop writes through one throttle.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/util/log.hpp"

namespace tessaro::server {

class WarningThrottle {
  public:
    WarningThrottle(Log& log, std::chrono::milliseconds interval, size_t maxAddresses);

    // Writes the line unless a line about this address was written less than an interval ago; then it
    // is only counted. now never goes backwards.
    void warn(const std::string& key, std::string_view line, std::chrono::milliseconds now);
    // Writes the counts of the intervals that are over and forgets their addresses; call it at least
    // once an interval.
    void flush(std::chrono::milliseconds now);

  private:
    struct Entry {
        std::chrono::milliseconds start{0}; // when the line of this interval was written
        uint64_t dropped = 0;
    };
    void writeDropped(const std::string& key, uint64_t dropped);

    Log& log_;
    std::chrono::milliseconds interval_;
    size_t maxAddresses_;
    std::mutex mutex_;
    std::unordered_map<std::string, Entry> entries_;
    uint64_t othersDropped_ = 0; // about addresses past the cap, since the last flush
};

} // namespace tessaro::server
