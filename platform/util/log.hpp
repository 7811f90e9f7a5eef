#pragma once
// The debug log (debug, information, warning, error) and the console. Lines are passed through
// verbatim: outside texts are data here, never format strings. Writing a line allocates nothing.
#include <atomic>
#include <charconv>
#include <concepts>
#include <cstdint>
#include <mutex>
#include <string_view>

namespace tessaro {

// Debug holds the designers' chatter: lines written every frame or step, values dumped to look at. The
// game's log leaves them out unless asked for, so they must cost nothing then (see Log::debug).
enum class LogLevel { Debug, Info, Warning, Error, Console };

const char* levelName(LogLevel level);
// "debug", "info", "warning" or "error": the levels a sink can be asked to start from.
bool parseLogLevel(std::string_view name, LogLevel& out);
// How a level ranks when a sink takes lines from a level up: console lines count as information.
constexpr int severity(LogLevel level) {
    return static_cast<int>(level == LogLevel::Console ? LogLevel::Info : level);
}

class LogSink {
  public:
    virtual ~LogSink() = default;
    virtual void write(LogLevel level, std::string_view line) = 0;
    // An error line the user must see (the progress cannot be saved, a file they named cannot be used).
    // A terminal shows these even when it shows nothing else; by default it is a line like any other.
    virtual void alert(std::string_view line) { write(LogLevel::Error, line); }
};

// Builds one line in a fixed buffer (longer lines are cut), so that per-frame lines cost no allocation.
class LogLine {
  public:
    LogLine& operator<<(std::string_view text);
    LogLine& operator<<(const char* text) { return *this << std::string_view(text ? text : "(null)"); }
    LogLine& operator<<(int64_t value);
    LogLine& operator<<(int value) { return *this << static_cast<int64_t>(value); }
    LogLine& operator<<(float value);
    LogLine& operator<<(double value);
    LogLine& operator<<(bool value) { return *this << (value ? "True" : "False"); }
    std::string_view view() const { return {buffer_, size_}; }
    operator std::string_view() const { return view(); }

  private:
    template <class Number> LogLine& appendChars(Number value);
    char buffer_[1024];
    size_t size_ = 0;
};

// Formats a float the way the game shows decimals: shortest text that reads back the same value.
size_t formatFloat(char* out, size_t capacity, float value);

class Log {
  public:
    void debug(std::string_view line) { write(LogLevel::Debug, line); }
    // A debug line with values in it is built only when a sink takes debug lines:
    //   log.debug([&](LogLine& l) { l << TapCount; });
    template <class Build>
    requires std::invocable<Build&, LogLine&>
    void debug(Build&& build) {
        if (!enabled(LogLevel::Debug))
            return;
        LogLine line;
        build(line);
        write(LogLevel::Debug, line.view());
    }
    // A line built beforehand would be built, numbers formatted, with debug off too: use the form above.
    void debug(const LogLine&) = delete;
    void info(std::string_view line) { write(LogLevel::Info, line); }
    void warning(std::string_view line) { write(LogLevel::Warning, line); }
    void error(std::string_view line) { write(LogLevel::Error, line); }
    void console(std::string_view line) { write(LogLevel::Console, line); }
    void write(LogLevel level, std::string_view line);
    // An error the user must see, not only the log: see LogSink::alert.
    void alert(std::string_view line);

    // Whether some sink takes lines of this level: a cheap test, without the lock.
    bool enabled(LogLevel level) const { return severity(level) >= lowest_.load(std::memory_order_relaxed); }
    // The lowest level some sink takes (Error when there is no sink, though nothing is written then).
    LogLevel lowestLevel() const;

    // Several sinks can listen (a file, the terminal, a test capture), each taking the lines from its
    // level up (alerts reach them all); they are called under one lock, since leaderboard workers log
    // from their own threads. Adding a sink already there changes its level.
    void addSink(LogSink* sink, LogLevel from = LogLevel::Debug);
    void removeSink(LogSink* sink);

  private:
    static constexpr int kNoSink = severity(LogLevel::Error) + 1;
    void updateLowest(); // under the lock
    struct Slot {
        LogSink* sink = nullptr;
        int from = 0; // the severity it takes lines from
    };
    std::mutex mutex_;
    Slot sinks_[8];
    std::atomic<int> lowest_{kNoSink};
};

} // namespace tessaro
