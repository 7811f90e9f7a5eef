/*
 * Turns lines of text into input events and back, and plays queued events into an Input frame by
 * frame. parseInputScript offers each line to readRecordingSetupLine, then to parseInputEvent, and
 * sorts the events by frame; formatInputEvent writes the same line form. EventInput::beginFrame
 * ages the touches left from the frame before, takes the due screen sizes, lets produce run, then
 * applies the other due events and hands over the resulting touches and pointer. Touches and the
 * hover position last between frames, and carried and restore move them from one EventInput to
 * another.
 */
#include "platform/input_events.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace tessaro {

namespace {
// The words are views into the line, not copies: they are valid only as long as its characters,
// and the text event below measures its offset from their addresses.
std::vector<std::string_view> words(std::string_view line) {
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r'))
            ++i;
        size_t j = i;
        while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != '\r')
            ++j;
        if (j > i)
            out.push_back(line.substr(i, j - i));
        i = j;
    }
    return out;
}
// The whole word must be the number: "12x" fails because reading stops before its end, and a value
// too large for T fails as well.
template <class T> bool number(std::string_view s, T& out) {
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}
} // namespace

std::optional<InputEvent> parseInputEvent(std::string_view line, std::string* error) {
    auto w = words(line);
    // A blank or # line returns nothing and leaves the error alone, while a malformed one fills it
    // in; parseInputScript tells the two apart by that.
    if (w.empty() || w[0][0] == '#')
        return std::nullopt;
    auto fail = [&](const char* why) -> std::optional<InputEvent> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    InputEvent e;
    if (!number(w[0], e.frame) || e.frame < 0)
        return fail("the first word must be a frame number");
    if (w.size() >= 2 && w[1] == "text") {
        // The text is everything after "text ", spaces included (typed text has no line breaks).
        size_t at = line.find("text", static_cast<size_t>(w[1].data() - line.data())) + 4;
        // Exactly one separator is skipped, so "7 text  hi" with two spaces gives " hi", its
        // leading space kept.
        std::string_view rest = at < line.size() ? line.substr(at + 1) : std::string_view{};
        while (!rest.empty() && (rest.back() == '\r' || rest.back() == '\n'))
            rest.remove_suffix(1);
        if (rest.empty())
            return fail("a text event needs its text");
        e.kind = InputEvent::Kind::Text;
        e.key = std::string(rest);
        return e;
    }
    if (w.size() == 4 && w[1] == "key") {
        if (w[2] == "down")
            e.kind = InputEvent::Kind::KeyDown;
        else if (w[2] == "up")
            e.kind = InputEvent::Kind::KeyUp;
        else
            return fail("a key event is 'key down NAME' or 'key up NAME'");
        // Input::setKey drops a longer name without a word; refusing it here gets it reported.
        if (w[3].size() > Input::kMaxKeyName)
            return fail("key name too long");
        // "Return" would be a key nobody reads: the window and the controls name keys in lower case.
        if (std::any_of(w[3].begin(), w[3].end(), [](char c) { return c >= 'A' && c <= 'Z'; }))
            return fail("key names are SDL's in lower case: \"return\", not \"Return\"");
        e.key = std::string(w[3]);
        return e;
    }
    if (w.size() == 5 && w[1] == "wheel") {
        e.kind = InputEvent::Kind::Wheel;
        // The finite check is needed beside the limit, since a comparison with NaN is false and
        // would let it pass.
        if (!number(w[2], e.notches) || !std::isfinite(e.notches) || std::fabs(e.notches) > 1000)
            return fail("a wheel turn is a finite number of notches, at most 1000 either way");
        if (!number(w[3], e.position.x) || !number(w[4], e.position.y) || !std::isfinite(e.position.x) ||
            !std::isfinite(e.position.y))
            return fail("wheel position must be two finite numbers");
        return e;
    }
    if (w.size() == 4 && w[1] == "screen") {
        int width = 0, height = 0;
        if (!number(w[2], width) || !number(w[3], height) || width < 1 || height < 1 || width > 65536 ||
            height > 65536)
            return fail("a screen is 'screen WIDTH HEIGHT', 1 to 65536 pixels each way");
        e.kind = InputEvent::Kind::Screen;
        // The size travels in the position; a float holds whole numbers up to 65536 exactly, so
        // the casts back to int lose nothing.
        e.position = {static_cast<float>(width), static_cast<float>(height)};
        return e;
    }
    if (w.size() == 5 && w[1] == "pointer") {
        e.kind = InputEvent::Kind::Pointer;
        if (!number(w[2], e.position.x) || !number(w[3], e.position.y) || !std::isfinite(e.position.x) ||
            !std::isfinite(e.position.y))
            return fail("pointer position must be two finite numbers");
        if (w[4] != "over" && w[4] != "away")
            return fail("a pointer is 'pointer X Y over|away'");
        // The finger field doubles as the over flag of a pointer event; formatInputEvent and
        // beginFrame read it that way.
        e.finger = w[4] == "over" ? 1 : 0;
        return e;
    }
    if ((w.size() == 5 || w.size() == 6) && w[1] == "touch") {
        if (w[2] == "began")
            e.kind = InputEvent::Kind::TouchBegan;
        else if (w[2] == "moved")
            e.kind = InputEvent::Kind::TouchMoved;
        else if (w[2] == "ended")
            e.kind = InputEvent::Kind::TouchEnded;
        else
            return fail("a touch event is 'touch began|moved|ended X Y [FINGER]'");
        // from_chars also reads "nan" and "inf": a position must be a real point of the screen.
        if (!number(w[3], e.position.x) || !number(w[4], e.position.y) || !std::isfinite(e.position.x) ||
            !std::isfinite(e.position.y))
            return fail("touch position must be two finite numbers");
        if (w.size() == 6 && (!number(w[5], e.finger) || e.finger < 0))
            return fail("finger must be a number");
        return e;
    }
    // A known word with the wrong number of words after it ends up here too: "5 key down" has
    // three words and matches none of the forms above.
    return fail("expected 'FRAME key down|up NAME', 'FRAME touch began|moved|ended X Y [FINGER]', 'FRAME "
                "wheel NOTCHES X Y', 'FRAME screen W H' or 'FRAME pointer X Y over|away'");
}

