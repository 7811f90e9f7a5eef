/*
 * Turns a recording's setup into lines of a keyword and a value, and reads such lines back one at
 * a time. formatRecordingHeader writes a line for each of its fields that is set, and
 * formatRecordingEnd writes the frame count; readRecordingSetupLine accepts all of these and fills
 * the matching field of a RecordingSetup.
 */
#include "platform/recording_header.hpp"

#include <charconv>
#include <cmath>
#include <sstream>

namespace tessaro {

namespace {

bool blank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

// The whole word must be the number: 12 passes, while 12x stops at the x and fails, as do an empty
// word and a value out of range for T.
template <class T> bool number(std::string_view s, T& out) {
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// The one word after the line's keyword; empty when there are none or several.
std::string_view onlyWord(std::string_view rest) {
    while (!rest.empty() && blank(rest.front()))
        rest.remove_prefix(1);
    while (!rest.empty() && blank(rest.back()))
        rest.remove_suffix(1);
    for (char c : rest)
        if (blank(c))
            return {};
    return rest;
}

} // namespace

std::string formatRecordingHeader(const RecordingSetup& setup) {
    std::ostringstream out;
    if (setup.seed)
        out << "seed " << *setup.seed << "\n";
    if (setup.clock)
        out << "clock " << formatDateTime(*setup.clock, kIsoTimePattern) << "\n";
    if (setup.advanceHours) {
        // The shortest text that reads back as the same double: a stream's six digits lost the rest.
        char hours[32];
        auto r = std::to_chars(hours, hours + sizeof hours, *setup.advanceHours);
        out << "advance-hours " << std::string_view(hours, static_cast<size_t>(r.ptr - hours)) << "\n";
    }
    if (setup.video)
        out << "video " << *setup.video << "\n";
    return out.str();
}

std::string formatRecordingEnd(int64_t frames) {
    return "frames " + std::to_string(frames) + "\n";
}

// False means this is not a setup line: the keyword is unknown, or not exactly one word follows
// it, as in "seed 1 2". A known keyword with a bad value returns true, fills error and leaves the
// field as it was. error is not cleared on success, so pass it in empty to tell the two apart.
bool readRecordingSetupLine(std::string_view line, RecordingSetup& setup, std::string& error) {
    size_t start = 0;
    while (start < line.size() && blank(line[start]))
        ++start;
    size_t end = start;
    while (end < line.size() && !blank(line[end]))
        ++end;
    const std::string_view keyword = line.substr(start, end - start);
    std::string_view rest = line.substr(end);
    // The clock is handled before onlyWord, because the space between its date and time would make
    // that return empty.
    if (keyword == "clock") {
        while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t'))
            rest.remove_prefix(1);
        while (!rest.empty() && (rest.back() == '\r' || rest.back() == ' '))
            rest.remove_suffix(1);
        if (auto t = parseDateTime(rest, kIsoTimePattern))
            setup.clock = *t;
        else
            error = "bad clock (YYYY-MM-DD HH:MM:SS)";
        return true;
    }
    // The other lines are a keyword and one word.
    const std::string_view value = onlyWord(rest);
    if (value.empty())
        return false;
    if (keyword == "seed") {
        uint64_t s = 0;
        if (number(value, s))
            setup.seed = s;
        else
            error = "bad seed";
    } else if (keyword == "frames") {
        int64_t n = 0;
        if (number(value, n) && n >= 0)
            setup.frames = n;
        else
            error = "bad frames";
    } else if (keyword == "video") {
        if (value == "rewarded" || value == "skipped" || value == "failed" || value == "none")
            setup.video = std::string(value);
        else
            error = "bad video (rewarded, skipped, failed or none)";
    } else if (keyword == "advance-hours") {
        double h = 0;
        // from_chars also reads inf and nan, which isfinite turns away.
        if (number(value, h) && std::isfinite(h))
            setup.advanceHours = h;
        else
            error = "bad advance-hours";
    } else {
        return false;
    }
    return true;
}

} // namespace tessaro
