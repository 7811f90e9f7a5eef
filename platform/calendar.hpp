#pragma once
// Local date and time, with the game's text form "dd/MM/yyyy HH:mm:ss" (the general date-and-time form
// of the players' culture) and its parser.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tessaro {

struct LocalDateTime {
    int year = 2000, month = 1, day = 1, hour = 0, minute = 0, second = 0;
    // Seconds since 1970-01-01 00:00:00 of the same wall clock (no time zone arithmetic involved).
    int64_t wallSeconds() const;
    static LocalDateTime fromWallSeconds(int64_t s);
    bool operator==(const LocalDateTime&) const = default;
};

std::string formatDateTime(const LocalDateTime& t);
std::optional<LocalDateTime> parseDateTime(std::string_view text);

class Calendar {
  public:
    virtual ~Calendar() = default;
    virtual LocalDateTime now() const = 0;
};

class SystemCalendar : public Calendar {
  public:
    LocalDateTime now() const override;
};

// A calendar that stands still until moved (tests, replays).
class FixedCalendar : public Calendar {
  public:
    explicit FixedCalendar(LocalDateTime t = {2026, 1, 1, 12, 0, 0}) : t_(t) {}
    LocalDateTime now() const override { return t_; }
    void set(LocalDateTime t) { t_ = t; }
    void advanceMinutes(double m) {
        t_ = LocalDateTime::fromWallSeconds(t_.wallSeconds() + static_cast<int64_t>(m * 60));
    }

  private:
    LocalDateTime t_;
};

} // namespace tessaro
