/*
 * Turns two kinds of text into checked values: the header lines of a proof, and the one-line JSON
 * answer of a verifier. readProofHeader walks the lines up to the first that starts with a digit
 * and gives a header only when version, pseudo and score each came exactly once. readVerdict runs
 * FlatJson over the output, then checks the counts and types it gathered. It starts from a failure
 * verdict and changes it only after those checks, so a malformed answer keeps the reason "verifier
 * failed".
 */
#include "server/proof.hpp"

#include <charconv>

#include "platform/util/line_text.hpp"
#include "server/request.hpp"

namespace tessaro::server {

namespace {

// False for an empty line, so a blank line in a header does not end it.
bool startsWithDigit(std::string_view line) {
    return !line.empty() && line[0] >= '0' && line[0] <= '9';
}

// Digits only, without sign or spaces; leading zeros pass, so "007" gives 7. Eighteen digits stay
// below 10^18, which fits int64_t, so the sum cannot overflow before it is compared with the
// inclusive limit.
std::optional<int64_t> plainInteger(std::string_view text, int64_t limit) {
    if (text.empty() || text.size() > 18)
        return std::nullopt;
    int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value > limit)
        return std::nullopt;
    return value;
}

// Space (0x20) is refused too. A byte above 0x7F fails whether char is signed (negative, below
// 0x21) or unsigned (above 0x7E). Empty text passes, so the caller tests for that itself.
bool printableAscii(std::string_view text) {
    for (char c : text)
        if (c < 0x21 || c > 0x7E)
            return false;
    return true;
}

// A flat JSON object of strings and integers, read strictly enough that only what a verifier prints
// gets through: no nesting, no repeated keys that matter, nothing after the closing brace but one line
// ending.
class FlatJson {
  public:
    explicit FlatJson(std::string_view text) : text_(text) {}

    // Good for one call, since at_ is not rewound. On false the members may be partly filled, so
    // the result must be tested before they are read. "{}" succeeds with every count at zero, and
    // "{"a":1,}" fails because a comma must be followed by another key.
    bool read() {
        space();
        if (!take('{'))
            return false;
        space();
        if (take('}'))
            return end();
        for (;;) {
            std::string key;
            if (!string(key))
                return false;
            space();
            if (!take(':'))
                return false;
            space();
            Value v;
            if (peek() == '"') {
                v.isText = true;
                if (!string(v.text))
                    return false;
            } else if (!integer(v.number)) {
                return false;
            }
            // A repeated key overwrites the value but raises its count, which lets readVerdict
            // refuse it. Other keys must still parse, then are dropped.
            if (key == "verify")
                verify = v, ++verifyCount;
            else if (key == "score")
                score = v, ++scoreCount;
            else if (key == "frames")
                frames = v, ++framesCount;
            else if (key == "reason")
                reason = v, ++reasonCount;
            space();
            if (take('}'))
                return end();
            if (!take(','))
                return false;
            space();
        }
    }

    struct Value {
        bool isText = false;
        std::string text;
        int64_t number = 0;
    };
    Value verify, score, frames, reason;
    int verifyCount = 0, scoreCount = 0, framesCount = 0, reasonCount = 0;

  private:
    // The end of the text reads as NUL. take must therefore not be asked for NUL: it would match
    // there and step past the end.
    char peek() const { return at_ < text_.size() ? text_[at_] : '\0'; }
    bool take(char c) {
        if (peek() != c)
            return false;
        ++at_;
        return true;
    }
    void space() {
        while (peek() == ' ' || peek() == '\t')
            ++at_;
    }
    // Accepts nothing, "\n" or "\r\n" after the brace; a lone "\r" or a second newline fails.
    bool end() {
        space();
        if (take('\r'))
            return take('\n') && at_ == text_.size();
        take('\n');
        return at_ == text_.size();
    }
    bool string(std::string& out) {
        if (!take('"'))
            return false;
        while (at_ < text_.size()) {
            char c = text_[at_++];
            if (c == '"')
                return true;
            // The cast keeps bytes above 0x7F from counting as controls where char is signed.
            if (static_cast<unsigned char>(c) < 0x20)
                return false;
            if (c == '\\') {
                if (at_ >= text_.size())
                    return false;
                char e = text_[at_++];
                if (e == 'u') {
                    if (at_ + 4 > text_.size())
                        return false;
                    at_ += 4;
                    out += '?'; // a verifier's reasons are ASCII; anything escaped shows as a mark
                    continue;
                }
                // Escaped white space and controls become a space, so they cannot break a line
                // later; any other escaped character, such as a quote or backslash, stands for
                // itself.
                out += e == 'n' || e == 't' || e == 'r' || e == 'b' || e == 'f' ? ' ' : e;
                continue;
            }
            out += c;
            if (out.size() > 256)
                return false;
        }
        return false;
    }
    bool integer(int64_t& out) {
        bool negative = take('-');
        size_t digits = at_;
        while (peek() >= '0' && peek() <= '9')
            ++at_;
        // A lone "-" has no digits and is refused. With at most 18 digits, negating the value
        // cannot overflow. For "1.5" this reads 1, and read then fails on the dot.
        if (at_ == digits || at_ - digits > 18)
            return false;
        auto r = std::from_chars(text_.data() + digits, text_.data() + at_, out);
        if (r.ec != std::errc())
            return false;
        if (negative)
            out = -out;
        return true;
    }

