/*
 * Reads one request from the front of the received bytes and writes the table replies.
 * parseRequest picks a parser by the first byte. While bytes are missing, a parser returns an
 * Incomplete request and keeps nothing, so the caller calls again from the same start once more
 * has arrived. A complete request says in consumed how many bytes to drop before the next one is
 * read. A Bad request leaves consumed at zero, as the connection is to be closed.
 */
#include "server/request.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "platform/util/unicode.hpp"
#include "server/proof.hpp"
#include "server/pseudo_key.hpp"

namespace tessaro::server {

namespace {

constexpr char separator = '-';

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Ten digits at most keep the sum below 10,000,000,000, so the 64-bit value cannot overflow before
// it is compared with INT32_MAX. Signs and spaces are refused, while leading zeros are accepted.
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
    // The text is rebuilt in the form from_chars reads, with "." as the decimal mark whatever the
    // client's was: "1,5E+03" becomes "1.5e03", which is 1500.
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
    // Digits on either side of the mark are enough, so ",5" passes and "," alone does not.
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
    // Parsed as a float and then widened, so a value beyond a float's range, such as "1E+99", is
    // refused here.
    float value = 0;
    auto r = std::from_chars(canonical.data(), canonical.data() + canonical.size(), value);
    if (r.ec != std::errc() || r.ptr != canonical.data() + canonical.size() || !std::isfinite(value))
        return std::nullopt;
    return static_cast<double>(value);
}

bool onlySpaces(std::string_view text) {
    auto decoded = unicode::decode(text);
    return decoded && std::all_of(decoded->begin(), decoded->end(), unicode::isWhiteSpace);
}

// The client writes the average with 7 significant digits, which can round it past a best score of 8
// digits or more; any more than that cannot come from the games the best score is the best of.
bool averageAboveBest(double average, int32_t best) {
    // A best of 12,345,678 may come with an average of the same value written as 1.234568E+07,
    // which is 2 above it. The slack is then about 6.2, so it passes. Below 10,000,000 seven
    // digits hold every whole score, and no slack is given.
    const double slack = best >= 10'000'000 ? best * 5e-7 : 0;
    return average > best + slack;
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
    // The length is tested before the missing separator, counting what has arrived so far. A
    // pseudo of 65 bytes is thus refused at once, while a short unfinished field waits for more.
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

    // This must come before the count below, which dereferences countUtf8's result and relies on
    // the text being valid.
    if (!countUtf8(fields[0]) || !isPlainText(fields[0]))
        return bad("the pseudo is not plain UTF-8 text");
    // A new pseudo is judged as it will be stored and shown, composed; a pseudo sent with an id (already
    // held, perhaps from before these rules) by the rules it was taken under, so its owner keeps it.
    const bool first = fields[4] == "null";
    std::string composed = composedPseudo(fields[0]);
    // "café" typed with a combining accent is 5 code points as sent but 4 when composed. It is too
    // short for a first upload, yet is accepted when sent with an id.
    const size_t characters = *countUtf8(first ? std::string_view(composed) : fields[0]);
    if (characters < minPseudoCharacters || characters > maxPseudoCharacters)
        return bad("the pseudo must have 5 to 16 characters");
    if (onlySpaces(fields[0]))
        return bad("the pseudo is only spaces");
    // An upload with an id skips the rules for new pseudos, so a stricter rule does not lock out
    // an existing player.
    if (first) {
        if (auto problem = newPseudoProblem(composed))
            return bad(std::string(*problem));
    }
    if (composed != fields[0])
        u.sentPseudo = std::string(fields[0]);
    u.pseudo = std::move(composed);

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
    // Needs u.best, so the best score has to be read first.
    if (averageAboveBest(*average, u.best))
        return bad("the average is above the best score");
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

// "p-<id>-<bytes>-" and then the bytes. The header's fields are short; a proof announced larger than
// the limit is refused at once, before any of it is read.
Request parseProof(std::string_view buffer) {
    // For "p-7-3-abc" the header ends at position 6, the id is 7 and the size 3, so the request
    // consumes 9 bytes.
    if (buffer.size() < 2)
        return {};
    if (buffer[1] != separator)
        return bad("a proof must start with \"p-\"");
    std::string_view fields[2];
    size_t pos = 2;
    for (int f = 0; f < 2; ++f) {
        size_t end = buffer.find(separator, pos);
        size_t length = (end == std::string_view::npos ? buffer.size() : end) - pos;
        if (length > maxNumberBytes)
            return bad("proof field " + std::to_string(f + 1) + " is too long");
        if (end == std::string_view::npos)
            return {};
        fields[f] = buffer.substr(pos, length);
        pos = end + 1;
    }
    auto id = readPlainInteger(fields[0]);
    if (!id)
        return bad("the proof's id is not an integer");
    auto bytes = readPlainInteger(fields[1]);
    if (!bytes || *bytes == 0)
        return bad("the proof's size is not a positive integer");
    if (static_cast<size_t>(*bytes) > maxProofBytes) {
        Request r;
        r.kind = RequestKind::Refused;
        r.reason = "too large";
        // Just the header is consumed. The proof's bytes may still follow and would be read as new
        // requests if the connection stayed open.
        r.consumed = pos;
        return r;
    }
    // pos never passes the buffer's end, as both separators were found, so the subtraction cannot
    // wrap. The waiting request stays Incomplete but carries the announced size.
    if (buffer.size() - pos < static_cast<size_t>(*bytes)) {
        Request waiting;
        waiting.announced = static_cast<size_t>(*bytes);
        return waiting;
    }
    Request r;
    r.kind = RequestKind::Proof;
    r.proofId = *id;
    // A view and not a copy: the caller must finish with the proof before it changes or frees the
    // buffer.
    r.proof = buffer.substr(pos, static_cast<size_t>(*bytes));
    r.consumed = pos + static_cast<size_t>(*bytes);
    return r;
}

// "w-<pseudo>-".
Request parseWatch(std::string_view buffer) {
    if (buffer.size() < 2)
        return {};
    if (buffer[1] != separator)
        return bad("a watch must start with \"w-\"");
    size_t end = buffer.find(separator, 2);
    // As in an upload, an unfinished pseudo is measured by what has arrived. The bytes are then
    // passed on as sent, neither composed nor checked as text.
    if ((end == std::string_view::npos ? buffer.size() : end) - 2 > maxPseudoBytes)
        return bad("the watched pseudo is too long");
    if (end == std::string_view::npos)
        return {};
    Request r;
    r.kind = RequestKind::Watch;
    r.pseudo = std::string(buffer.substr(2, end - 2));
    r.consumed = end + 1;
    return r;
}

} // namespace

bool isPlainText(std::string_view text) {
    auto decoded = unicode::decode(text);
    // "%" is refused because table replies use it in "%end%" and "%null%", which a pseudo or
    // platform could otherwise imitate.
    return decoded && std::none_of(decoded->begin(), decoded->end(),
                                   [](char32_t c) { return c == U'%' || unicode::misleads(c); });
}

std::optional<size_t> countUtf8(std::string_view text) {
    size_t count = 0;
    // next moves at past one code point, and count grows only after it succeeds. An empty text
    // counts zero.
    for (size_t at = 0; at < text.size(); ++count)
        if (!unicode::next(text, at))
            return std::nullopt;
    return count;
}

Request parseRequest(std::string_view buffer, const RequestLimits& limits) {
    // An empty buffer must be caught before its first byte is read.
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
    case 't':
        r.kind = RequestKind::MarkedTable;
        r.consumed = 1;
        return r;
    case 'z':
        return parseUpload(buffer, limits);
    case 'p':
        return parseProof(buffer);
    case 'w':
        return parseWatch(buffer);
    default:
        return bad("unknown request");
    }
}

