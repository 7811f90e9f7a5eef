/*
 * Builds log lines in a fixed buffer and hands finished ones to the registered sinks. One mutex
 * guards both the sink table and the calls into the sinks, so a sink must not log through the same
 * Log or change its sinks while it is being called.
 */
#include "platform/log.hpp"

#include <algorithm>
#include <cstring>

namespace tessaro {

const char* levelName(LogLevel level) {
    switch (level) {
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

// With 1020 of the 1024 bytes used, "abcdef" adds only "abcd". No terminator is written; the
// length is in size_.
LogLine& LogLine::operator<<(std::string_view text) {
    size_t n = std::min(text.size(), sizeof(buffer_) - size_);
    std::memcpy(buffer_ + size_, text.data(), n);
    size_ += n;
    return *this;
}

// A number that does not fit in what is left of the line is left out whole.
template <class Number> LogLine& LogLine::appendChars(Number value) {
    auto r = std::to_chars(buffer_ + size_, buffer_ + sizeof(buffer_), value);
    // On failure size_ stays put, so whatever was written lies outside the view.
    if (r.ec == std::errc())
        size_ = static_cast<size_t>(r.ptr - buffer_);
    return *this;
}

LogLine& LogLine::operator<<(int64_t value) {
    return appendChars(value);
}

LogLine& LogLine::operator<<(float value) {
    size_ += formatFloat(buffer_ + size_, sizeof(buffer_) - size_, value);
    return *this;
}

LogLine& LogLine::operator<<(double value) {
    return appendChars(value);
}

// Returns the length without a terminator, or 0 when the text does not fit, which adds nothing to
// a LogLine.
size_t formatFloat(char* out, size_t capacity, float value) {
    auto r = std::to_chars(out, out + capacity, value);
    return r.ec == std::errc() ? static_cast<size_t>(r.ptr - out) : 0;
}

void Log::write(LogLevel level, std::string_view line) {
    std::lock_guard lock(mutex_);
    for (LogSink* sink : sinks_)
        if (sink)
            sink->write(level, line);
}

void Log::alert(std::string_view line) {
    std::lock_guard lock(mutex_);
    for (LogSink* sink : sinks_)
        if (sink)
            sink->alert(line);
}

// Only the pointer is kept, so a sink must be removed before it is destroyed. One added twice gets
// each line twice, and removeSink clears both slots.
void Log::addSink(LogSink* sink) {
    std::lock_guard lock(mutex_);
    for (LogSink*& slot : sinks_)
        if (!slot) {
            slot = sink;
            return;
        }
}

void Log::removeSink(LogSink* sink) {
    std::lock_guard lock(mutex_);
    for (LogSink*& slot : sinks_)
        if (slot == sink)
            slot = nullptr;
}

} // namespace tessaro
