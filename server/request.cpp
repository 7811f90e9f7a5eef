#include "server/request.hpp"

#include <charconv>
#include <cmath>

namespace tessaro::server {

namespace {

constexpr char separator = '-';

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

std::optional<int32_t> readPlainInteger(std::string_view text) {
    if (text.empty() || text.size() > 10)
        return std::nullopt;
    int64_t value = 0;
    for (char c : text) {
        if (!isDigit(c))
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value > INT32_MAX)
        return std::nullopt;
    return static_cast<int32_t>(value);
}

// What the client writes: digits with an optional "," (or ".") fraction and an optional "E+dd" exponent.
std::optional<double> readAverage(std::string_view text) {
    std::string canonical;
    size_t i = 0, n = text.size();
    size_t digits = 0;
    while (i < n && isDigit(text[i]))
        canonical += text[i++], ++digits;
    if (i < n && (text[i] == ',' || text[i] == '.')) {
        canonical += '.';
        ++i;
        while (i < n && isDigit(text[i]))
            canonical += text[i++], ++digits;
    }
    if (digits == 0)
        return std::nullopt;
    if (i < n && (text[i] == 'E' || text[i] == 'e')) {
        canonical += 'e';
        ++i;
        if (i < n && text[i] == '+')
            ++i;
        size_t expStart = i;
        while (i < n && isDigit(text[i]))
            canonical += text[i++];
        if (i == expStart)
            return std::nullopt;
    }
    if (i != n)
        return std::nullopt;
    float value = 0;
    auto r = std::from_chars(canonical.data(), canonical.data() + canonical.size(), value);
    if (r.ec != std::errc() || r.ptr != canonical.data() + canonical.size() || !std::isfinite(value))
        return std::nullopt;
    return static_cast<double>(value);
}

// Plain printable text: no control characters, and not the protocol's marker character.
bool isPlainText(std::string_view text) {
    for (char c : text) {
        auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7F || c == '%')
            return false;
    }
    return countUtf8(text).has_value();
}

Request bad(std::string reason) {
    Request r;
    r.kind = RequestKind::Bad;
    r.reason = std::move(reason);
    return r;
}

Request parseUpload(std::string_view buffer, const RequestLimits& limits) {
    static constexpr size_t fieldLimits[5] = {maxPseudoBytes, maxNumberBytes, maxNumberBytes,
                                              maxPlatformBytes, maxNumberBytes};
    if (buffer.size() < 2)
        return {};
    if (buffer[1] != separator)
        return bad("an upload must start with \"z-\"");
    std::string_view fields[5];
    size_t pos = 2;
    for (int f = 0; f < 5; ++f) {
        size_t end = buffer.find(separator, pos);
        size_t length = (end == std::string_view::npos ? buffer.size() : end) - pos;
        if (length > fieldLimits[f])
            return bad("upload field " + std::to_string(f + 1) + " is too long");
        if (end == std::string_view::npos) {
            if (buffer.size() > limits.maxRequestBytes)
                return bad("the request is too long");
            return {};
        }
        fields[f] = buffer.substr(pos, length);
        pos = end + 1;
    }
    Request r;
    r.consumed = pos;
    Upload& u = r.upload;

    auto characters = countUtf8(fields[0]);
    if (!characters || !isPlainText(fields[0]))
        return bad("the pseudo is not plain UTF-8 text");
    if (*characters < minPseudoCharacters || *characters > maxPseudoCharacters)
        return bad("the pseudo must have 5 to 16 characters");
    u.pseudo = std::string(fields[0]);

    auto best = readPlainInteger(fields[1]);
    if (!best)
        return bad("the best score is not a non-negative integer");
    if (*best > limits.maxScore)
        return bad("the best score is absurd");
    u.best = *best;

    auto average = readAverage(fields[2]);
    if (!average)
        return bad("the average is not a non-negative number");
    if (*average > limits.maxScore)
        return bad("the average is absurd");
    u.average = *average;

    if (fields[3].empty() || !isPlainText(fields[3]))
        return bad("the platform is not plain text");
    u.platform = std::string(fields[3]);

    if (fields[4] != "null") {
        auto id = readPlainInteger(fields[4]);
        if (!id)
            return bad("the id is neither \"null\" nor an integer");
        u.id = *id;
    }
    r.kind = RequestKind::Upload;
    return r;
}

} // namespace

std::optional<size_t> countUtf8(std::string_view text) {
    size_t count = 0, i = 0, n = text.size();
    while (i < n) {
        auto b = static_cast<unsigned char>(text[i]);
        size_t length;
        unsigned lo = 0x80, hi = 0xBF;
        if (b < 0x80)
            length = 1;
        else if (b >= 0xC2 && b <= 0xDF)
            length = 2;
        else if (b == 0xE0)
            length = 3, lo = 0xA0;
        else if ((b >= 0xE1 && b <= 0xEC) || b == 0xEE || b == 0xEF)
            length = 3;
        else if (b == 0xED)
            length = 3, hi = 0x9F;
        else if (b == 0xF0)
            length = 4, lo = 0x90;
        else if (b >= 0xF1 && b <= 0xF3)
            length = 4;
        else if (b == 0xF4)
            length = 4, hi = 0x8F;
        else
            return std::nullopt;
        if (i + length > n)
            return std::nullopt;
        for (size_t k = 1; k < length; ++k) {
            auto c = static_cast<unsigned char>(text[i + k]);
            if (c < (k == 1 ? lo : 0x80) || c > (k == 1 ? hi : 0xBF))
                return std::nullopt;
        }
        i += length;
        ++count;
    }
    return count;
}

Request parseRequest(std::string_view buffer, const RequestLimits& limits) {
    if (buffer.empty())
        return {};
    Request r;
    switch (buffer[0]) {
    case 'v':
        r.kind = RequestKind::Version;
        r.consumed = 1;
        return r;
    case 's':
        r.kind = RequestKind::Table;
        r.consumed = 1;
        return r;
    case 'z':
        return parseUpload(buffer, limits);
    default:
        return bad("unknown request");
    }
}

std::string formatServerAverage(double average) {
    // Plain decimal (never an exponent, whose "-" would split the field), shortest text of the float.
    float value = std::isfinite(average) && average > 0 ? static_cast<float>(average) : 0.0f;
    char buffer[64];
    auto r = std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::fixed);
    std::string out(buffer, r.ec == std::errc() ? r.ptr : buffer);
    if (out.empty())
        out = "0";
    for (char& c : out)
        if (c == '.')
            c = ',';
    return out;
}

void appendRow(std::string& out, const TableRow& row) {
    out += row.pseudo;
    out += separator;
    char buffer[16];
    auto r = std::to_chars(buffer, buffer + sizeof(buffer), row.best);
    out.append(buffer, r.ptr);
    out += separator;
    out += formatServerAverage(row.average);
    out += separator;
    out += row.platform;
}

std::string tableReply(std::span<const TableRow> rows, size_t maxBytes, size_t* kept) {
    static constexpr std::string_view end = "%end%";
    std::string out, row;
    size_t n = 0;
    for (; n < rows.size(); ++n) {
        row.clear();
        if (n)
            row += separator;
        appendRow(row, rows[n]);
        if (out.size() + row.size() + end.size() > maxBytes)
            break;
        out += row;
    }
    if (n == 0)
        out = "%null%";
    out += end;
    if (kept)
        *kept = n;
    return out;
}

} // namespace tessaro::server
