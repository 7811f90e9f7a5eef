/*
 * Holds what a frame knows of touches, keys, wheel and typed text, fed through setters and read
 * back by index or name. Key names live in a fixed table that setKey fills at a first press; a
 * query goes through the bindings first, so one control can stand for several keys.
 * clearFrameEvents has to run before a new frame is fed: presses, text and wheel turns pile up
 * until it drops them, while held keys stay.
 */
#include "platform/input.hpp"

#include "platform/key_bindings.hpp"

#include <algorithm>
#include <cstring>

namespace tessaro {

static_assert(KeyBindings::kKeyNameSize == Input::kMaxKeyName + 1, "one limit for key names");

// Keys fill the table from its start and stay: the first unnamed slot ends the named ones. Asked several
// times a frame for every control, so the length is compared before any byte.
Input::Key* Input::find(std::string_view name) {
    for (Key& k : keys_) {
        if (k.length == name.size() && std::memcmp(k.name, name.data(), name.size()) == 0)
            return &k;
        if (k.length == 0)
            return nullptr;
    }
    return nullptr;
}

const Input::Key* Input::find(std::string_view name) const {
    return const_cast<Input*>(this)->find(name);
}

Input::Input() : bindings_(&KeyBindings::defaults()) {}

void Input::setBindings(const KeyBindings* bindings) {
    bindings_ = bindings ? bindings : &KeyBindings::defaults();
}

bool Input::physicalKey(std::string_view key) const {
    const Key* k = find(key);
    return k && k->held;
}

bool Input::physicalKeyDown(std::string_view key) const {
    const Key* k = find(key);
    return k && k->down;
}

// A name bound as a control is answered by its keys alone, so a control without keys is never
// held; any other name is looked up as a key. The member pointer picks held or down.
bool Input::anyKey(std::string_view name, bool Key::*state) const {
    const KeyBindings::Control* c = bindings_->find(name);
    if (!c) {
        const Key* k = find(name);
        return k && k->*state;
    }
    for (size_t i = 0; i < c->count; ++i)
        if (const Key* k = find(c->key(i)); k && k->*state)
            return true;
    return false;
}

bool Input::getKey(std::string_view name) const {
    return anyKey(name, &Key::held);
}

bool Input::getKeyDown(std::string_view name) const {
    return anyKey(name, &Key::down);
}

void Input::setKey(std::string_view name, bool held) {
    if (name.empty() || name.size() > kMaxKeyName)
        return;
    Key* k = find(name);
    if (!k) {
        if (!held)
            return;
        // The empty name matches the first slot of length 0, which is how a free one is found.
        k = find("");
        if (!k)
            return; // table full: ignore further key names
        std::memcpy(k->name, name.data(), name.size());
        k->name[name.size()] = 0;
        k->length = static_cast<uint8_t>(name.size());
    }
    // Only the change from up to down counts as a press: repeating a held key sets nothing, and a
    // release in the same frame leaves down set, so a quick tap is still seen.
    if (held && !k->held) {
        k->down = true;
        lastDevice_ = gamepadKey(name) ? InputDevice::Gamepad : InputDevice::Keyboard;
    }
    k->held = held;
}

std::vector<Input::KnownKey> Input::knownKeys() const {
    std::vector<KnownKey> out;
    for (const Key& k : keys_) {
        if (k.length == 0)
            break;
        out.push_back({std::string(k.name, k.length), k.held});
    }
    return out;
}

void Input::restoreKeys(const std::vector<KnownKey>& keys) {
    keys_ = {};
    size_t slot = 0;
    for (const KnownKey& k : keys) {
        // A repeated name keeps its first entry; find would never reach a second slot of that
        // name.
        if (k.name.empty() || k.name.size() > kMaxKeyName || find(k.name) || slot == keys_.size())
            continue;
        Key& to = keys_[slot++];
        std::memcpy(to.name, k.name.data(), k.name.size());
        to.length = static_cast<uint8_t>(k.name.size());
        to.held = k.held;
    }
}

void Input::setTouches(const Touch* touches, int count) {
    touchCount_ = std::clamp(count, 0, kMaxTouches);
    std::copy(touches, touches + touchCount_, touches_.begin());
    for (int i = 0; i < touchCount_; ++i)
        if (touches_[static_cast<size_t>(i)].phase == TouchPhase::Began &&
            touches_[static_cast<size_t>(i)].fingerId < kKeyFinger)
            lastDevice_ = InputDevice::Touch;
}

void Input::addTouch(const Touch& t) {
    if (touchCount_ < kMaxTouches)
        touches_[static_cast<size_t>(touchCount_++)] = t;
}

void Input::clearFrameEvents() {
    for (Key& k : keys_)
        k.down = false;
    typedSize_ = 0;
    wheel_ = 0;
}

void Input::addTypedText(std::string_view text) {
    // Text past the 256-byte buffer is cut: with 250 bytes stored, 6 of 10 new ones fit.
    size_t n = std::min(text.size(), typed_.size() - typedSize_);
    std::memcpy(typed_.data() + typedSize_, text.data(), n);
    typedSize_ += n;
}

std::optional<Vec2> firstTouchDrag(const Input& input, Vec2& last) {
    if (input.touchCount() < 1)
        return std::nullopt;
    const Touch& t = input.getTouch(0);
    if (t.phase == TouchPhase::Began)
        last = t.position;
    // A touch that began at x 10 and moves to 14, then to 15, yields 4, then 1.
    if (t.phase != TouchPhase::Moved)
        return std::nullopt;
    Vec2 move = t.position - last;
    last = t.position;
    return move;
}

} // namespace tessaro
