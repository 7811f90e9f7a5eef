// The saved daily-reward time ("Time") as any text: reading never crashes, and a time it accepts is a
// real date and time that writes back to a text reading as the same time, and survives the seconds count
// the reward's delays are measured with.
#include <cstdint>
#include <cstdlib>

#include "platform/calendar.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace tessaro;
    auto t = parseDateTime(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!t)
        return 0;
    if (t->year < 1 || t->month < 1 || t->month > 12 || t->day < 1 || t->day > 31 || t->hour < 0 ||
        t->hour > 23 || t->minute < 0 || t->minute > 59 || t->second < 0 || t->second > 59)
        std::abort();
    if (parseDateTime(formatDateTime(*t)) != t)
        std::abort();
    if (LocalDateTime::fromWallSeconds(t->wallSeconds()) != *t)
        std::abort();
    return 0;
}