std::string formatInputEvent(const InputEvent& e) {
    // Serves only the kinds made of numbers and fixed words, whose length is bounded; key names
    // and text build their own string.
    char buf[128];
    switch (e.kind) {
    case InputEvent::Kind::KeyDown:
    case InputEvent::Kind::KeyUp:
        // The name as read, whatever bytes it holds: a recording replays the same keys.
        return std::to_string(e.frame) + (e.kind == InputEvent::Kind::KeyDown ? " key down " : " key up ") +
               e.key;
    case InputEvent::Kind::Text: {
        // Control characters, tabs included, are dropped. The unsigned cast keeps bytes from 0x80
        // up, which a signed char would compare as negative and lose, and with them non-ASCII
        // UTF-8 text.
        std::string text;
        for (char c : e.key)
            if (static_cast<unsigned char>(c) >= 0x20)
                text += c; // one event, one line
        return std::to_string(e.frame) + " text " + text;
    }
    case InputEvent::Kind::Wheel:
        // Nine significant digits bring a float back to the same value: 0.1f is written as
        // 0.100000001.
        std::snprintf(buf, sizeof buf, "%lld wheel %.9g %.9g %.9g", static_cast<long long>(e.frame),
                      static_cast<double>(e.notches), static_cast<double>(e.position.x),
                      static_cast<double>(e.position.y));
        break;
    case InputEvent::Kind::Screen:
        std::snprintf(buf, sizeof buf, "%lld screen %d %d", static_cast<long long>(e.frame),
                      static_cast<int>(e.position.x), static_cast<int>(e.position.y));
        break;
    case InputEvent::Kind::Pointer:
        std::snprintf(buf, sizeof buf, "%lld pointer %.9g %.9g %s", static_cast<long long>(e.frame),
                      static_cast<double>(e.position.x), static_cast<double>(e.position.y),
                      e.finger ? "over" : "away");
        break;
    default: {
        const char* phase = e.kind == InputEvent::Kind::TouchBegan   ? "began"
                            : e.kind == InputEvent::Kind::TouchMoved ? "moved"
                                                                     : "ended";
        std::snprintf(buf, sizeof buf, "%lld touch %s %.9g %.9g %d", static_cast<long long>(e.frame), phase,
                      static_cast<double>(e.position.x), static_cast<double>(e.position.y), e.finger);
    }
    }
    return buf;
}

