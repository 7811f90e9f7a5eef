/*
 * Converts numeric IP addresses between text and bytes, describes network results and supplies the
 * monotonic clock. Parsing tries IPv4 first, then IPv6, and accepts a text only if all of it is
 * consumed; a failure is an empty optional, never a partly filled address. Formatting goes the
 * other way and shortens IPv6 zeros, so an address may come back in a different spelling from the
 * one parsed.
 */
#include "platform/net.hpp"

#include <charconv>
#include <iterator>
#include <system_error>

namespace tessaro {

namespace {

// Returns -1 for a character that is no hex digit, which callers must test before using the value.
int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::optional<std::array<uint8_t, 4>> parseV4(std::string_view text) {
    std::array<uint8_t, 4> out{};
    size_t pos = 0;
    for (int part = 0; part < 4; ++part) {
        if (part > 0) {
            if (pos >= text.size() || text[pos] != '.')
                return std::nullopt;
            ++pos;
        }
        size_t start = pos;
        unsigned value = 0;
        // Stopping after three digits keeps the value at 999 or less. In "1234.0.0.1" the 4 is
        // then found where a dot must be, and the text is refused.
        while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9' && pos - start < 3)
            value = value * 10 + static_cast<unsigned>(text[pos++] - '0');
        if (pos == start || value > 255)
            return std::nullopt;
        if (pos - start > 1 && text[start] == '0')
            return std::nullopt; // no octal look-alikes
        out[part] = static_cast<uint8_t>(value);
    }
    // Rejects leftovers, such as a port or a fifth part.
    if (pos != text.size())
        return std::nullopt;
    return out;
}

std::optional<std::array<uint8_t, 16>> parseV6(std::string_view text) {
    // Groups before "::" go to head and those after it to tail, because the gap's length is known
    // only at the end. For "fe80::1" head holds fe80 and tail holds 1.
    uint16_t head[8] = {}, tail[8] = {};
    int nHead = 0, nTail = 0;
    bool gap = false;
    size_t pos = 0;
    if (text.substr(0, 2) == "::") {
        gap = true;
        // "::" alone ends here: the loop does not run, and all eight groups stay zero.
        pos = 2;
    } else if (!text.empty() && text[0] == ':') {
        return std::nullopt;
    }
    while (pos < text.size()) {
        // An embedded IPv4 tail ("::ffff:1.2.3.4").
        size_t next = text.find(':', pos);
        std::string_view group =
            text.substr(pos, next == std::string_view::npos ? text.size() - pos : next - pos);
        // Dots are accepted only in the last group, as no colon may follow the IPv4 part.
        if (next == std::string_view::npos && group.find('.') != std::string_view::npos) {
            auto v4 = parseV4(group);
            // The IPv4 part fills two groups, so at most six may come before it; this also keeps
            // the writes within the arrays.
            if (!v4 || nHead + nTail > 6)
                return std::nullopt;
            uint16_t* dst = gap ? tail : head;
            int& n = gap ? nTail : nHead;
            // Two bytes make one group: 1.2 becomes 0x0102.
            dst[n++] = static_cast<uint16_t>((*v4)[0] << 8 | (*v4)[1]);
            dst[n++] = static_cast<uint16_t>((*v4)[2] << 8 | (*v4)[3]);
            pos = text.size();
            break;
        }
        if (group.empty() || group.size() > 4)
            return std::nullopt;
        unsigned value = 0;
        for (char c : group) {
            int d = hexDigit(c);
            if (d < 0)
                return std::nullopt;
            value = value * 16 + static_cast<unsigned>(d);
        }
        // Checked before storing, so neither array can overflow.
        if (nHead + nTail >= 8)
            return std::nullopt;
        (gap ? tail[nTail++] : head[nHead++]) = static_cast<uint16_t>(value);
        if (next == std::string_view::npos) {
            pos = text.size();
        } else if (next + 1 < text.size() && text[next + 1] == ':') {
            // A second "::" would leave the length of each gap ambiguous.
            if (gap)
                return std::nullopt;
            gap = true;
            pos = next + 2;
        } else {
            pos = next + 1;
            if (pos == text.size())
                return std::nullopt; // trailing single ':'
        }
    }
    // The gap must stand for at least one group, so seven may be written out; without a gap there
    // must be exactly eight.
    if (gap ? nHead + nTail > 7 : nHead != 8)
        return std::nullopt;
    uint16_t groups[8] = {};
    for (int i = 0; i < nHead; ++i)
        groups[i] = head[i];
    // The tail is aligned to the end: with one tail group, it lands in groups[7].
    for (int i = 0; i < nTail; ++i)
        groups[8 - nTail + i] = tail[i];
    std::array<uint8_t, 16> out{};
    for (int i = 0; i < 8; ++i) {
        out[2 * i] = static_cast<uint8_t>(groups[i] >> 8);
        out[2 * i + 1] = static_cast<uint8_t>(groups[i] & 0xff);
    }
    return out;
}

// Appends one address group: at most "255" or "ffff", which the digit buffer holds with room to spare.
void appendNumber(std::string& out, unsigned value, int base) {
    char digits[8];
    auto written = std::to_chars(std::begin(digits), std::end(digits), value, base);
    if (written.ec == std::errc())
        out.append(digits, written.ptr);
}

class SteadyNetClock final : public NetClock {
  public:
    // Counts from an arbitrary start, so only differences between readings mean anything; changes
    // to the system's date do not affect them.
    std::chrono::milliseconds now() const override {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now().time_since_epoch());
    }
};

} // namespace

