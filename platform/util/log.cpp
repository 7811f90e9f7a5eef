/*
 * Passes log lines to the registered sinks and builds lines in a fixed buffer. The sink table is
 * guarded by a mutex, and each change to it recomputes lowest_, the one value read without the
 * lock, so that write can drop unwanted lines before locking.
 */
#include "platform/util/log.hpp"

#include <algorithm>
#include <cstring>

namespace tessaro {

const char* levelName(LogLevel level) {
    switch (level) {
    case LogLevel::Debug:
        return "debug";
    case LogLevel::Info:
        return "info";
    case LogLevel::Warning:
        return "warning";
    case LogLevel::Error:
        return "error";
    case LogLevel::Console:
        return "console";
    }
    return "?";
}

bool parseLogLevel(std::string_view name, LogLevel& out) {
    // Console is not in the list, so the name "console" is refused. On failure out keeps its old
    // value.
    for (LogLevel level : {LogLevel::Debug, LogLevel::Info, LogLevel::Warning, LogLevel::Error})
        if (name == levelName(level)) {
            out = level;
            return true;
        }
    return false;
}

LogLine& LogLine::operator<<(std::string_view text) {
    // Copies what fits: with 1020 of 1024 bytes used, a 10-byte text adds 4. The cut counts bytes,
    // so it may split a UTF-8 character.
    size_t n = std::min(text.size(), sizeof(buffer_) - size_);
    if (n == 0) // an empty view may carry no pointer at all, which memcpy must not be given
        return *this;
    std::memcpy(buffer_ + size_, text.data(), n);
    size_ += n;
    return *this;
}

// A number that does not fit in what is left of the line is left out whole.
template <class Number> LogLine& LogLine::appendChars(Number value) {
    auto r = std::to_chars(buffer_ + size_, buffer_ + sizeof(buffer_), value);
    if (r.ec == std::errc())
        size_ = static_cast<size_t>(r.ptr - buffer_);
    return *this;
}

LogLine& LogLine::operator<<(int64_t value) {
    return appendChars(value);
}

LogLine& LogLine::operator<<(float value) {
    // formatFloat returns 0 when the number does not fit, which leaves the line as it was.
    size_ += formatFloat(buffer_ + size_, sizeof(buffer_) - size_, value);
    return *this;
}

LogLine& LogLine::operator<<(double value) {
    return appendChars(value);
}

size_t formatFloat(char* out, size_t capacity, float value) {
    auto r = std::to_chars(out, out + capacity, value);
    // The text gets no terminating zero; callers must use the returned length.
    return r.ec == std::errc() ? static_cast<size_t>(r.ptr - out) : 0;
}

void Log::write(LogLevel level, std::string_view line) {
    if (!enabled(level))
        return;
    const int rank = severity(level);
    // Held while the sinks run, and the mutex is not recursive: a sink must not log to this Log,
    // or add or remove sinks, from inside its own write.
    std::lock_guard lock(mutex_);
    for (const Slot& slot : sinks_)
        if (slot.sink && rank >= slot.from)
            slot.sink->write(level, line);
}

void Log::alert(std::string_view line) {
    std::lock_guard lock(mutex_);
    for (const Slot& slot : sinks_)
        if (slot.sink)
            slot.sink->alert(line);
}

LogLevel Log::lowestLevel() const {
    // kNoSink has the same number as LogLevel::Console, so without the test below an empty log
    // would report Console.
    const int lowest = lowest_.load(std::memory_order_relaxed);
    return lowest >= kNoSink ? LogLevel::Error : static_cast<LogLevel>(lowest);
}

void Log::updateLowest() {
    int lowest = kNoSink;
    for (const Slot& slot : sinks_)
        if (slot.sink)
            lowest = std::min(lowest, slot.from);
    // Relaxed order is enough because this is only a first filter: write checks each slot again
    // under the lock.
    lowest_.store(lowest, std::memory_order_relaxed);
}

void Log::addSink(LogSink* sink, LogLevel from) {
    std::lock_guard lock(mutex_);
    // The first free slot is only remembered while the scan goes on, since the same sink may sit
    // in a later slot and must not be entered twice.
    Slot* free = nullptr;
    for (Slot& slot : sinks_) {
        if (slot.sink == sink) {
            slot.from = severity(from);
            updateLowest();
            return;
        }
        if (!slot.sink && !free)
            free = &slot;
    }
    if (free)
        *free = {sink, severity(from)};
    updateLowest();
}

// Taking the lock waits for any write in progress, so after this returns the log no longer uses
// the sink. The log does not own its sinks and never deletes them.
void Log::removeSink(LogSink* sink) {
    std::lock_guard lock(mutex_);
    for (Slot& slot : sinks_)
        if (slot.sink == sink)
            slot = {};
    updateLowest();
}

} // namespace tessaro
