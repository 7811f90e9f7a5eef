#pragma once
// The debug log (information, warning, error) and the console. Lines are passed through verbatim:
// outside texts are data here, never format strings. Writing a line allocates nothing.
#include <charconv>
#include <cstdint>
#include <mutex>
#include <string_view>

namespace tessaro {

enum class LogLevel { Info, Warning, Error, Console };

const char* levelName(LogLevel level);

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
    void info(std::string_view line) { write(LogLevel::Info, line); }
    void warning(std::string_view line) { write(LogLevel::Warning, line); }
    void error(std::string_view line) { write(LogLevel::Error, line); }
    void console(std::string_view line) { write(LogLevel::Console, line); }
    void write(LogLevel level, std::string_view line);
    // An error the user must see, not only the log: see LogSink::alert.
    void alert(std::string_view line);

    // Several sinks can listen (a file, the terminal, a test capture); they are called under one lock,
    // since leaderboard workers log from their own threads.
    void addSink(LogSink* sink);
    void removeSink(LogSink* sink);

  private:
    std::mutex mutex_;
    LogSink* sinks_[8] = {};
};

} // namespace tessaro
