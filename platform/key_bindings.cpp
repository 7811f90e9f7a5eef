/*
 * Parses lists of key names into the controls' bindings and turns key names into the captions
 * shown on hints. A new KeyBindings gets one control for each row of kDefaults, and both those
 * rows and the lines given to apply go through bind, so they obey the same rules. After
 * construction the set of controls is fixed: bind only replaces the keys of one that exists.
 * Config texts reach a control by its setting, while find goes by its name.
 */
#include "platform/key_bindings.hpp"

#include <algorithm>
#include <cstring>
#include <utility>

namespace tessaro {

namespace {
// The two names can differ: the row with setting "steer_left" has the name "q", so a config line
// says steer_left and find is asked for "q". The keys are written as on a config line, separated
// by spaces.
struct Default {
    std::string_view setting, name, keys;
};
// The arrows and the stick both steer and move the focus: the runtime moves the focus only where no
// run is on. Space confirms on menus and is the held finger during a run.
constexpr Default kDefaults[] = {
    {"steer_left", control::SteerLeft, "q left pad_left stick_left"},
    {"steer_right", control::SteerRight, "d right pad_right stick_right"},
    {"confirm", control::Confirm, "return keypad_enter space pad_a"},
    {"back", control::Back, "escape pad_b"},
    {"pause", control::Pause, "p pad_start"},
    {"focus_next", control::FocusNext, "tab pad_rb"},
    {"focus_previous", control::FocusPrevious, "pad_lb"},
    {"focus_up", control::FocusUp, "up pad_up stick_up"},
    {"focus_down", control::FocusDown, "down pad_down stick_down"},
    {"focus_left", control::FocusLeft, "left pad_left stick_left"},
    {"focus_right", control::FocusRight, "right pad_right stick_right"},
    {"slow_motion", control::SlowMotion, "s pad_x"},
    {"finger", control::Finger, "space pad_a"},
    {"fullscreen", control::Fullscreen, "f11"},
    {"capture", control::Capture, "c pad_y"},
    {"skin_previous", control::SkinPrevious, "q pad_lt"},
    {"skin_next", control::SkinNext, "d pad_rt"},
};

// Returns a view into the same text, so nothing is copied. Dropping '\r' lets a file with Windows
// line ends parse like any other.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// A name must be shorter than its array, because Control::key reads it as a C string and needs a
// zero byte after it. Refusing '=' catches a second one on a line: in "back = escape = p" the cut
// is at the first, and the other arrives here as a key.
bool validKey(std::string_view k) {
    if (k.empty() || k.size() >= KeyBindings::kKeyNameSize)
        return false;
    // Lower case as the window names them; anything past ASCII is a layout's own letter.
    return std::none_of(k.begin(), k.end(), [](char c) { return (c >= 'A' && c <= 'Z') || c == '='; });
}
} // namespace

std::string keyCaption(std::string_view key) {
    // The arrows read as arrows: on the keyboard alone, on the pad's d-pad or its stick with their name.
    static constexpr std::pair<std::string_view, std::string_view> kArrows[] = {
        {"left", "\u2190"}, {"up", "\u2191"}, {"right", "\u2192"}, {"down", "\u2193"}};
    // The sizes 4 and 6 are the lengths of "pad_" and "stick_", so the prefix and the arrow's name
    // must make up the whole key: "pad_left" has 4 + 4 bytes and matches, while "left_shift" falls
    // through to the plain caption.
    for (auto [name, arrow] : kArrows) {
        if (key == name)
            return std::string(arrow);
        if (key.ends_with(name) && key.size() == name.size() + 4 && key.starts_with("pad_"))
            return "D-PAD " + std::string(arrow);
        if (key.ends_with(name) && key.size() == name.size() + 6 && key.starts_with("stick_"))
            return "STICK " + std::string(arrow);
    }
    if (key.starts_with("pad_"))
        key.remove_prefix(4);
    std::string caption(key);
    // Only ASCII letters are raised, by hand and without the locale, so the bytes of a UTF-8
    // letter pass through unchanged.
    for (char& c : caption)
        c = c == '_' ? ' ' : (c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
    return caption;
}

bool gamepadKey(std::string_view key) {
    return key.starts_with("pad_") || key.starts_with("stick_");
}

std::vector<std::string> keyCaptions(const KeyBindings& bindings, std::string_view control, bool pad) {
    std::vector<std::string> out;
    if (const KeyBindings::Control* c = bindings.find(control))
        for (size_t i = 0; i < c->count; ++i)
            if (gamepadKey(c->key(i)) == pad)
                out.push_back(keyCaption(c->key(i)));
    return out;
}

// The error text can be ignored: each control is added just before bind looks for its setting, and
// the default rows hold valid names, at most four to a row. The views in a control point at string
// literals, so copies of the bindings stay valid.
KeyBindings::KeyBindings() {
    std::string unused;
    for (const Default& d : kDefaults) {
        Control c;
        c.setting = d.setting;
        c.name = d.name;
        controls_.push_back(c);
        bind(d.setting, d.keys, unused);
    }
}

// Built on the first call and shared from then on.
const KeyBindings& KeyBindings::defaults() {
    static const KeyBindings bindings;
    return bindings;
}

// The pointer leads into controls_, so it must not outlive these bindings; a later bind changes
// the keys it shows.
const KeyBindings::Control* KeyBindings::find(std::string_view name) const {
    for (const Control& c : controls_)
        if (c.name == name)
            return &c;
    return nullptr;
}

// All or nothing: the keys are parsed into a copy that replaces the control only at the end, so a
// bad name leaves the old keys in force. An empty list is valid and leaves the control with no
// keys. On success error is not touched, which apply relies on.
bool KeyBindings::bind(std::string_view setting, std::string_view keys, std::string& error) {
    auto it = std::find_if(controls_.begin(), controls_.end(),
                           [&](const Control& c) { return c.setting == setting; });
    if (it == controls_.end()) {
        error = "unknown control \"" + std::string(setting) + "\"";
        return false;
    }
    Control parsed = *it;
    parsed.count = 0;
    // The names must be zeroed, since the copy below brings no terminator: "up" written over
    // "escape" would otherwise read "upcape".
    parsed.keys = {};
    while (!(keys = trim(keys)).empty()) {
        size_t end = keys.find_first_of(" \t");
        std::string_view k = keys.substr(0, end);
        keys = end == std::string_view::npos ? std::string_view{} : keys.substr(end);
        if (!validKey(k)) {
            error = "\"" + std::string(k) + "\" is not a key name (lower case, at most 23 bytes)";
            return false;
        }
        // Checked before the copy, so a ninth key refuses the whole line instead of writing past
        // the array.
        if (parsed.count == kMaxKeys) {
            error = "at most " + std::to_string(kMaxKeys) + " keys a control";
            return false;
        }
        std::memcpy(parsed.keys[parsed.count].data(), k.data(), k.size());
        ++parsed.count;
    }
    *it = parsed;
    return true;
}

void KeyBindings::apply(std::string_view text, std::vector<std::string>& errors) {
    size_t lineNo = 0;
    while (!text.empty()) {
        size_t nl = text.find('\n');
        std::string_view line = trim(text.substr(0, nl));
        text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
        // Blank lines and comments count too, so the number in an error matches what an editor
        // shows.
        ++lineNo;
        if (line.empty() || line.front() == '#')
            continue;
        size_t eq = line.find('=');
        std::string error;
        if (eq == std::string_view::npos)
            error = "expected \"control = keys\"";
        else
            bind(trim(line.substr(0, eq)), line.substr(eq + 1), error);
        // An empty error means the line was applied. When two lines name the same control, the
        // later one wins.
        if (!error.empty())
            errors.push_back("line " + std::to_string(lineNo) + ": " + error);
    }
}

} // namespace tessaro
