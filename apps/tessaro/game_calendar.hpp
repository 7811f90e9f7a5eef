#pragma once
// The local time the game sees. From a given start (--clock, or the moment a headless run begins) it runs
// with the game's own clock, so a headless run and its replay see the same times; otherwise it is the
// system's. Either way --advance-hours moves it at every scene load.
#include <optional>

#include "platform/calendar.hpp"
#include "platform/time.hpp"

namespace tessaro::app {

class GameCalendar : public Calendar {
  public:
    // start: none for the system clock.
    explicit GameCalendar(std::optional<LocalDateTime> start) : start_(start) {}
    // The game's clock, once the runtime exists (real time: the simulated one when headless).
    void follow(const Time* time) { time_ = time; }
    void advanceHours(double hours) { offsetSeconds_ += static_cast<int64_t>(hours * 3600); }
    // From now on the time is `start` plus the game's real time (a window's, at each scene load).
    void rebase(LocalDateTime start) { start_ = start; }
    LocalDateTime now() const override {
        LocalDateTime base =
            start_ ? start_->plusSeconds(static_cast<int64_t>(time_ ? time_->realTimePrecise() : 0))
                   : system_.now();
        return base.plusSeconds(offsetSeconds_);
    }

  private:
    std::optional<LocalDateTime> start_;
    const Time* time_ = nullptr;
    int64_t offsetSeconds_ = 0;
    SystemCalendar system_;
};

} // namespace tessaro::app
