/*
 * Turns a recorded run into line-based text and reads that text back. formatProof writes a fixed
 * header, the state the run started from, the stored preferences, the score, the packed frame
 * times and then the numbered frame lines; parseProof reads the same layout and answers with a
 * Proof or a reason. The two must change together, since each keyword, word count and order
 * written here is checked there. Frame times go through a small run-length code, which TimesWriter
 * builds one frame at a time and decodeTimes unpacks. Free text is escaped on the way out and
 * unescaped on the way in, so it cannot break a line.
 */
#include "apps/tessaro/proof.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "platform/key_bindings.hpp"
#include "platform/util/line_text.hpp"
#include "platform/util/unicode.hpp"

namespace tessaro::app {

namespace {

// A character's position is its value: '0' is 0, 'A' is 10, 'G' is 16, 'a' is 36 and 'z' is 61.
// Reordering or extending the string changes what existing texts decode to.
constexpr std::string_view kDigits = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
constexpr size_t kTimesPerLine = 100;

// Without a precision, to_chars gives the shortest text that from_chars reads back to the same
// value, so floats survive the round trip exactly. 64 bytes hold the longest result of the integer
// and floating types used here.
template <class T> void put(std::string& out, T value) {
    char b[64];
    auto r = std::to_chars(b, b + sizeof b, value);
    out.append(b, r.ptr);
}

// The whole word must be the number: "12x", "+5", an empty word or a value out of T's range gives
// false. For floating types from_chars also accepts "inf" and "nan", so callers that need a finite
// value test for it themselves.
template <class T> bool number(std::string_view s, T& out) {
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// Runs of spaces count as one separator. The results are views into the given line, and parseProof
// relies on that when it subtracts pointers to find where a free text begins.
std::vector<std::string_view> words(std::string_view line) {
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < line.size()) {
        size_t j = line.find(' ', i);
        if (j == std::string_view::npos)
            j = line.size();
        if (j > i)
            out.push_back(line.substr(i, j - i));
        i = j + 1;
    }
    return out;
}

const char* phaseName(TouchPhase p) {
    switch (p) {
    case TouchPhase::Began:
        return "began";
    case TouchPhase::Moved:
        return "moved";
    case TouchPhase::Stationary:
        return "stationary";
    case TouchPhase::Ended:
        return "ended";
    case TouchPhase::Canceled:
        break;
    }
    return "canceled";
}

// Searches by phaseName, so the words are spelled in one place and reading cannot drift from
// writing.
std::optional<TouchPhase> phaseOf(std::string_view w) {
    for (TouchPhase p : {TouchPhase::Began, TouchPhase::Moved, TouchPhase::Stationary, TouchPhase::Ended,
                         TouchPhase::Canceled})
        if (w == phaseName(p))
            return p;
    return std::nullopt;
}

// Times up to 61 ms take one character, longer ones go in parentheses: 16 gives "G", 61 gives "z"
// and 62 gives "(62)".
void putTime(std::string& out, uint16_t ms) {
    if (ms < kDigits.size()) {
        out += kDigits[ms];
    } else {
        out += '(';
        put(out, ms);
        out += ')';
    }
}

bool finiteIn(double v, double lo, double hi) {
    return std::isfinite(v) && v >= lo && v <= hi;
}

} // namespace

namespace {
// A run of frames of one length: the code again and again while that is shorter, else "{N}" after it.
void putRun(std::string& out, uint16_t ms, int64_t run) {
    std::string code;
    putTime(code, ms);
    char digits[24];
    // The length of the short form: the code, two braces and the digits of run - 1. The number in
    // braces counts the repeats after the first frame, not the whole run.
    const size_t braced =
        code.size() + 2 +
        static_cast<size_t>(std::to_chars(digits, digits + sizeof digits, run - 1).ptr - digits);
    // For 16 ms, four frames cost 4 characters against 1 + 2 + 1 = 4, so "GGGG" is written; five
    // cost 5 against 4 and become "G{4}". For 100 ms, two frames cost 10 against 8 and become
    // "(100){1}". A single frame never gets braces.
    if (code.size() * static_cast<size_t>(run) <= braced) {
        for (int64_t i = 0; i < run; ++i)
            out += code;
        return;
    }
    out += code;
    out += '{';
    put(out, run - 1);
    out += '}';
}
} // namespace

// Only a change of length sends the pending run to done_; until then it lives in last_ and run_.
// The code keeps the time as given, while the running total counts at most kLongestFrameMs per
// frame, the same sum parseProof makes.
void TimesWriter::add(uint16_t ms) {
    ++frames_;
    milliseconds_ += std::min(ms, kLongestFrameMs);
    if (run_ > 0 && ms == last_) {
        ++run_;
        return;
    }
    if (run_ > 0)
        putRun(done_, last_, run_);
    last_ = ms;
    run_ = 1;
}

// Adds the pending run to a copy, leaving the writer untouched, so it can be called midway and add
// can still lengthen that run.
std::string TimesWriter::text() const {
    std::string out = done_;
    if (run_ > 0)
        putRun(out, last_, run_);
    return out;
}

std::string encodeTimes(const std::vector<uint16_t>& times) {
    TimesWriter w;
    for (uint16_t t : times)
        w.add(t);
    return w.text();
}

// Gives only the controls whose keys differ from the defaults in number, value or order. A control
// left without keys yields its setting name and a bare "=", which keeps the removal on record.
std::vector<std::string> bindingLines(const KeyBindings& keys) {
    std::vector<std::string> out;
    const KeyBindings& defaults = KeyBindings::defaults();
    for (const KeyBindings::Control& c : keys.controls()) {
        const KeyBindings::Control* d = defaults.find(c.name);
        bool same = d && d->count == c.count;
        for (size_t i = 0; same && i < c.count; ++i)
            same = c.key(i) == d->key(i);
        if (same)
            continue;
        std::string line = std::string(c.setting) + " =";
        for (size_t i = 0; i < c.count; ++i)
            line += " " + std::string(c.key(i));
        out.push_back(std::move(line));
    }
    return out;
}

// The format line and the version must stay first and second, because parseProof looks for them at
// those two places before reading anything else.
std::string formatProof(const Proof& p) {
    std::string out;
    out.reserve(4096 + p.events.size() * 24 + p.times.size() / 4);
    auto line = [&out](std::string_view s) {
        out += s;
        out += '\n';
    };
    line(kProofFormat);
    line("version " + p.version);
    line("pseudo " + escapeLine(p.pseudo));
    out += "seed ";
    put(out, p.seed);
    out += '\n';
    line("clock " + formatDateTime(p.clock, kIsoTimePattern));
    line("video " + p.video);
    for (const std::string& b : p.bindings)
        line("bind " + b);

    const CarriedState& c = p.carried;
    out += "state time";
    for (double d : {c.gameTime, c.fixedTime, c.realTime, c.fixedAccumulator}) {
        out += ' ';
        put(out, d);
    }
    // Kept apart from the doubles so that to_chars sees a float: 0.1f comes out as "0.1", but
    // widened to double it would be "0.10000000149011612".
    for (float f : {c.deltaTime, c.unscaledDeltaTime, c.smoothDeltaTime, c.timeScale, c.fixedDeltaTime}) {
        out += ' ';
        put(out, f);
    }
    for (int64_t n : {static_cast<int64_t>(c.targetFrameRate), c.frameCount, c.fixedStepCount}) {
        out += ' ';
        put(out, n);
    }
    out += "\nstate random ";
    put(out, c.random[0]);
    out += ' ';
    put(out, c.random[1]);
    out += "\nstate screen ";
    put(out, c.screenWidth);
    out += ' ';
    put(out, c.screenHeight);
    out += "\nstate pointer ";
    put(out, c.mouse.x);
    out += ' ';
    put(out, c.mouse.y);
    out += c.pointerOver ? " over" : " away";
    out += c.keysInUse ? "\nstate play keys " : "\nstate play pointer ";
    put(out, c.gestures.fingerDown ? 1 : 0);
    out += ' ';
    put(out, c.gestures.tapFrames);
    out += '\n';
    for (const Input::KnownKey& k : c.keys)
        line("state key " + k.name + (k.held ? " held" : " up"));
    for (const EventInput::Carried::Held& t : p.input.touches) {
        out += "state touch ";
        put(out, t.finger);
        out += ' ';
        put(out, t.position.x);
        out += ' ';
        put(out, t.position.y);
        out += ' ';
        out += phaseName(t.phase);
        out += t.endPending ? " 1\n" : " 0\n";
    }
    // Left out when empty, since parseProof refuses a handover line without text.
    if (!c.handover.empty())
        line("state handover " + escapeLine(c.handover));
    // The presence of this line is itself the flag: reading one sets hoverKnown.
    if (p.input.hoverKnown) {
        out += "state hover ";
        put(out, p.input.hover.x);
        out += ' ';
        put(out, p.input.hover.y);
        out += p.input.hoverOver ? " over\n" : " away\n";
    }

    for (const auto& [key, value] : p.prefs) {
        // The reader takes the key as a single word, so a key has to be written without bare
        // spaces. The text value below may keep its spaces, as it runs to the end of the line.
        out += "pref " + escapeLine(key, true);
        if (const int32_t* i = std::get_if<int32_t>(&value)) {
            out += " int ";
            put(out, *i);
        } else if (const float* f = std::get_if<float>(&value)) {
            out += " float ";
            // Non-finite values are spelled out by hand so that the words are the same with every
            // standard library; from_chars reads all three back. The sign of a NaN is dropped.
            if (std::isfinite(*f))
                put(out, *f);
            else
                out += std::isnan(*f) ? "nan" : (*f > 0 ? "inf" : "-inf");
        } else {
            out += " text " + escapeLine(std::get<std::string>(value));
        }
        out += '\n';
    }
    out += "score ";
    put(out, p.score);
    out += "\nframes ";
    put(out, p.frames);
    out += '\n';
    // A times line ends between two frames' codes, never inside "(N)" or "{N}".
    const std::string times = encodeTimes(p.times);
    std::string chunk;
    // Takes one token at a time, either a single character or a whole bracketed group, so a line
    // may run a little past kTimesPerLine. A "{N}" can still open the next line: parseProof
    // decodes all times lines into one vector, where the time to repeat is already the last
    // element.
    for (size_t at = 0; at < times.size();) {
        size_t next = at + 1;
        if (times[at] == '(' || times[at] == '{')
            next = times.find(times[at] == '(' ? ')' : '}', at) + 1;
        chunk.append(times, at, next - at);
        at = next;
        if (chunk.size() >= kTimesPerLine || at == times.size()) {
            line("times " + chunk);
            chunk.clear();
        }
    }

    // The frames' lines in frame order: a suspension before the frame's input, the exchanges after.
    struct Item {
        int64_t frame;
        // Both the rank within a frame and the choice of vector that index points into: 0 for
        // suspends, 1 for events, 2 for net.
        int order;
        size_t index;
    };
    std::vector<Item> items;
    items.reserve(p.events.size() + p.net.size() + p.suspends.size());
    for (size_t i = 0; i < p.suspends.size(); ++i)
        items.push_back({p.suspends[i].first, 0, i});
    for (size_t i = 0; i < p.events.size(); ++i)
        items.push_back({p.events[i].frame, 1, i});
    for (size_t i = 0; i < p.net.size(); ++i)
        items.push_back({p.net[i].frame, 2, i});
    // Stable, so entries of the same frame and kind keep the order they were recorded in.
    // parseProof refuses a frame number lower than the one before, so this sort is what makes the
    // text readable again.
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        return a.frame != b.frame ? a.frame < b.frame : a.order < b.order;
    });
    for (const Item& it : items) {
        if (it.order == 0) {
            put(out, it.frame);
            out += p.suspends[it.index].second ? " suspend\n" : " resume\n";
        } else if (it.order == 1) {
            line(formatInputEvent(p.events[it.index]));
        } else {
            const FrameJournal::Entry& e = p.net[it.index];
            put(out, e.frame);
            out += " net " + e.channel + " " + escapeLine(e.text) + "\n";
        }
    }
    return out;
}