InputScript parseInputScript(std::string_view text) {
    InputScript script;
    size_t lineNo = 0;
    while (!text.empty()) {
        size_t nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
        ++lineNo;
        std::string err;
        if (readRecordingSetupLine(line, script, err)) {
            if (!err.empty())
                script.errors.push_back("line " + std::to_string(lineNo) + ": " + err);
            continue;
        }
        if (auto e = parseInputEvent(line, &err))
            script.events.push_back(std::move(*e));
        else if (!err.empty())
            script.errors.push_back("line " + std::to_string(lineNo) + ": " + err);
    }
    // beginFrame stops at the first event of a later frame, so events must be in frame order. The
    // sort is stable because order within a frame matters: a key's down and up on frame 10 must
    // not change places.
    std::stable_sort(script.events.begin(), script.events.end(),
                     [](const InputEvent& a, const InputEvent& b) { return a.frame < b.frame; });
    return script;
}

void EventInput::beginFrame(int64_t frame, Input& input) {
    // Last frame's ended touches go; the others stand still unless an event moves them.
    int kept = 0;
    for (int i = 0; i < touchCount_; ++i) {
        Active t = touches_[i];
        if (t.phase == TouchPhase::Ended)
            continue;
        // Finishes a tap whose began and ended came in one frame: applied in frame 5, it shows as
        // Began in 5, as Ended in 6 and is gone in 7.
        if (t.endPending) {
            t.phase = TouchPhase::Ended;
            t.endPending = false;
        } else {
            t.phase = TouchPhase::Stationary;
        }
        touches_[kept++] = t;
    }
    touchCount_ = kept;

    // The frame's screen comes first: what produces events (the bot) places its presses on it.
    for (size_t i = head_; i < queue_.size() && queue_[i].frame <= frame; ++i) {
        const InputEvent& e = queue_[i];
        if (e.kind != InputEvent::Kind::Screen)
            continue;
        // Recorded under the frame that applies it: an event due at 3 but taken at 5 is written as
        // 5, so a replay applies it at the same point.
        if (recorder) {
            InputEvent stamped = e;
            stamped.frame = frame;
            recorder(stamped);
        }
        input.setScreenSize(static_cast<int>(e.position.x), static_cast<int>(e.position.y));
    }

    // Stands between the two passes so that events queued here for this frame are still applied in
    // it: the next loop reads the queue's size anew.
    produce(frame, input);

    bool wheelTurned = false;
    Vec2 wheelAt;
    size_t used = 0;
    for (used = head_; used < queue_.size() && queue_[used].frame <= frame; ++used) {
        const InputEvent& e = queue_[used];
        if (e.kind == InputEvent::Kind::Screen)
            continue; // taken above
        if (recorder) {
            InputEvent stamped = e;
            stamped.frame = frame;
            recorder(stamped);
        }
        auto find = [&](int finger) -> Active* {
            for (int i = 0; i < touchCount_; ++i)
                if (touches_[i].finger == finger)
                    return &touches_[i];
            return nullptr;
        };
        switch (e.kind) {
        case InputEvent::Kind::Text:
            input.addTypedText(e.key);
            break;
        case InputEvent::Kind::Wheel:
            input.addWheel(e.notches);
            wheelAt = e.position;
            wheelTurned = true;
            break;
        case InputEvent::Kind::Screen:
            break;
        case InputEvent::Kind::Pointer:
            hoverKnown_ = true;
            hover_ = e.position;
            hoverOver_ = e.finger != 0;
            break;
        case InputEvent::Kind::KeyDown:
            input.setKey(e.key, true);
            break;
        case InputEvent::Kind::KeyUp:
            input.setKey(e.key, false);
            break;
        case InputEvent::Kind::TouchBegan:
            // A finger already in the table does not begin again, and a touch beyond the table's
            // size is left out; the later moves and end of one left out find nothing and do
            // nothing.
            if (!find(e.finger) && touchCount_ < Input::kMaxTouches)
                touches_[touchCount_++] = {e.finger, e.position, TouchPhase::Began, false};
            break;
        case InputEvent::Kind::TouchMoved:
            if (Active* t = find(e.finger)) {
                t->position = e.position;
                // Only a resting touch turns to Moved. One that began this frame takes the new
                // position but stays Began, so its start is not hidden from readers of the phase.
                if (t->phase == TouchPhase::Stationary)
                    t->phase = TouchPhase::Moved;
            }
            break;
        case InputEvent::Kind::TouchEnded:
            if (Active* t = find(e.finger)) {
                t->position = e.position;
                // A touch that began this frame keeps its Began phase and ends in the next frame.
                if (t->phase == TouchPhase::Began)
                    t->endPending = true;
                else
                    t->phase = TouchPhase::Ended;
            }
            break;
        }
    }
    head_ = used;
    // Drop applied events now and then: rarely enough that it costs nothing per frame on average.
    if (head_ == queue_.size()) {
        queue_.clear();
        head_ = 0;
    } else if (head_ > 4096 && head_ * 2 > queue_.size()) {
        // At least half the queue is spent here, so fewer events are shifted than dropped: with
        // 5000 of 9000 applied, 4000 move down.
        queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(head_));
        head_ = 0;
    }

    Touch out[Input::kMaxTouches];
    for (int i = 0; i < touchCount_; ++i)
        out[i] = {touches_[i].finger, touches_[i].phase, touches_[i].position};
    input.setTouches(out, touchCount_);
    // The pointer goes to the first touch, else to the wheel's place, else to the last hover
    // position; with none of these the mouse stays where it was. The flag is set for the first two
    // only.
    placedPointer_ = touchCount_ > 0 || wheelTurned;
    if (touchCount_ > 0)
        input.setMouse(touches_[0].position);
    else if (wheelTurned)
        input.setMouse(wheelAt); // where the pointer was when the wheel turned
    else if (hoverKnown_)
        input.setMouse(hover_); // the window's mouse, where no press put the pointer
    // Until a pointer event has come, the Input's own setting is left alone.
    if (hoverKnown_)
        input.setPointerOver(hoverOver_);
}

// The pending end goes along, so a tap caught between its two frames still ends after restore.
// Queued events are not part of it.
EventInput::Carried EventInput::carried() const {
    Carried c;
    for (int i = 0; i < touchCount_; ++i)
        c.touches.push_back(
            {touches_[i].finger, touches_[i].position, touches_[i].phase, touches_[i].endPending});
    c.hoverKnown = hoverKnown_;
    c.hover = hover_;
    c.hoverOver = hoverOver_;
    return c;
}

// Replaces the touches and hover state but leaves the queue as it is; touches past the table's
// size are dropped.
void EventInput::restore(const Carried& c) {
    touchCount_ = 0;
    for (const Carried::Held& t : c.touches)
        if (touchCount_ < Input::kMaxTouches)
            touches_[touchCount_++] = {t.finger, t.position, t.phase, t.endPending};
    hoverKnown_ = c.hoverKnown;
    hover_ = c.hover;
    hoverOver_ = c.hoverOver;
}

} // namespace tessaro
