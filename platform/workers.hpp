#pragma once
// Worker threads for the game logic's blocking work (the leaderboard's exchanges with its server).
//
// Jobs run in lanes, one lane per kind of work: a lane runs one job at a time, so a slow peer can never
// make jobs pile up. A job submitted while its lane is busy waits for it; a later one replaces the one
// waiting, which is dropped unrun (its closure is destroyed, so what it captured is released). Jobs
// never touch scene objects, widgets or the saved preferences: they publish their results and raise
// atomic flags that the main thread reads.
//
// The service belongs to main (or a test), next to the Network, and outlives every Runtime that uses
// it; it must go before the Network and anything else its jobs use. Stopping it drops the waiting jobs
// and waits for the running ones, each of which ends within its own time-outs.
//
// Users also keep state here that must outlive a scene but not the process (shared<T>()), the way an
// Asio io_context keeps its services.
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string_view>
#include <typeindex>
#include <typeinfo>

namespace tessaro {

class Workers {
  public:
    using Job = std::function<void()>;
    enum class Submitted {
        Started, // the job runs now
        Waiting, // its lane is busy: it runs when the lane is free, unless replaced first
        Refused, // the service is stopping, or no thread could be started; the job is dropped
    };

    virtual ~Workers() = default;

    // Thread-safe.
    virtual Submitted submit(std::string_view lane, Job job) = 0;
    // Jobs running now, over every lane (waiting ones not counted).
    virtual int running() const = 0;
    // Drops the waiting jobs, refuses new ones and returns once no job runs. Idempotent.
    virtual void stop() = 0;

    // The one T of this service, made on first use (T default-constructible); thread-safe.
    template <class T> std::shared_ptr<T> shared() {
        std::lock_guard lock(sharedMutex_);
        auto& slot = shared_[std::type_index(typeid(T))];
        if (!slot)
            slot = std::make_shared<T>();
        return std::static_pointer_cast<T>(slot);
    }

  private:
    std::mutex sharedMutex_;
    std::map<std::type_index, std::shared_ptr<void>> shared_;
};

} // namespace tessaro
