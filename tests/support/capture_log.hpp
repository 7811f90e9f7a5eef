/*
 * Registers with a Log for its own lifetime, copies each line it receives into a list under a
 * mutex, and lets a test search that list.
 */
#pragma once
// A log sink that keeps every line, for assertions in tests.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/util/log.hpp"

namespace tessaro::test {

class CaptureLog : public LogSink {
  public:
    // The Log must outlive this object, because the destructor uses it to unregister.
    explicit CaptureLog(Log& log) : log_(log) { log_.addSink(this); }
    ~CaptureLog() override { log_.removeSink(this); }
    void write(LogLevel level, std::string_view line) override {
        std::lock_guard lock(mutex_);
        lines.push_back({level, std::string(line)});
    }
    // Takes no lock here: count locks the same mutex, which is not recursive.
    bool has(std::string_view text) const { return count(text) > 0; }
    bool has(LogLevel level, std::string_view text) const {
        std::lock_guard lock(mutex_);
        return std::any_of(lines.begin(), lines.end(),
                           [&](auto& l) { return l.level == level && l.text == text; });
    }
    size_t count(std::string_view text) const {
        std::lock_guard lock(mutex_);
        return static_cast<size_t>(
            std::count_if(lines.begin(), lines.end(), [&](auto& l) { return l.text == text; }));
    }
    // Matches part of a line, where has and count compare the whole text: "disk" finds "disk full"
    // only here.
    bool contains(std::string_view fragment) const {
        std::lock_guard lock(mutex_);
        return std::any_of(lines.begin(), lines.end(),
                           [&](auto& l) { return l.text.find(fragment) != std::string::npos; });
    }
    void clear() {
        std::lock_guard lock(mutex_);
        lines.clear();
    }
    struct Line {
        LogLevel level;
        std::string text;
    };
    // Direct reads bypass the mutex, so make them only while no other thread can log.
    std::vector<Line> lines;

  private:
    Log& log_;
    mutable std::mutex mutex_;
};

} // namespace tessaro::test
