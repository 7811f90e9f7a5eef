/*
 * Keeps one entry per key: when its last line was written and how many lines have been held back
 * since. warn() and flush() both report that count once the interval has passed, and both hold the
 * mutex throughout, log writes included. writeDropped() takes no lock itself, so it must stay free
 * of calls back into either.
 */
#include "server/warning_throttle.hpp"

namespace tessaro::server {

WarningThrottle::WarningThrottle(Log& log, std::chrono::milliseconds interval, size_t maxAddresses)
    : log_(log), interval_(interval), maxAddresses_(maxAddresses < 1 ? 1 : maxAddresses) {}

void WarningThrottle::writeDropped(const std::string& key, uint64_t dropped) {
    LogLine line;
    line << key << ": " << static_cast<int64_t>(dropped) << " more warnings dropped within "
         << static_cast<double>(interval_.count()) / 1000 << " s";
    log_.warning(line);
}

void WarningThrottle::warn(const std::string& key, std::string_view line, std::chrono::milliseconds now) {
    std::lock_guard lock(mutex_);
    auto it = entries_.find(key);
    if (it == entries_.end()) {
        // At the cap a new key is turned away even if old entries have expired; only flush() makes
        // room.
        if (entries_.size() >= maxAddresses_) {
            ++othersDropped_;
            return;
        }
        it = entries_.emplace(key, Entry{now, 0}).first;
    } else if (now - it->second.start < interval_) {
        ++it->second.dropped;
        return;
    } else {
        if (it->second.dropped > 0)
            writeDropped(key, it->second.dropped);
        // The new interval starts now: at 1000 ms, lines written at 0 and 1500 make the next due
        // at 2500.
        it->second = {now, 0};
    }
    log_.warning(line);
}

void WarningThrottle::flush(std::chrono::milliseconds now) {
    std::lock_guard lock(mutex_);
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (now - it->second.start < interval_) {
            ++it;
            continue;
        }
        if (it->second.dropped > 0)
            writeDropped(it->first, it->second.dropped);
        it = entries_.erase(it);
    }
    if (othersDropped_ > 0) {
        LogLine line;
        line << static_cast<int64_t>(othersDropped_) << " warnings about other addresses dropped";
        log_.warning(line);
        othersDropped_ = 0;
    }
}

} // namespace tessaro::server