    std::string_view text_;
    size_t at_ = 0;
};

} // namespace

const char* describe(ProofMode mode) {
    switch (mode) {
    case ProofMode::Off:
        return "off";
    case ProofMode::Verify:
        return "verify";
    case ProofMode::Require:
        return "require";
    }
    return "verify";
}

// Compares with describe's own words, so the two cannot drift apart; the match is exact, case
// included.
std::optional<ProofMode> readProofMode(std::string_view text) {
    for (ProofMode m : {ProofMode::Off, ProofMode::Verify, ProofMode::Require})
        if (text == describe(m))
            return m;
    return std::nullopt;
}

// reason may be null and is written only on failure.
std::optional<ProofHeader> readProofHeader(std::string_view proof, int32_t maxScore, std::string* reason) {
    auto fail = [&](const char* why) -> std::optional<ProofHeader> {
        if (reason)
            *reason = why;
        return std::nullopt;
    };
    size_t at = 0;
    auto nextLine = [&](std::string_view& line) {
        if (at >= proof.size())
            return false;
        size_t end = proof.find('\n', at);
        if (end == std::string_view::npos)
            end = proof.size();
        line = proof.substr(at, end - at);
        // For a last line without a newline this lands one past the size, which the test at the
        // top takes as the end.
        at = end + 1;
        return true;
    };
    std::string_view line;
    if (!nextLine(line) || line.rfind("tessaro-proof ", 0) != 0)
        return fail("not a proof");
    if (line != "tessaro-proof 1")
        return fail("another proof format");
    ProofHeader h;
    int versions = 0, pseudos = 0, scores = 0;
    while (nextLine(line) && !startsWithDigit(line)) {
        const size_t space = line.find(' ');
        const std::string_view key = line.substr(0, space);
        // Without a space the whole line is the key and the value is empty, which each known key
        // refuses. Lines with unknown keys are skipped.
        const std::string_view value = space == std::string_view::npos ? "" : line.substr(space + 1);
        if (key == "version") {
            if (++versions > 1 || value.empty() || value.size() > 64 || !printableAscii(value))
                return fail("malformed version line");
            h.version = std::string(value);
        } else if (key == "pseudo") {
            // The rest of the line, its escapes read back (a pseudo the server took holds no control,
            // so only "\\" occurs); what is left must be a pseudo's plain text.
            auto pseudo = unescapeLine(value);
            // The null test must precede the dereferences. The size limit applies to the unescaped
            // bytes.
            if (++pseudos > 1 || !pseudo || pseudo->empty() || pseudo->size() > maxPseudoBytes ||
                !isPlainText(*pseudo))
                return fail("malformed pseudo line");
            h.pseudo = std::move(*pseudo);
        } else if (key == "score") {
            auto score = plainInteger(value, maxScore);
            if (++scores > 1 || !score)
                return fail("malformed score line");
            h.score = static_cast<int32_t>(*score);
        }
    }
    if (versions == 0)
        return fail("no version line");
    if (pseudos == 0)
        return fail("no pseudo line");
    if (scores == 0)
        return fail("no score line");
    return h;
}

Verdict readVerdict(std::string_view output) {
    Verdict v;
    v.reason = "verifier failed";
    FlatJson json(output);
    if (!json.read() || json.verifyCount != 1 || !json.verify.isText)
        return v;
    if (json.verify.text == "ok") {
        // The range test comes before the narrowing cast: 2147483648 parses as an integer but is
        // refused here.
        if (json.scoreCount != 1 || json.framesCount != 1 || json.score.isText || json.frames.isText ||
            json.score.number < 0 || json.score.number > INT32_MAX || json.frames.number < 0)
            return v;
        v.kind = Verdict::Kind::Ok;
        v.score = static_cast<int32_t>(json.score.number);
        v.frames = json.frames.number;
        v.reason.clear();
    } else if (json.verify.text == "refused") {
        if (json.reasonCount != 1 || !json.reason.isText)
            return v;
        v.kind = Verdict::Kind::Refused;
        v.reason = replyReason(json.reason.text);
    }
    return v;
}

// Replaces each byte outside printable ASCII, and each '-' and '%', with '?': "bad-move 50%" gives
// "bad?move 50?". The cut at 64 bytes comes before trailing spaces are trimmed, and an empty or
// all-space reason becomes "refused", so the result is never empty.
std::string replyReason(std::string_view reason) {
    std::string out;
    for (char c : reason) {
        if (out.size() == 64)
            break;
        out += c >= 0x20 && c <= 0x7E && c != '-' && c != '%' ? c : '?';
    }
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out.empty() ? "refused" : out;
}

} // namespace tessaro::server