std::string formatServerAverage(double average) {
    // Plain decimal (never an exponent, whose "-" would split the field), shortest text of the float.
    float value = std::isfinite(average) && average > 0 ? static_cast<float>(average) : 0.0f;
    // 64 characters are enough for any float in fixed notation, as the largest has 39 digits.
    char buffer[64];
    auto r = std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::fixed);
    std::string out(buffer, r.ec == std::errc() ? r.ptr : buffer);
    if (out.empty())
        out = "0";
    // 1234.5 goes out as "1234,5". Infinite, negative and NaN averages were turned into zero above
    // and go out as "0".
    for (char& c : out)
        if (c == '.')
            c = ',';
    return out;
}

// Fields are written without escaping. A marked row reads like "Roger-1200-850,5-linux-1", so a
// "-" inside the pseudo or platform would shift the fields after it; parsed uploads cannot contain
// one, as they are split at it.
void appendRow(std::string& out, const TableRow& row, bool marked) {
    out += row.pseudo;
    out += separator;
    char buffer[16];
    auto r = std::to_chars(buffer, buffer + sizeof(buffer), row.best);
    out.append(buffer, r.ptr);
    out += separator;
    out += formatServerAverage(row.average);
    out += separator;
    out += row.platform;
    if (marked) {
        out += separator;
        out += row.verified() ? '1' : '0';
    }
}

std::string tableReply(std::span<const TableRow> rows, size_t maxBytes, size_t* kept, bool marked) {
    static constexpr std::string_view end = "%end%";
    std::string out, row;
    size_t n = 0;
    for (; n < rows.size(); ++n) {
        // The row is built apart, with its leading separator, so that it goes in whole or not at
        // all.
        row.clear();
        if (n)
            row += separator;
        appendRow(row, rows[n], marked);
        // Room for the end marker is kept back at each row, so adding it after the last one cannot
        // pass maxBytes.
        if (out.size() + row.size() + end.size() > maxBytes)
            break;
        out += row;
    }
    // Reached when there are no rows and also when the first one is too long to fit.
    if (n == 0)
        out = "%null%";
    out += end;
    if (kept)
        *kept = n;
    return out;
}

} // namespace tessaro::server
