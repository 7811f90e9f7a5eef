#pragma once
// Timed sequences as C++20 coroutines. A component starts one with startSequence(); it runs at once up
// to its first wait, then the frame loop resumes it. Sequences belong to their component: they stop when
// it is destroyed or its object is deactivated, and die with the scene.
//
//   Sequence Spinner::rotateEnd() { co_await WaitGameSeconds{3}; isRotating = false; }
#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tessaro {

class Component;
class SequenceRunner;

struct WaitGameSeconds {
    float seconds;
};
struct WaitRealSeconds {
    float seconds;
};
struct WaitEndOfFrame {};
struct WaitFrame {};

enum class WaitKind : uint8_t { None, Frame, GameSeconds, RealSeconds, EndOfFrame };

class Sequence {
  public:
    struct promise_type {
        // Frames come from a recycling pool, so restarting sequences in steady state allocates nothing.
        static void* operator new(std::size_t size);
        static void operator delete(void* p, std::size_t size);

        Sequence get_return_object() {
            return Sequence(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();

        struct Awaiter {
            promise_type* p;
            bool await_ready() const noexcept { return false; }
            void await_suspend(std::coroutine_handle<>) const noexcept {}
            void await_resume() const noexcept {}
        };
        Awaiter await_transform(WaitGameSeconds w);
        Awaiter await_transform(WaitRealSeconds w);
        Awaiter await_transform(WaitEndOfFrame);
        Awaiter await_transform(WaitFrame);

        SequenceRunner* runner = nullptr;
        WaitKind kind = WaitKind::None;
        double until = 0;
        int64_t sinceFrame = 0;
        bool failed = false;
    };

    Sequence(Sequence&& o) noexcept : h_(o.h_) { o.h_ = {}; }
    Sequence& operator=(Sequence&&) = delete;
    ~Sequence() {
        if (h_)
            h_.destroy();
    }
    std::coroutine_handle<promise_type> release() {
        auto h = h_;
        h_ = {};
        return h;
    }

  private:
    explicit Sequence(std::coroutine_handle<promise_type> h) : h_(h) {}
    std::coroutine_handle<promise_type> h_;
};

// Identifies a started sequence; 0 is "none".
using SequenceId = uint32_t;

class Time;
class Log;

class SequenceRunner {
  public:
    // log: where a sequence that stops on an exception is reported (none: silently).
    explicit SequenceRunner(const Time& time, Log* log = nullptr);
    ~SequenceRunner();
    SequenceRunner(const SequenceRunner&) = delete;
    SequenceRunner& operator=(const SequenceRunner&) = delete;

    SequenceId start(Component* owner, Sequence seq);
    void stop(SequenceId id);
    void stopAll(const Component* owner);
    // Resume what is due after the frame step, and at the end of the frame.
    void resumeAfterFrame();
    void resumeEndOfFrame();
    std::size_t running() const;
    const Time& time() const { return time_; }
    int64_t frame() const;

  private:
    using Handle = std::coroutine_handle<Sequence::promise_type>;
    struct Entry {
        Component* owner;
        Handle h;
        SequenceId id;
        bool stopped;
        bool active;
    };
    void resume(Entry& e);
    void resumePass(bool endOfFrame);
    void compact();
    // Stops the entries `match` picks: a suspended one at once, one resuming now when it next waits.
    template <class Match> void stopWhere(Match match);
    const Time& time_;
    Log* log_;
    std::vector<Entry> entries_;
    SequenceId nextId_ = 1;
    int depth_ = 0;
    bool needsCompact_ = false;
};

} // namespace tessaro