// Appends to times instead of replacing it, which lets a run continue across lines. "G{4}" pushes
// 16 once and then four more times, giving five frames. On false, the times decoded so far stay in
// the vector.
bool decodeTimes(std::string_view text, std::vector<uint16_t>& times) {
    // Decoding stops once the vector has grown past this, so it never holds more than cap + 1
    // entries however large the counts are. That is still above kMaxProofFrames, so the caller can
    // tell the run is too long; text after that point is not looked at.
    constexpr size_t cap = static_cast<size_t>(kMaxProofFrames) + 1;
    for (size_t i = 0; i < text.size() && times.size() <= cap;) {
        char c = text[i];
        if (c == '(' || c == '{') {
            size_t close = text.find(c == '(' ? ')' : '}', i);
            if (close == std::string_view::npos)
                return false;
            int64_t n = 0;
            if (!number(text.substr(i + 1, close - i - 1), n) || n < 0)
                return false;
            if (c == '(') {
                if (n > 65535)
                    return false;
                times.push_back(static_cast<uint16_t>(n));
            } else {
                // A repeat needs a time before it, so the first times line cannot start with
                // "{N}".
                if (times.empty())
                    return false;
                // Two limits: the count is cut to cap before it becomes a size_t, then to the room
                // left. The loop condition keeps times.size() at or below cap here, so the
                // subtraction cannot wrap.
                const size_t more = static_cast<size_t>(std::min<int64_t>(n, static_cast<int64_t>(cap)));
                times.insert(times.end(), std::min(more, cap + 1 - times.size()), times.back());
            }
            i = close + 1;
            continue;
        }
        size_t v = kDigits.find(c);
        if (v == std::string_view::npos)
            return false;
        times.push_back(static_cast<uint16_t>(v));
        ++i;
    }
    return true;
}