// The scope id is not part of the text, so parsing the result gives an address with scope 0.
std::string NetAddress::text() const {
    std::string out;
    out.reserve(39); // the longest IPv6 text
    if (family == Family::V4) {
        for (int i = 0; i < 4; ++i) {
            if (i)
                out += '.';
            appendNumber(out, bytes[i], 10);
        }
        return out;
    }
    uint16_t groups[8];
    for (int i = 0; i < 8; ++i)
        groups[i] = static_cast<uint16_t>(bytes[2 * i] << 8 | bytes[2 * i + 1]);
    // The longest run of two or more zero groups becomes "::" (the first such run on a tie).
    int bestStart = -1, bestLength = 1;
    for (int i = 0; i < 8;) {
        if (groups[i] != 0) {
            ++i;
            continue;
        }
        int j = i;
        while (j < 8 && groups[j] == 0)
            ++j;
        // The strict comparison keeps the first of two equally long runs.
        if (j - i > bestLength) {
            bestStart = i;
            bestLength = j - i;
        }
        i = j;
    }
    for (int i = 0; i < 8; ++i) {
        if (i == bestStart) {
            out += "::";
            // One less than the run, since the loop's own increment adds the last step.
            i += bestLength - 1;
            continue;
        }
        // The group after the run needs no colon, as "::" already ends with one: fe80, six zeros
        // and 1 give "fe80::1". Without a run the sum is 0, so the test never drops a colon.
        if (i > 0 && i != bestStart + bestLength)
            out += ':';
        appendNumber(out, groups[i], 16);
    }
    return out;
}

// A scope suffix such as "%1" is refused, because '%' is no hex digit.
std::optional<NetAddress> NetAddress::parse(std::string_view text) {
    NetAddress address;
    if (auto v4 = parseV4(text)) {
        address.family = Family::V4;
        for (int i = 0; i < 4; ++i)
            address.bytes[i] = (*v4)[i];
        return address;
    }
    if (auto v6 = parseV6(text)) {
        address.family = Family::V6;
        address.bytes = *v6;
        return address;
    }
    return std::nullopt;
}

NetAddress NetAddress::loopbackV4() {
    NetAddress address;
    // The family is already V4 and the bytes zero by default, so two writes give 127.0.0.1.
    address.bytes[0] = 127;
    address.bytes[3] = 1;
    return address;
}

std::string describe(const NetResult& result) {
    switch (result.status) {
    case NetStatus::Ok:
        return "ok";
    case NetStatus::Closed:
        return "connection closed by the peer";
    case NetStatus::TimedOut:
        return "timed out";
    case NetStatus::Failed:
        // Code 0 means no system error was recorded; its message would read like a success.
        if (result.code != 0)
            return std::error_code(result.code, std::system_category()).message();
        return "network failure";
    }
    return "network failure";
}

const NetClock& steadyNetClock() {
    // Never destroyed: detached network workers may still read it while the process exits.
    static const NetClock* const clock = new SteadyNetClock;
    return *clock;
}

} // namespace tessaro
