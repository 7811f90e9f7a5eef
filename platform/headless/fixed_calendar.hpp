#pragma once
// A calendar that stands still until moved: tests, replays and runs given no calendar.
#include "platform/calendar.hpp"

namespace tessaro {

// A calendar that stands still until moved (tests, replays).
class FixedCalendar : public Calendar {
  public:
    explicit FixedCalendar(LocalDateTime t = {2026, 1, 1, 12, 0, 0}) : t_(t) {}
    LocalDateTime now() const override { return t_; }
    void set(LocalDateTime t) { t_ = t; }
    void advanceMinutes(double m) { t_ = t_.plusSeconds(static_cast<int64_t>(m * 60)); }

  private:
    LocalDateTime t_;
};

} // namespace tessaro
