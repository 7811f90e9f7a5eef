/*
 * Test doubles that let a protocol exchange run without sockets or real waiting. A test builds a
 * FakeConnection from steps, passes it to the code under test together with the log of a
 * CaptureLog, and then reads what both recorded. Time passes only where a FakeClock is set on the
 * connection, and the same clock must be given to the client's settings for deadlines to see it.
 * Code that takes ownership of its connection gets a BorrowedConnection around the test's own.
 */
#pragma once
// A scripted server for protocol tests: each receive plays the next step of the script (bytes, a close,
// silence or an error) and every send is recorded. Past the end of the script the server is silent.
#include <algorithm>
#include <cstring>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "platform/net.hpp"
#include "platform/util/log.hpp"

namespace tessaro::testing {

struct Step {
    enum Kind { Data, Close, Silence, Fail } kind = Data;
    std::string bytes;
};

inline Step data(std::string bytes) {
    return {Step::Data, std::move(bytes)};
}
inline Step closed() {
    return {Step::Close, {}};
}
inline Step silence() {
    return {Step::Silence, {}};
}

class FakeClock final : public NetClock {
  public:
    std::chrono::milliseconds now() const override { return now_; }
    void advance(std::chrono::milliseconds by) { now_ += by; }

  private:
    // Starts at 1000 rather than 0, so a deadline of 3000 ms falls at 4000: only differences
    // between two readings mean anything.
    std::chrono::milliseconds now_{1000};
};

class FakeConnection final : public Connection {
  public:
    explicit FakeConnection(std::vector<Step> script = {}) : script_(script.begin(), script.end()) {}

    void play(Step step) { script_.push_back(std::move(step)); }

    NetResult send(std::string_view data, std::chrono::milliseconds timeout) override {
        lastTimeout = timeout;
        // Returns before recording, so sent stays empty when sends fail.
        if (failSends)
            return {NetStatus::Failed, 0, 0};
        sent += data;
        sends.emplace_back(data);
        return {NetStatus::Ok, data.size(), 0};
    }

    NetResult receive(char* buffer, size_t capacity, std::chrono::milliseconds timeout) override {
        ++receives;
        largestAsk = std::max(largestAsk, capacity);
        lastTimeout = timeout;
        // Charged on every call, before the step is looked at; a silence adds the whole time-out
        // on top.
        if (clock)
            clock->advance(perReceive);
        if (script_.empty() || script_.front().kind == Step::Silence) {
            // A scripted silence lasts for one receive and the step after it plays next, whereas
            // an empty script stays silent for good.
            if (!script_.empty())
                script_.pop_front();
            if (clock)
                clock->advance(timeout);
            return {NetStatus::TimedOut, 0, 0};
        }
        Step& step = script_.front();
        if (step.kind == Step::Close)
            return {NetStatus::Closed, 0, 0}; // stays closed
        if (step.kind == Step::Fail) {
            script_.pop_front();
            return {NetStatus::Failed, 0, 104};
        }
        // A step larger than the buffer is spread over several receives: what did not fit stays at
        // the front of the script.
        size_t n = std::min(capacity, step.bytes.size());
        std::memcpy(buffer, step.bytes.data(), n);
        step.bytes.erase(0, n);
        if (step.bytes.empty())
            script_.pop_front();
        return {NetStatus::Ok, n, 0};
    }

    // Only noted: the script can still be played afterwards.
    void close() override { closedByClient = true; }

    std::string sent;
    std::vector<std::string> sends;
    size_t receives = 0;
    size_t largestAsk = 0;
    std::chrono::milliseconds lastTimeout{0};
    bool failSends = false;
    bool closedByClient = false;
    FakeClock* clock = nullptr;
    std::chrono::milliseconds perReceive{0};

  private:
    std::deque<Step> script_;
};

// Hands a test-owned connection to code that wants to own one.
class BorrowedConnection final : public Connection {
  public:
    // Keeps a reference, so the target must outlive this wrapper. Destroying the wrapper does not
    // close the target; only close() is passed on.
    explicit BorrowedConnection(Connection& target) : target_(target) {}
    NetResult send(std::string_view data, std::chrono::milliseconds timeout) override {
        return target_.send(data, timeout);
    }
    NetResult receive(char* buffer, size_t capacity, std::chrono::milliseconds timeout) override {
        return target_.receive(buffer, capacity, timeout);
    }
    void close() override { target_.close(); }

  private:
    Connection& target_;
};

// Collects every line written to a Log.
class CaptureLog final : public LogSink {
  public:
    CaptureLog() { log.addSink(this); }
    ~CaptureLog() override { log.removeSink(this); }
    // The log holds a pointer to this sink, which a copy would not match.
    CaptureLog(const CaptureLog&) = delete;
    CaptureLog& operator=(const CaptureLog&) = delete;

    void write(LogLevel level, std::string_view line) override {
        lines.emplace_back(level, std::string(line));
    }

    // Matches the whole line, not a part of it.
    size_t count(LogLevel level, std::string_view line) const {
        return static_cast<size_t>(std::count_if(
            lines.begin(), lines.end(), [&](const auto& l) { return l.first == level && l.second == line; }));
    }
    size_t count(LogLevel level) const {
        return static_cast<size_t>(
            std::count_if(lines.begin(), lines.end(), [&](const auto& l) { return l.first == level; }));
    }

    Log log;
    std::vector<std::pair<LogLevel, std::string>> lines;
};

} // namespace tessaro::testing
