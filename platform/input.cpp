#include "platform/input.hpp"

#include <algorithm>
#include <cstring>

namespace tessaro {

Input::Key* Input::find(std::string_view name) {
    for (Key& k : keys_)
        if (name == k.name)
            return &k;
    return nullptr;
}

const Input::Key* Input::find(std::string_view name) const {
    return const_cast<Input*>(this)->find(name);
}

bool Input::getKey(std::string_view name) const {
    const Key* k = find(name);
    return k && k->held;
}

bool Input::getKeyDown(std::string_view name) const {
    const Key* k = find(name);
    return k && k->down;
}

void Input::setKey(std::string_view name, bool held) {
    if (name.empty() || name.size() >= sizeof(Key::name))
        return;
    Key* k = find(name);
    if (!k) {
        if (!held)
            return;
        k = find("");
        if (!k)
            return; // table full: ignore further key names
        std::memcpy(k->name, name.data(), name.size());
        k->name[name.size()] = 0;
    }
    if (held && !k->held)
        k->down = true;
    k->held = held;
}

void Input::setTouches(const Touch* touches, int count) {
    touchCount_ = std::clamp(count, 0, kMaxTouches);
    std::copy(touches, touches + touchCount_, touches_.begin());
}

void Input::clearFrameEvents() {
    for (Key& k : keys_)
        k.down = false;
    typedSize_ = 0;
}

void Input::addTypedText(std::string_view text) {
    size_t n = std::min(text.size(), typed_.size() - typedSize_);
    std::memcpy(typed_.data() + typedSize_, text.data(), n);
    typedSize_ += n;
}

} // namespace tessaro
