/*
 * Carries out the client's side of a text protocol over a connection: checking the version,
 * fetching the score table, uploading a score, sending a run proof and downloading one. An
 * exchange sends a short request, gathers the reply under one overall deadline, and hands the text
 * to a parser that returns a value or a reason instead of throwing. The version check goes on to
 * the table request over the same connection, unless the server's version is newer. Fields are
 * separated by "-", which is why names and numbers are checked or formatted to keep that character
 * out of an upload.
 */
#include "leaderboard/protocol.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "platform/util/unicode.hpp"

namespace tessaro {
namespace protocol {
namespace {

// Space plus the range from tab to carriage return, which also takes in line feed, vertical tab
// and form feed. The locale plays no part.
bool isWhite(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

std::string_view trimWhite(std::string_view text) {
    while (!text.empty() && isWhite(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isWhite(text.back()))
        text.remove_suffix(1);
    return text;
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// At most 64 bytes of an outside text for an error line, cut on a character boundary.
std::string excerpt(std::string_view text) {
    constexpr size_t limit = 64;
    if (text.size() <= limit)
        return std::string(text);
    // Bytes of the form 10xxxxxx continue a character, so the cut backs up to a leading byte. If a
    // two-byte character starts at 63, text[64] is its second byte and the cut moves to 63.
    size_t cut = limit;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    return std::string(text.substr(0, cut)) + "...";
}

// Parses [sign](digits[sep digits] | sep digits)[(e|E)[sign]digits], where sep is any of seps.
std::optional<float> readFloat(std::string_view text, std::string_view seps) {
    text = trimWhite(text);
    size_t i = 0, n = text.size();
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    size_t intStart = i;
    while (i < n && isDigit(text[i]))
        ++i;
    std::string_view intDigits = text.substr(intStart, i - intStart);
    std::string_view fracDigits;
    // One separator at most is taken. In "1.2.3" the second one stops the scan, and the check for
    // leftover text then refuses the whole.
    if (i < n && seps.find(text[i]) != std::string_view::npos) {
        size_t fracStart = ++i;
        while (i < n && isDigit(text[i]))
            ++i;
        fracDigits = text.substr(fracStart, i - fracStart);
    }
    // Digits on one side of the separator are enough: "5," reads as 5 and ",5" as 0.5, while a
    // lone separator or sign is no number.
    if (intDigits.empty() && fracDigits.empty())
        return std::nullopt;
    bool expNegative = false;
    std::string_view expDigits;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < n && (text[i] == '+' || text[i] == '-'))
            expNegative = text[i++] == '-';
        size_t expStart = i;
        while (i < n && isDigit(text[i]))
            ++i;
        expDigits = text.substr(expStart, i - expStart);
        // An exponent letter promises digits, so "1e" and "1e+" are refused instead of being read
        // as 1.
        if (expDigits.empty())
            return std::nullopt;
    }
    if (i != n)
        return std::nullopt;

    // A canonical ASCII form for from_chars, which never looks at the locale: on the stack when short
    // (every average a server sends), in a string otherwise.
    char onStack[64];
    std::string onHeap;
    // The 5 covers what may be added to the digits: a minus sign, a "0" for a missing integer
    // part, the point, and "e-". Too small a figure here would let the writes below run past the
    // buffer.
    size_t length = intDigits.size() + fracDigits.size() + expDigits.size() + 5;
    char* canonical = onStack;
    if (length > sizeof onStack) {
        onHeap.resize(length);
        canonical = onHeap.data();
    }
    char* end = canonical;
    auto put = [&end](std::string_view part) {
        std::memcpy(end, part.data(), part.size());
        end += part.size();
    };
    // from_chars accepts a leading minus but no leading plus, so a plus sign is dropped here.
    if (negative)
        *end++ = '-';
    put(intDigits.empty() ? std::string_view("0") : intDigits);
    if (!fracDigits.empty()) {
        *end++ = '.';
        put(fracDigits);
    }
    if (!expDigits.empty()) {
        put(expNegative ? "e-" : "e");
        put(expDigits);
    }
    float value = 0;
    auto r = std::from_chars(canonical, end, value);
    if (r.ec == std::errc::result_out_of_range) {
        // Out of range both ways: a tiny magnitude reads as zero (as the reference parser does), a huge
        // one is unreadable. The decimal exponent of the first significant digit tells them apart.
        int64_t exponent = 0;
        // Capped at a billion at each digit, so a very long exponent cannot overflow the 64-bit
        // sum.
        for (char c : expDigits)
            exponent = std::min<int64_t>(exponent * 10 + (c - '0'), 1'000'000'000);
        if (expNegative)
            exponent = -exponent;
        int64_t lead;
        size_t firstInt = intDigits.find_first_not_of('0');
        if (firstInt != std::string_view::npos) {
            // Power of ten of the first nonzero digit: in "00123" it is at index 2 of 5 digits,
            // giving 5 - 2 - 1 = 2.
            lead = static_cast<int64_t>(intDigits.size() - firstInt) - 1;
        } else {
            size_t firstFrac = fracDigits.find_first_not_of('0');
            // In the fraction the power is negative: "0.001" has its first nonzero digit at index
            // 2, giving -2 - 1 = -3.
            lead = -static_cast<int64_t>(firstFrac == std::string_view::npos ? 0 : firstFrac) - 1;
        }
        // "1e-50" gives 0 - 50, below zero, and reads as zero with its sign kept. "0.001e60" gives
        // -3 + 60 = 57 and is refused as too large.
        if (lead + exponent < 0)
            return negative ? -0.0f : 0.0f;
        return std::nullopt;
    }
    if (r.ec != std::errc() || r.ptr != end)
        return std::nullopt;
    if (!std::isfinite(value))
        return std::nullopt;
    return value;
}

// The one separator each convention accepts. It must agree with what normaliseDecimal writes, or a
// normalised text would not be readable.
std::string_view decimalSeparators(bool isBuiled) {
    return isBuiled ? "." : ",";
}

// Reads at most one receive's worth within an exchange's overall deadline.
class Exchange {
  public:
    // Time starts running at construction, so build it just before the first send. The settings
    // are kept by reference and must outlive the exchange.
    explicit Exchange(const ClientSettings& settings)
        : settings_(settings), clock_(settings.clock ? *settings.clock : steadyNetClock()),
          deadline_(clock_.now() + settings.exchangeTimeout) {}

    // The time-out for the next blocking step, or zero when the exchange's time is up.
    std::chrono::milliseconds budget(std::chrono::milliseconds step) const {
        // A step gets its own limit or the time left, whichever is shorter: with a 5 s step and 2
        // s left it gets 2 s. A server that trickles its reply therefore cannot stretch the
        // exchange by restarting the step's limit.
        auto left = deadline_ - clock_.now();
        if (left.count() <= 0)
            return std::chrono::milliseconds(0);
        return std::min(step, left);
    }

    NetResult send(Connection& connection, std::string_view bytes) const {
        auto timeout = budget(settings_.sendTimeout);
        // With no time left, the result is a time-out and the connection is not touched.
        if (timeout.count() <= 0)
            return {NetStatus::TimedOut, 0, 0};
        return connection.send(bytes, timeout);
    }

    NetResult receive(Connection& connection, std::string& bytes) const {
        auto timeout = budget(settings_.receiveTimeout);
        if (timeout.count() <= 0)
            return {NetStatus::TimedOut, 0, 0};
        return receiveFromServer(connection, bytes, timeout);
    }

    const ClientSettings& settings() const { return settings_; }

  private:
    const ClientSettings& settings_;
    // Declared before deadline_, whose initialiser reads it: members are initialised in
    // declaration order, not in the order the constructor lists them.
    const NetClock& clock_;
    std::chrono::milliseconds deadline_;
};

FetchOutcome failure(std::string error, Log& log) {
    log.warning(error);
    FetchOutcome outcome;
    outcome.status = FetchStatus::Failure;
    outcome.error = std::move(error);
    return outcome;
}

// Declared ahead because tableExchange uses it; the definition is in the second unnamed namespace
// block below, which is the same namespace.
void decodeUtf8Into(std::string_view bytes, std::string& out);

// Requests the table with "t" for rows of five fields or "s" for rows of four, then reads until
// the end marker. The same flag must reach the parser, which groups the fields by it. Buffers
// passed in are used as working storage; without them local ones serve.
FetchOutcome tableExchange(Connection& connection, const Exchange& exchange, Log& log, TableBuffers* given,
                           bool withMarks) {
    NetResult sent = exchange.send(connection, withMarks ? "t" : "s");
    if (!sent.ok())
        return failure("the table request could not be sent: " + describe(sent), log);

    TableBuffers own;
    TableBuffers& buffers = given ? *given : own;
    const size_t cap = exchange.settings().maxTableBytes;
    std::string& bytes = buffers.bytes;
    // Lent buffers may still hold an earlier reply, which would otherwise be read as the start of
    // this one.
    bytes.clear();
    size_t end = std::string::npos;
    while (end == std::string::npos) {
        size_t before = bytes.size();
        NetResult got = exchange.receive(connection, bytes);
        // Only a close before the first byte counts as a refusal of the request. Once something
        // has arrived, a close is an ordinary failure, and so is a time-out.
        if (!got.ok() && withMarks && got.status == NetStatus::Closed && bytes.empty()) {
            FetchOutcome outcome; // an older server: it closes on a request it does not know
            outcome.marksRefused = true;
            outcome.error = "the server closed on the table with marks";
            return outcome;
        }
        if (!got.ok())
            return failure("the table reply ended before \"%end%\": " + describe(got), log);
        // The marker may straddle two reads: look again from just before the new bytes.
        size_t from = before >= endMarker.size() - 1 ? before - (endMarker.size() - 1) : 0;
        // With a five-byte marker the search backs up four bytes. If 100 bytes ended in "%end" and
        // the next read brings "%", searching from 96 finds it, where searching from 100 would
        // not.
        end = bytes.find(endMarker, from);
        // The limit applies while the marker is missing, so a reply that crosses it in the very
        // read that brings the marker is still accepted. Without it, a stream with no marker would
        // grow the buffer until the deadline.
        if (end == std::string::npos && bytes.size() > cap)
            return failure("the table reply is larger than " + std::to_string(cap) + " bytes", log);
    }
    // "%end%" is plain ASCII, so finding it in the bytes is finding it in their UTF-8 text.
    decodeUtf8Into(std::string_view(bytes).substr(0, end), buffers.text);
    log.debug(buffers.text);
    FetchOutcome outcome;
    outcome.status =
        parseTable(buffers.text, exchange.settings().isBuiled, log, buffers, &outcome.error, withMarks);
    // The rows leave with the outcome, while the other working buffers stay with their owner for
    // another call.
    outcome.rows = std::move(buffers.rows);
    buffers.rows.clear(); // moved from: empty in every implementation, said so here
    return outcome;
}

} // namespace
} // namespace protocol

// Points are twice the high score plus four times the rounded average. A high score of 10 with an
// average of 2.5, which rounds to 2, gives 20 + 8 = 28. An average that is not finite counts as 0.
PlayerScore::PlayerScore(std::string name, int32_t highScore_, double average, std::string platform)
    : Name(std::move(name)), highScore(highScore_), scoreMoyen(std::isfinite(average) ? average : 0.0),
      OperatingSystem(std::move(platform)) {
    constexpr int64_t lo = std::numeric_limits<int32_t>::min(), hi = std::numeric_limits<int32_t>::max();
    double r = protocol::roundHalfEven(scoreMoyen);
    int64_t total;
    // Past 2^40 the average alone is far beyond the 32-bit range, whatever the high score.
    if (r >= 0x1p40)
        total = hi;
    else if (r <= -0x1p40)
        total = lo;
    else
        total = 2 * static_cast<int64_t>(highScore) + 4 * static_cast<int64_t>(r);
    // Twice a 32-bit score already needs more than 32 bits, hence the 64-bit total, brought back
    // into range here so the narrowing keeps its value.
    point = static_cast<int32_t>(std::clamp(total, lo, hi));
}

// Orders by high score alone, so two different players can compare equal. Comparing instead of
// subtracting avoids overflow between scores of opposite sign.
int PlayerScore::CompareTo(const PlayerScore& other) const {
    return highScore < other.highScore ? -1 : highScore > other.highScore ? 1 : 0;
}

namespace protocol {

std::string decodeUtf8(std::string_view bytes) {
    std::string out;
    decodeUtf8Into(bytes, out);
    return out;
}

namespace {

// Replaces the contents of out with valid text, putting U+FFFD where the bytes are broken. The
// bytes must not be a view of out itself, which is cleared first.
void decodeUtf8Into(std::string_view bytes, std::string& out) {
    static constexpr std::string_view replacement = "\xEF\xBF\xBD";
    out.clear();
    // Just a starting size: a replacement takes three bytes and may stand for a single broken one,
    // so the result can be longer than the input.
    out.reserve(bytes.size());
    size_t i = 0, n = bytes.size();
    while (i < n) {
        auto b = static_cast<unsigned char>(bytes[i]);
        // A run of ASCII is copied in one append, which is the quick path for protocol text.
        if (b < 0x80) {
            size_t j = i + 1;
            while (j < n && static_cast<unsigned char>(bytes[j]) < 0x80)
                ++j;
            out.append(bytes.substr(i, j - i));
            i = j;
            continue;
        }
        // A broken sequence is replaced once, up to where it broke.
        unicode::Sequence seq = unicode::sequenceAt(bytes, i);
        // Zero can only mean a broken sequence here, as a real NUL byte has gone through the ASCII
        // branch above.
        if (seq.c)
            out.append(bytes.substr(i, seq.length));
        else
            out += replacement;
        i += seq.length;
    }
}

} // namespace

// Rewrites every "," as "." when isBuiled, and every "." as "," otherwise: "1,5" becomes "1.5" in
// the first case. Nothing is checked, so the result need not be a number.
std::string normaliseDecimal(std::string_view text, bool isBuiled) {
    std::string out(text);
    char from = isBuiled ? ',' : '.', to = isBuiled ? '.' : ',';
    std::replace(out.begin(), out.end(), from, to);
    return out;
}

// Reads the whole text or nothing: " +12 " is 12, while "12a", "+" and an empty text give no
// value. White space between the sign and the digits is refused too.
std::optional<int32_t> readInteger(std::string_view text) {
    text = trimWhite(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty())
        return std::nullopt;
    int64_t value = 0;
    for (char c : text) {
        if (!isDigit(c))
            return std::nullopt;
        value = value * 10 + (c - '0');
        // Stopping as soon as the magnitude passes 2^31 keeps a long digit string from
        // overflowing. The bound itself is let through because -2147483648 is a valid value; the
        // range check below rejects it when positive.
        if (value > int64_t{1} << 31)
            return std::nullopt;
    }
    if (negative)
        value = -value;
    if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max())
        return std::nullopt;
    return static_cast<int32_t>(value);
}

// Accepts the convention's separator alone: with isBuiled, "1.5" is read and "1,5" is refused.
// Text from outside has to be normalised first, or go through readOutsideDecimal.
std::optional<float> readDecimal(std::string_view text, bool isBuiled) {
    return readFloat(text, decimalSeparators(isBuiled));
}

std::optional<float> readOutsideDecimal(std::string_view text, bool /*isBuiled*/) {
    // Normalising turns both "," and "." into the convention's separator, so either reads as the
    // separator here whatever isBuiled says (and two of them still make the text unreadable).
    return readFloat(text, ",.");
}

// Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. Flooring keeps the fraction from 0
// up to 1 for negatives too, so -2.5 has lower -3, which is odd, and gives -2.
double roundHalfEven(double value) {
    if (!std::isfinite(value))
        return value;
    double lower = std::floor(value);
    double fraction = value - lower;
    if (fraction > 0.5)
        return lower + 1;
    if (fraction < 0.5)
        return lower;
    return std::fmod(lower, 2.0) == 0 ? lower : lower + 1;
}

void adPlayer(std::vector<PlayerScore>& table, std::string_view name, int32_t highScore, float average,
              std::string_view platform) {
    table.emplace_back(std::string(name), highScore, static_cast<double>(average), std::string(platform));
}

// For callers with no buffers to reuse: the working storage lasts for this call, and the rows are
// moved out of it.
FetchOutcome parseTable(std::string_view text, bool isBuiled, Log& log, bool withMarks) {
    TableBuffers buffers;
    FetchOutcome outcome;
    outcome.status = parseTable(text, isBuiled, log, buffers, &outcome.error, withMarks);
    outcome.rows = std::move(buffers.rows);
    return outcome;
}

// Leaves the rows sorted by falling high score, with ties in the order of the reply. The cuts hold
// views into text, so text must stay unchanged during the call. On failure or an empty table the
// rows are left empty, because none is built until every field has been checked.
FetchStatus parseTable(std::string_view text, bool isBuiled, Log& log, TableBuffers& buffers,
                       std::string* error, bool withMarks) {
    const size_t perRow = withMarks ? 5 : 4;
    std::vector<PlayerScore>& rows = buffers.rows;
    std::vector<TableBuffers::Cut>& cuts = buffers.cuts;
    std::vector<std::pair<int32_t, uint32_t>>& order = buffers.order;
    rows.clear();
    cuts.clear();
    order.clear();
    auto fail = [&](std::string why) {
        log.warning(why);
        if (error)
            *error = std::move(why);
        cuts.clear();
        order.clear();
        return FetchStatus::Failure;
    };
    // First the fields, read and checked; the rows are built once the order is known, each in its place.
    std::string_view group[5];
    size_t inGroup = 0, fields = 0;
    size_t pos = 0;
    while (pos <= text.size()) {
        size_t next = text.find(separator, pos);
        if (next == std::string_view::npos)
            next = text.size();
        std::string_view field = text.substr(pos, next - pos);
        pos = next + 1;
        // Empty fields are skipped, so the separator that ends the reply adds no field.
        if (field.empty())
            continue;
        // The marker is looked for in the first field of the reply and not in later ones.
        if (fields++ == 0 && field.find(nullMarker) != std::string_view::npos)
            return FetchStatus::EmptyTable;
        // With four fields per row, "abc-120-3,5-Android-" fills one group and completes a row.
        // With marks, a fifth field is needed first.
        group[inGroup++] = field;
        if (inGroup < perRow)
            continue;
        inGroup = 0;
        auto highScore = readInteger(group[1]);
        if (!highScore)
            return fail("the high score \"" + excerpt(group[1]) + "\" of row " +
                        std::to_string(cuts.size() + 1) + " is not an integer");
        auto average = readOutsideDecimal(group[2], isBuiled);
        // An unreadable average costs the row its average, set to 0 below, and not its place. An
        // unreadable high score refuses the whole table, since the order depends on it.
        if (!average)
            log.error("Il y a un gros problème !");
        order.emplace_back(*highScore, static_cast<uint32_t>(cuts.size()));
        // The mark must be exactly "1"; other text leaves the row unverified.
        cuts.push_back({group[0], group[3], average.value_or(0.0f), withMarks && group[4] == "1"});
    }
    if (fields == 0)
        return fail("the table reply holds no field");
    // Leftover fields mean the rows cannot be trusted to line up, so the table is refused whole:
    // nine fields at four per row leave one over.
    if (inGroup != 0)
        return fail("the table reply has " + std::to_string(fields) + " fields, not a multiple of " +
                    (withMarks ? "five" : "four"));
    // Small keys sorted, then every row built once where it belongs: moving whole rows around costs more
    // than the parse itself on large tables.
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    // Scores of 50, 80 and 50 give the indexes 1, 0, 2: the highest first, then the two equal ones
    // as they came.
    for (const auto& [highScore, index] : order) {
        const TableBuffers::Cut& cut = cuts[index];
        adPlayer(rows, cut.name, highScore, cut.average, cut.platform);
        rows.back().verified = cut.verified;
    }
    return FetchStatus::Table;
}

// Appends the result of one read to bytes, so callers can build up a reply by calling it again. On
// failure bytes is unchanged.
NetResult receiveFromServer(Connection& connection, std::string& bytes, std::chrono::milliseconds timeout) {
    char buffer[receiveBufferSize];
    NetResult result = connection.receive(buffer, sizeof(buffer), timeout);
    if (result.ok()) {
        // Only what this read returned, and never more than was asked for.
        size_t count = std::min(result.bytes, sizeof(buffer));
        // A successful read of nothing is reported as a close; otherwise the callers' loops would
        // go round without progress.
        if (count == 0)
            return {NetStatus::Closed, 0, 0};
        bytes.append(buffer, count);
        result.bytes = count;
    }
    return result;
}

// Fetches the table without the version check, giving the exchange its own full deadline.
FetchOutcome receiveTable(Connection& connection, const ClientSettings& settings, Log& log,
                          TableBuffers* buffers, bool withMarks) {
    Exchange exchange(settings);
    return tableExchange(connection, exchange, log, buffers, withMarks);
}

// Asks for the server's version, then for the table if the application is recent enough. Both
// requests share one deadline, so a slow version reply leaves less time for the table. The
// application's version is put in the outcome on each path.
FetchOutcome version(Connection& connection, const ClientSettings& settings, Log& log, TableBuffers* buffers,
                     bool withMarks) {
    Exchange exchange(settings);
    std::string appli = normaliseDecimal(settings.AppliVersion, settings.isBuiled);

    auto fail = [&](std::string error) {
        FetchOutcome outcome = failure(std::move(error), log);
        outcome.AppliVersion = appli;
        return outcome;
    };

    NetResult sent = exchange.send(connection, "v");
    if (!sent.ok())
        return fail("the version request could not be sent: " + describe(sent));
    std::string bytes;
    NetResult got = exchange.receive(connection, bytes);
    // A closed connection leaves the text empty, which is no number: the check fails on it below.
    if (!got.ok() && got.status != NetStatus::Closed)
        return fail("no version reply: " + describe(got));
    std::string serverText = normaliseDecimal(decodeUtf8(bytes), settings.isBuiled);

    // The strict reader is enough, as both texts were normalised with this same flag.
    auto serverVersion = readDecimal(serverText, settings.isBuiled);
    if (!serverVersion)
        return fail("the server's version \"" + excerpt(serverText) + "\" is not a number");
    auto appliVersion = readDecimal(appli, settings.isBuiled);
    if (!appliVersion)
        return fail("the application's version \"" + excerpt(appli) + "\" is not a number");
    {
        LogLine line;
        line << *serverVersion;
        log.warning(line);
    }
    {
        LogLine line;
        line << *appliVersion;
        log.warning(line);
    }
    // Equal versions go on to the table. They compare as decimal numbers and not part by part:
    // 1.10 equals 1.1 and is below 1.9.
    if (*serverVersion > *appliVersion) {
        FetchOutcome outcome;
        outcome.status = FetchStatus::Outdated;
        outcome.AppliVersion = appli;
        return outcome;
    }
    FetchOutcome outcome = tableExchange(connection, exchange, log, buffers, withMarks);
    outcome.AppliVersion = appli;
    return outcome;
}

// Writes an average for an upload field, with a comma: 3.5 becomes "3,5". Negative and non-finite
// values become "0".
std::string formatAverage(float average) {
    // Below 0.0001 the general format switches to "1E-05", whose "-" would split the field.
    if (!(average >= 0.0001f) || !std::isfinite(average))
        return "0";
    char buffer[32];
    // Seven significant digits: 12345678 comes out as "1.234568e+07" and then "1,234568E+07". A
    // large value's exponent has a plus sign, so it does not split the field.
    auto r = std::to_chars(buffer, buffer + sizeof(buffer), average, std::chars_format::general, 7);
    std::string out(buffer, r.ptr);
    for (char& c : out) {
        if (c == '.')
            c = ',';
        else if (c == 'e')
            c = 'E';
    }
    return out;
}

std::string_view platformField(bool isBuiled, RunningPlatform platform) {
    if (!isBuiled)
        return "Android";
    switch (platform) {
    case RunningPlatform::IPhone:
        return "IOS";
    case RunningPlatform::Android:
        return "Android";
    case RunningPlatform::Other:
        break;
    }
    return "invalid platform";
}

// Builds the whole upload message, or refuses values that would break its fields. A new player
// "abc" with 120 points and an average of 3.5 on Android gives "z-abc-120-3,5-Android-null-". The
// error pointer may be null.
std::optional<std::string> composeUpload(const UploadRequest& request, bool isBuiled,
                                         RunningPlatform platform, std::string* error) {
    auto refuse = [&](const char* why) -> std::optional<std::string> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    if (request.Name.empty())
        return refuse("the pseudo is empty");
    if (request.Name.find_first_of("-%") != std::string::npos)
        return refuse("the pseudo contains \"-\" or \"%\"");
    // A minus sign is the separator, so a negative score would shift the fields after it.
    if (request.HighScore < 0)
        return refuse("the best score is negative");
    std::string out;
    out.reserve(request.Name.size() + 48);
    out += 'z';
    out += separator;
    out += request.Name;
    out += separator;
    out += std::to_string(request.HighScore);
    out += separator;
    out += formatAverage(request.MoyenneScore);
    out += separator;
    out += platformField(isBuiled, platform);
    out += separator;
    // A negative id stands for a player who has none yet and is sent as "null", again with no
    // minus sign in the message.
    out += request.Id < 0 ? std::string("null") : std::to_string(request.Id);
    out += separator;
    return out;
}

// Sends one score and reads back the player's id. The message is composed before the connection is
// used, so a refused request sends nothing.
UploadOutcome uploadExchange(Connection& connection, const UploadRequest& request,
                             const ClientSettings& settings, Log& log) {
    UploadOutcome outcome;
    std::string error;
    auto message = composeUpload(request, settings.isBuiled, settings.platform, &error);
    if (!message) {
        outcome.error = "the upload was not sent: " + error;
        return outcome;
    }
    Exchange exchange(settings);
    NetResult sent = exchange.send(connection, *message);
    if (!sent.ok()) {
        outcome.error = "the upload could not be sent: " + describe(sent);
        return outcome;
    }
    // Set before the reply is read: a later failure leaves sent true with ok false, and the caller
    // cannot tell from that whether the score was stored.
    outcome.sent = true;
    std::string bytes;
    NetResult got = exchange.receive(connection, bytes);
    // A close goes through with whatever text came, and the id check below turns an empty text
    // into its own error.
    if (!got.ok() && got.status != NetStatus::Closed) {
        outcome.error = "no id reply: " + describe(got);
        return outcome;
    }
    std::string text = decodeUtf8(bytes);
    if (request.Id < 0) {
        LogLine line;
        line << "Son nouvelle id est : " << text;
        log.info(line);
    }
    auto id = readInteger(text);
    if (!id) {
        outcome.error = bytes.empty() ? std::string("the server closed the connection without an id")
                                      : "the id reply \"" + excerpt(text) + "\" is not an integer";
        // Counts as a refusal only for a player without an id; for a known player the same reply
        // is just an error.
        outcome.refused = request.Id < 0;
        return outcome;
    }
    outcome.ok = true;
    outcome.id = *id;
    return outcome;
}

// Connects and takes the time spent out of settings.exchangeTimeout, so connecting and exchanging
// share one limit: 3 s spent of 10 s leaves 7 s. It changes the settings it is given, so callers
// pass their own copy.
ConnectResult connectForExchange(Network& network, const NetAddress& address, uint16_t port,
                                 ClientSettings& settings) {
    const NetClock& clock = settings.clock ? *settings.clock : steadyNetClock();
    const auto started = clock.now();
    ConnectResult connected =
        network.connect(address, port, std::min(settings.connectTimeout, settings.exchangeTimeout));
    const auto spent = clock.now() - started;
    // Stops at zero when connecting used up all the time; the exchange that follows then times out
    // on its first send.
    settings.exchangeTimeout = std::max(std::chrono::milliseconds(0), settings.exchangeTimeout - spent);
    return connected;
}

// takeValues is called after the connection succeeds, so the upload carries the values of that
// moment, and a failed connect does not call it.
UploadOutcome uploadScore(Network& network, const NetAddress& address, uint16_t port,
                          const std::function<UploadRequest()>& takeValues, const ClientSettings& limits,
                          Log& log) {
    ClientSettings settings = limits;
    ConnectResult connected = connectForExchange(network, address, port, settings);
    if (!connected.connection) {
        UploadOutcome outcome;
        outcome.error = "connect failed: " + connected.error;
        return outcome;
    }
    log.info("Connection effectué");
    UploadOutcome outcome = uploadExchange(*connected.connection, takeValues(), settings, log);
    connected.connection->close();
    return outcome;
}

// ---- Run proofs ------------------------------------------------------------------------------------

std::string composeProofRequest(int32_t id, std::string_view proof) {
    // Id 7 with the three-byte proof "abc" gives "p-7-3-abc". The stated size marks where the
    // proof ends, so its bytes may include the separator.
    std::string out = "p-" + std::to_string(id) + "-" + std::to_string(proof.size()) + "-";
    out.append(proof);
    return out;
}

ProofOutcome parseProofReply(std::string_view text) {
    ProofOutcome outcome;
    auto fieldAfter = [&](std::string_view head) -> std::optional<std::string_view> {
        // The extra byte keeps the head's own dash from passing as the closing one: "verified-"
        // alone does not match, while "verified-120-" yields "120".
        if (!text.starts_with(head) || text.size() < head.size() + 1 || text.back() != separator)
            return std::nullopt;
        return text.substr(head.size(), text.size() - head.size() - 1);
    };
    if (text == "busy-") {
        outcome.reply = ProofReply::Busy;
        return outcome;
    }
    for (auto [head, reply] : {std::pair{std::string_view("verified-"), ProofReply::Verified},
                               std::pair{std::string_view("stored-"), ProofReply::Stored}}) {
        if (auto f = fieldAfter(head)) {
            // A score that is no integer does not end the search: the text falls through to the
            // unknown-reply reason at the end.
            if (auto score = readInteger(*f)) {
                outcome.reply = reply;
                outcome.score = *score;
                return outcome;
            }
        }
    }
    if (auto reason = fieldAfter("refused-")) {
        outcome.reply = ProofReply::Refused;
        // Cut to 200 bytes before it is made plain. The reason may itself contain dashes, since
        // just the head and the last separator are taken off.
        outcome.reason = unicode::plain(reason->substr(0, 200));
        return outcome;
    }
    outcome.reason = text.empty()
                         ? "the server closed the connection without a reply"
                         : "the reply \"" + unicode::plain(excerpt(text)) + "\" is not one of a proof's";
    return outcome;
}

// Sends a proof and reads until the server closes, because the reply carries neither a length nor
// an end marker. A close is thus the normal end here, and any other failed read is an error.
ProofOutcome sendProof(Network& network, const NetAddress& address, uint16_t port, int32_t id,
                       std::string_view proof, const ClientSettings& limits) {
    ProofOutcome outcome;
    ClientSettings settings = limits;
    ConnectResult connected = connectForExchange(network, address, port, settings);
    if (!connected.connection) {
        outcome.reason = "connect failed: " + connected.error;
        return outcome;
    }
    Exchange exchange(settings);
    NetResult sent = exchange.send(*connected.connection, composeProofRequest(id, proof));
    if (!sent.ok()) {
        outcome.reason = "the proof could not be sent: " + describe(sent);
        connected.connection->close();
        return outcome;
    }
    std::string bytes;
    for (;;) {
        NetResult got = exchange.receive(*connected.connection, bytes);
        if (got.status == NetStatus::Closed)
            break;
        if (!got.ok()) {
            connected.connection->close();
            outcome.reason = "no reply to the proof: " + describe(got);
            return outcome;
        }
        // Bounds what is kept while waiting for the close; the size is checked after the read is
        // appended.
        if (bytes.size() > 512) {
            connected.connection->close();
            outcome.reason = "the reply to the proof is longer than any of a proof's";
            return outcome;
        }
    }
    connected.connection->close();
    outcome = parseProofReply(decodeUtf8(bytes));
    // Must follow the assignment above, which replaces the whole outcome.
    outcome.closedSilently = bytes.empty();
    return outcome;
}

// Gives "w-abc-" for "abc". An empty pseudo, or one with a protocol character, has no valid
// request.
std::optional<std::string> composeWatchRequest(std::string_view pseudo) {
    if (pseudo.empty() || pseudo.find_first_of("-%") != std::string_view::npos)
        return std::nullopt;
    return "w-" + std::string(pseudo) + "-";
}

// Downloads the proof of a pseudo's run. The reply is "none-" or a decimal length, a dash and that
// many bytes, so the end is known without waiting for a close.
WatchOutcome downloadProof(Network& network, const NetAddress& address, uint16_t port,
                           std::string_view pseudo, const ClientSettings& limits) {
    WatchOutcome outcome;
    std::optional<std::string> request = composeWatchRequest(pseudo);
    if (!request) {
        outcome.error = "the pseudo cannot be asked for";
        return outcome;
    }
    ClientSettings settings = limits;
    ConnectResult connected = connectForExchange(network, address, port, settings);
    if (!connected.connection) {
        outcome.error = "connect failed: " + connected.error;
        return outcome;
    }
    Connection& c = *connected.connection;
    Exchange exchange(settings);
    NetResult sent = exchange.send(c, *request);
    if (!sent.ok()) {
        c.close();
        outcome.error = "the request could not be sent: " + describe(sent);
        return outcome;
    }
    std::string bytes;
    size_t length = 0, bodyAt = std::string::npos;
    for (;;) {
        if (bodyAt == std::string::npos) {
            size_t dash = bytes.find(separator);
            if (dash != std::string::npos) {
                // A view into bytes, used up before the next receive, whose append could move the
                // storage.
                std::string_view head = std::string_view(bytes).substr(0, dash);
                if (head == "none") {
                    c.close();
                    outcome.none = true;
                    return outcome;
                }
                // Stricter than readInteger alone, which would also take a sign or white space.
                // Eight digits at most keep the value well inside 32 bits.
                auto n = head.find_first_not_of("0123456789") == std::string_view::npos && !head.empty() &&
                                 head.size() <= 8
                             ? readInteger(head)
                             : std::nullopt;
                if (!n || *n < 1 || static_cast<size_t>(*n) > maxProofBytes) {
                    c.close();
                    outcome.error =
                        "the reply \"" + unicode::plain(excerpt(head)) + "\" is no proof's length";
                    return outcome;
                }
                length = static_cast<size_t>(*n);
                bodyAt = dash + 1;
            } else if (bytes.size() > 16) {
                // A valid length has at most 8 digits, so more than 16 bytes without a dash cannot
                // be the start of a proof.
                c.close();
                outcome.error = "the reply starts with no proof's length";
                return outcome;
            }
        }
        // Tested before reading, since one read can bring the length and the whole body. For
        // "3-abc" the body starts at 2 and five bytes are enough; another receive would wait for
        // data that need not come.
        if (bodyAt != std::string::npos && bytes.size() >= bodyAt + length)
            break;
        NetResult got = exchange.receive(c, bytes);
        if (!got.ok()) {
            c.close();
            // Tells a close with no byte at all from a proof that broke off part way.
            outcome.closedSilently = got.status == NetStatus::Closed && bytes.empty();
            outcome.error = "the proof ended early: " + describe(got);
            return outcome;
        }
    }
    c.close();
    outcome.ok = true;
    // Bytes received beyond the stated length are left out.
    outcome.proof = bytes.substr(bodyAt, length);
    return outcome;
}

} // namespace protocol
} // namespace tessaro