namespace {

// Accepts printable ASCII without spaces or capitals. A space would also split the name into two
// words of its line.
bool validKeyName(std::string_view k) {
    if (k.empty() || k.size() > Input::kMaxKeyName)
        return false;
    for (char c : k)
        if (static_cast<unsigned char>(c) <= ' ' || static_cast<unsigned char>(c) >= 0x7F ||
            (c >= 'A' && c <= 'Z'))
            return false;
    return true;
}

} // namespace

// Works in stages: size, format and version, then characters, then each line by its first word,
// and last the checks that need the whole text. The first failure ends it with a reason. The lines
// are views into text, while the Proof gets its own copies.
std::optional<Proof> parseProof(std::string_view text, std::string& reason,
                                std::string_view expectedVersion) {
    if (text.size() > kMaxProofBytes) {
        reason = "too large";
        return std::nullopt;
    }
    // The lines, each checked to be UTF-8 without control characters (escapes stand for those).
    std::vector<std::string_view> lines;
    for (size_t at = 0; at < text.size();) {
        size_t nl = text.find('\n', at);
        if (nl == std::string_view::npos)
            nl = text.size(); // a last line without its "\n" is still read
        lines.push_back(text.substr(at, nl - at));
        at = nl + 1;
    }
    auto malformed = [&reason](size_t index) -> std::optional<Proof> {
        reason = "malformed line " + std::to_string(index + 1);
        return std::nullopt;
    };
    auto refuse = [&reason](const char* why) -> std::optional<Proof> {
        reason = why;
        return std::nullopt;
    };
    if (lines.empty() || lines[0] != kProofFormat)
        return refuse(!lines.empty() && lines[0].starts_with("tessaro-proof ") ? "another version"
                                                                               : "not a proof");
    // The version before anything else: a proof of another version may hold lines this one cannot read.
    if (lines.size() < 2 || !lines[1].starts_with("version "))
        return malformed(1);
    Proof p;
    p.version = std::string(lines[1].substr(8));
    // An empty expectedVersion accepts every version.
    if (!expectedVersion.empty() && p.version != expectedVersion)
        return refuse("another version");

    for (size_t i = 0; i < lines.size(); ++i) {
        std::string_view l = lines[i];
        for (size_t at = 0; at < l.size();) {
            auto b = static_cast<unsigned char>(l[at]);
            if (b < 0x20 || b == 0x7F)
                return malformed(i);
            if (b < 0x80) {
                ++at;
                continue;
            }
            if (!unicode::next(l, at))
                return malformed(i);
        }
    }

    bool seen[8] = {}; // pseudo, seed, clock, video, score, frames, state time, state random
    // In step with the slots of seen: each of these eight must come exactly once. The first use
    // marks the slot, a second is refused, and an unmarked one at the end makes the proof
    // incomplete. Other lines are optional and leave the Proof's initial values when absent.
    enum { kPseudo, kSeed, kClock, kVideo, kScore, kFrames, kTime, kRandom };
    auto once = [&seen](int what) {
        if (seen[what])
            return false;
        seen[what] = true;
        return true;
    };
    int64_t lastFrame = 0;
    int64_t eventsOnFrame = 0, eventsFrame = -1;
    size_t lastTimesLine = 0;
    for (size_t i = 2; i < lines.size(); ++i) {
        std::string_view l = lines[i];
        if (l.empty())
            continue;
        std::vector<std::string_view> w = words(l);
        if (w.empty())
            return malformed(i);
        const std::string_view head = w[0];
        // The raw text after a prefix of skip bytes, such as 7 for "pseudo ". Unlike words, it
        // keeps repeated and trailing spaces.
        auto rest = [&](size_t skip) { return l.size() > skip ? l.substr(skip) : std::string_view{}; };
        if (head == "pseudo") {
            auto name = unescapeLine(rest(7));
            if (!once(kPseudo) || !name)
                return malformed(i);
            p.pseudo = std::move(*name);
        } else if (head == "seed") {
            if (!once(kSeed) || w.size() != 2 || !number(w[1], p.seed))
                return malformed(i);
        } else if (head == "clock") {
            auto t = parseDateTime(rest(6), kIsoTimePattern);
            if (!once(kClock) || !t)
                return malformed(i);
            p.clock = *t;
        } else if (head == "video") {
            if (!once(kVideo) || w.size() != 2 ||
                (w[1] != "none" && w[1] != "rewarded" && w[1] != "skipped" && w[1] != "failed"))
                return malformed(i);
            p.video = std::string(w[1]);
        } else if (head == "bind") {
            // A throwaway set of bindings that only tests whether the line can be applied; the
            // proof stores the text itself.
            KeyBindings check;
            std::vector<std::string> errors;
            check.apply(rest(5), errors);
            if (!errors.empty() || p.bindings.size() >= 64)
                return malformed(i);
            p.bindings.emplace_back(rest(5));
        } else if (head == "score") {
            if (!once(kScore) || w.size() != 2 || !number(w[1], p.score) || p.score < 0)
                return malformed(i);
        } else if (head == "frames") {
            // Digits are checked first so that an overlong but well-formed number is answered with
            // "too long", not as a malformed line. Zero frames count as malformed.
            if (!once(kFrames) || w.size() != 2 ||
                w[1].find_first_not_of("0123456789") != std::string_view::npos)
                return malformed(i);
            if (w[1].size() > 12 || !number(w[1], p.frames) || p.frames > kMaxProofFrames)
                return refuse("too long");
            if (p.frames < 1)
                return malformed(i);
        } else if (head == "times") {
            if (w.size() != 2 || !decodeTimes(w[1], p.times))
                return malformed(i);
            if (p.times.size() > static_cast<size_t>(kMaxProofFrames))
                return refuse("too long");
            lastTimesLine = i;
        } else if (head == "pref") {
            // A text preference may be empty and then has only three words; the other types need a
            // value.
            if (w.size() < 3 || (w.size() < 4 && w[2] != "text"))
                return malformed(i);
            auto key = unescapeLine(w[1]);
            if (!key || key->empty())
                return malformed(i);
            // Offset just past the type word and one space. In "pref a text  x y" the word "text"
            // starts at 7, so the value starts at 7 + 4 + 1 = 12 and keeps its leading space.
            const size_t valueAt = static_cast<size_t>(w[2].data() - l.data()) + w[2].size() + 1;
            std::string_view value = valueAt < l.size() ? l.substr(valueAt) : std::string_view{};
            if (w[2] == "int") {
                int32_t v = 0;
                if (w.size() != 4 || !number(w[3], v))
                    return malformed(i);
                p.prefs.emplace_back(std::move(*key), v);
            } else if (w[2] == "float") {
                float v = 0;
                if (w.size() != 4 || !number(w[3], v))
                    return malformed(i);
                p.prefs.emplace_back(std::move(*key), v);
            } else if (w[2] == "text") {
                auto v = unescapeLine(value);
                if (!v)
                    return malformed(i);
                p.prefs.emplace_back(std::move(*key), std::move(*v));
            } else {
                return malformed(i);
            }
        } else if (head == "state") {
            if (w.size() < 2)
                return malformed(i);
            CarriedState& c = p.carried;
            if (w[1] == "time") {
                double d[4];
                float f[5];
                int64_t n[3];
                // 14 words: the two names, four doubles from word 2, five floats from word 6 and
                // three integers from word 11, in the order formatProof writes them. A wrong word
                // count stops the loops before they index w.
                bool ok = once(kTime) && w.size() == 14;
                for (int k = 0; ok && k < 4; ++k)
                    ok = number(w[2 + k], d[k]) && finiteIn(d[k], 0, 1e10);
                for (int k = 0; ok && k < 5; ++k)
                    ok = number(w[6 + k], f[k]) && finiteIn(f[k], 0, 1e4);
                for (int k = 0; ok && k < 3; ++k)
                    ok = number(w[11 + k], n[k]) && n[k] >= 0 && n[k] <= (int64_t{1} << 50);
                // The test of ok must come first, because the arrays are only filled when every
                // number was read. The bound on n[0] also keeps the cast to int below from losing
                // anything.
                if (!ok || d[3] > 10 || f[4] < 0.0001f || n[0] > 100000)
                    return malformed(i);
                c.gameTime = d[0];
                c.fixedTime = d[1];
                c.realTime = d[2];
                c.fixedAccumulator = d[3];
                c.deltaTime = f[0];
                c.unscaledDeltaTime = f[1];
                c.smoothDeltaTime = f[2];
                c.timeScale = f[3];
                c.fixedDeltaTime = f[4];
                c.targetFrameRate = static_cast<int>(n[0]);
                c.frameCount = n[1];
                c.fixedStepCount = n[2];
            } else if (w[1] == "random") {
                if (!once(kRandom) || w.size() != 4 || !number(w[2], c.random[0]) ||
                    !number(w[3], c.random[1]))
                    return malformed(i);
            } else if (w[1] == "screen") {
                if (w.size() != 4 || !number(w[2], c.screenWidth) || !number(w[3], c.screenHeight) ||
                    c.screenWidth < 1 || c.screenHeight < 1 || c.screenWidth > 65536 ||
                    c.screenHeight > 65536)
                    return malformed(i);
            } else if (w[1] == "pointer" || w[1] == "hover") {
                // Pointer and hover lines share one shape; only the pointer belongs to the carried
                // state, the hover goes to the input's own.
                Vec2 at;
                if (w.size() != 5 || !number(w[2], at.x) || !number(w[3], at.y) || !std::isfinite(at.x) ||
                    !std::isfinite(at.y) || (w[4] != "over" && w[4] != "away"))
                    return malformed(i);
                if (w[1] == "pointer") {
                    c.mouse = at;
                    c.pointerOver = w[4] == "over";
                } else {
                    p.input.hoverKnown = true;
                    p.input.hover = at;
                    p.input.hoverOver = w[4] == "over";
                }
            } else if (w[1] == "play") {
                int finger = 0, taps = 0;
                if (w.size() != 5 || (w[2] != "keys" && w[2] != "pointer") || !number(w[3], finger) ||
                    !number(w[4], taps) || finger < 0 || finger > 1 || taps < 0 ||
                    taps > 2 * KeyGestures::kTaps)
                    return malformed(i);
                c.keysInUse = w[2] == "keys";
                c.gestures = {finger == 1, taps};
            } else if (w[1] == "handover") {
                auto note = unescapeLine(rest(15));
                if (!note || note->empty() || !c.handover.empty())
                    return malformed(i);
                c.handover = std::move(*note);
            } else if (w[1] == "key") {
                if (w.size() != 4 || !validKeyName(w[2]) || (w[3] != "held" && w[3] != "up") ||
                    c.keys.size() >= 48)
                    return malformed(i);
                c.keys.push_back({std::string(w[2]), w[3] == "held"});
            } else if (w[1] == "touch") {
                EventInput::Carried::Held t;
                std::optional<TouchPhase> phase;
                // The phase is looked up inside the condition, so it is set whenever the checks
                // pass and can be dereferenced after them.
                if (w.size() != 7 || !number(w[2], t.finger) || t.finger < 0 || t.finger > 1000 ||
                    !number(w[3], t.position.x) || !number(w[4], t.position.y) ||
                    !std::isfinite(t.position.x) || !std::isfinite(t.position.y) ||
                    !(phase = phaseOf(w[5])) || (w[6] != "0" && w[6] != "1") ||
                    p.input.touches.size() >= static_cast<size_t>(Input::kMaxTouches))
                    return malformed(i);
                t.phase = *phase;
                t.endPending = w[6] == "1";
                p.input.touches.push_back(t);
            } else {
                return malformed(i);
            }
        } else {
            // A frame's line: input, an exchange's result, the focus lost or back.
            int64_t frame = 0;
            // Any first word that is no known keyword must be a frame number, so an unknown
            // keyword ends up here as malformed.
            if (!number(head, frame) || frame < 0 || w.size() < 2)
                return malformed(i);
            if (frame < lastFrame)
                return malformed(i); // the frames' lines come in frame order
            lastFrame = frame;
            if (w[1] == "net") {
                if (w.size() < 3)
                    return malformed(i);
                // The exchange's text starts one space after the channel and keeps its own spaces.
                // A line that ends at the channel gives an empty text.
                const size_t textAt = static_cast<size_t>(w[2].data() - l.data()) + w[2].size() + 1;
                auto note = unescapeLine(textAt < l.size() ? l.substr(textAt) : std::string_view{});
                if (!note)
                    return malformed(i);
                p.net.push_back({frame, std::string(w[2]), std::move(*note)});
                continue;
            }
            if (w.size() == 2 && (w[1] == "suspend" || w[1] == "resume")) {
                p.suspends.emplace_back(frame, w[1] == "suspend");
                continue;
            }
            std::string error;
            // Gets the whole line, frame number included, the way formatInputEvent wrote it.
            std::optional<InputEvent> e = parseInputEvent(l, &error);
            if (!e)
                return malformed(i);
            // Counts input events only; exchanges and suspensions have already left the loop body.
            // Starting at -1 makes frame 0 begin a new count too.
            if (frame != eventsFrame) {
                eventsFrame = frame;
                eventsOnFrame = 0;
            }
            if (++eventsOnFrame > kMaxEventsPerFrame)
                return refuse("too many events");
            p.events.push_back(std::move(*e));
        }
    }
    for (bool s : seen)
        if (!s)
            return refuse("incomplete");
    // Each key once: a second value would leave which one the run read to chance.
    std::vector<std::string_view> keys;
    keys.reserve(p.prefs.size());
    for (const auto& [key, value] : p.prefs)
        keys.push_back(key);
    // Sorts views, not the preferences, so p.prefs keeps its order. Equal keys end up side by
    // side, where one pass finds them.
    std::sort(keys.begin(), keys.end());
    if (std::adjacent_find(keys.begin(), keys.end()) != keys.end())
        return refuse("incomplete");
    // Too many times point to the last times line as the wrong one, too few mean something is
    // absent. Index 0 can stand for no times line because this loop's lines start at 2.
    if (p.times.size() != static_cast<size_t>(p.frames))
        return p.times.size() > static_cast<size_t>(p.frames) && lastTimesLine ? malformed(lastTimesLine)
                                                                               : refuse("incomplete");
    // Each frame counts for at most kLongestFrameMs, as in TimesWriter::add, so the total here
    // matches the one the writer keeps.
    int64_t ms = 0;
    for (uint16_t t : p.times)
        ms += std::min(t, kLongestFrameMs);
    if (ms > kMaxProofMilliseconds)
        return refuse("too long");
    // The state lines do not hold the seed, so the carried state takes it from the seed line.
    p.carried.seed = p.seed;
    return p;
}

} // namespace tessaro::app
