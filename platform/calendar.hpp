#pragma once
// Local date and time, their text forms and exact parsers. A pattern is written with the letters
// dd (day), MM (month), yyyy (year), HH (hour), mm (minute) and ss (second), each field exactly that many
// digits, and any other character standing for itself. The saved form is "dd/MM/yyyy HH:mm:ss", the form
// the command line takes "yyyy-MM-dd HH:mm:ss".
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tessaro {

inline constexpr std::string_view kSavedTimePattern = "dd/MM/yyyy HH:mm:ss";
inline constexpr std::string_view kIsoTimePattern = "yyyy-MM-dd HH:mm:ss";

struct LocalDateTime {
    int year = 2000, month = 1, day = 1, hour = 0, minute = 0, second = 0;
    // Seconds since 1970-01-01 00:00:00 of the same wall clock (no time zone arithmetic involved).
    int64_t wallSeconds() const;
    static LocalDateTime fromWallSeconds(int64_t s);
    LocalDateTime plusSeconds(int64_t s) const { return fromWallSeconds(wallSeconds() + s); }
    bool operator==(const LocalDateTime&) const = default;
};

// Minutes from `from` to `to`, with fractions (negative when `to` comes first).
double minutesBetween(const LocalDateTime& from, const LocalDateTime& to);

std::string formatDateTime(const LocalDateTime& t, std::string_view pattern = kSavedTimePattern);
// Only a text that follows the pattern character for character and names a real date and time of the
// years 1 to 9999 is read; anything else gives nothing.
std::optional<LocalDateTime> parseDateTime(std::string_view text,
                                           std::string_view pattern = kSavedTimePattern);

class Calendar {
  public:
    virtual ~Calendar() = default;
    virtual LocalDateTime now() const = 0;
};

class SystemCalendar : public Calendar {
  public:
    LocalDateTime now() const override;
};

} // namespace tessaro
