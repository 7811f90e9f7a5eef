/*
 * Converts between calendar fields and a count of wall-clock seconds, and between those fields and
 * patterned text. The day arithmetic starts its years on 1 March, which puts the leap day last,
 * and groups them in eras of 400 years. Formatting and parsing both walk the pattern through
 * fieldAt, so they agree on what is a field and what is a literal.
 */
#include "platform/calendar.hpp"

#include <cstdio>
#include <ctime>

namespace tessaro {

namespace {
// Days from 1970-01-01 to the given civil date (proleptic Gregorian).
int64_t daysFromCivil(int64_t y, unsigned m, unsigned d) {
    // January and February count as months 10 and 11 of the year before, so 2000-02-29 falls in
    // year 1999 here.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 719468 is the number of days from 0000-03-01 to 1970-01-01. For 2000-03-01, era is 5 and doe
    // 0, giving 730485 - 719468 = 11017.
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}
int daysInMonth(int y, int m) {
    static const int d[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return m == 2 && leap ? 29 : d[m - 1];
}
} // namespace

int64_t LocalDateTime::wallSeconds() const {
    return daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) * 86400 +
           hour * 3600 + minute * 60 + second;
}

LocalDateTime LocalDateTime::fromWallSeconds(int64_t s) {
    // Rounds down, so rem stays in 0 to 86399 before 1970 too: -1 gives day -1 and rem 86399,
    // which is 1969-12-31 23:59:59.
    int64_t days = s >= 0 ? s / 86400 : (s - 86399) / 86400;
    int64_t rem = s - days * 86400;
    int64_t z = days + 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Takes out the leap days before dividing by 365. On the last day of an era, doe 146096, this
    // gives 145999 / 365 = 399, where a plain division would give 400.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t y = static_cast<int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    LocalDateTime t;
    t.year = static_cast<int>(y + (m <= 2));
    t.month = static_cast<int>(m);
    t.day = static_cast<int>(d);
    t.hour = static_cast<int>(rem / 3600);
    t.minute = static_cast<int>(rem % 3600 / 60);
    t.second = static_cast<int>(rem % 60);
    return t;
}

double minutesBetween(const LocalDateTime& from, const LocalDateTime& to) {
    return static_cast<double>(to.wallSeconds() - from.wallSeconds()) / 60.0;
}

namespace {
// The pattern's fields in order: which value, how many digits.
struct Field {
    int LocalDateTime::*value;
    size_t digits;
};
// Matching is case-sensitive, which tells MM from mm; a shorter run, such as a lone d, is a
// literal. Callers keep at inside the pattern, since substr throws past its end.
std::optional<Field> fieldAt(std::string_view pattern, size_t at) {
    static constexpr struct {
        std::string_view letters;
        int LocalDateTime::*value;
    } kFields[] = {{"yyyy", &LocalDateTime::year}, {"MM", &LocalDateTime::month},
                   {"dd", &LocalDateTime::day},    {"HH", &LocalDateTime::hour},
                   {"mm", &LocalDateTime::minute}, {"ss", &LocalDateTime::second}};
    for (const auto& f : kFields)
        if (pattern.substr(at, f.letters.size()) == f.letters)
            return Field{f.value, f.letters.size()};
    return std::nullopt;
}
} // namespace

std::string formatDateTime(const LocalDateTime& t, std::string_view pattern) {
    std::string out;
    for (size_t i = 0; i < pattern.size();) {
        if (auto f = fieldAt(pattern, i)) {
            char buf[16];
            // The width is a minimum: month 7 gives 07, but year 12345 keeps its five digits.
            int n = std::snprintf(buf, sizeof buf, "%0*d", static_cast<int>(f->digits), t.*(f->value));
            out.append(buf, n > 0 ? static_cast<size_t>(n) : 0);
            i += f->digits;
        } else {
            out += pattern[i++];
        }
    }
    return out;
}

std::optional<LocalDateTime> parseDateTime(std::string_view text, std::string_view pattern) {
    LocalDateTime t;
    size_t at = 0;
    for (size_t i = 0; i < pattern.size();) {
        if (auto f = fieldAt(pattern, i)) {
            // at never passes the end of text, so this unsigned subtraction cannot wrap.
            if (text.size() - at < f->digits)
                return std::nullopt;
            int v = 0;
            for (size_t k = 0; k < f->digits; ++k) {
                char c = text[at + k];
                if (c < '0' || c > '9')
                    return std::nullopt; // exactly the digits the pattern asks for: no sign, no space
                v = v * 10 + (c - '0');
            }
            t.*(f->value) = v;
            at += f->digits;
            i += f->digits;
        } else {
            if (at >= text.size() || text[at] != pattern[i])
                return std::nullopt;
            ++at;
            ++i;
        }
    }
    if (at != text.size())
        return std::nullopt;
    // The month is tested before daysInMonth uses it as an array index. Fields the pattern leaves
    // out still hold their defaults, 2000-01-01 00:00:00, and pass.
    if (t.month < 1 || t.month > 12 || t.day < 1 || t.day > daysInMonth(t.year, t.month) || t.hour > 23 ||
        t.minute > 59 || t.second > 59 || t.year < 1 || t.year > 9999)
        return std::nullopt;
    return t;
}

LocalDateTime SystemCalendar::now() const {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

} // namespace tessaro
