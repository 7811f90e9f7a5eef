// Any --input file: reading it never crashes, every event it keeps is sane (a frame and finger that are
// not negative, a finite position), each one formats to a line that reads back as the same event, and
// applying them frame by frame keeps the touch state within its bounds.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/input_events.hpp"

namespace {
bool sameBits(float a, float b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace tessaro;
    InputScript script = parseInputScript(std::string_view(reinterpret_cast<const char*>(data), size));
    for (size_t i = 1; i < script.events.size(); ++i)
        if (script.events[i - 1].frame > script.events[i].frame)
            std::abort();
    for (const InputEvent& e : script.events) {
        if (e.frame < 0 || e.finger < 0 || !std::isfinite(e.position.x) || !std::isfinite(e.position.y))
            std::abort();
        bool plainText = true;
        for (char c : e.key)
            plainText = plainText && static_cast<unsigned char>(c) >= 0x20;
        if (e.kind == InputEvent::Kind::Text && !plainText)
            continue; // control characters are dropped on the way out: one event, one line
        std::string error;
        auto back = parseInputEvent(formatInputEvent(e), &error);
        if (!back || back->frame != e.frame || back->kind != e.kind || back->key != e.key ||
            back->finger != e.finger || !sameBits(back->position.x, e.position.x) ||
            !sameBits(back->position.y, e.position.y))
            std::abort();
    }

    EventInput source;
    for (const InputEvent& e : script.events)
        source.push(e);
    Input input;
    int64_t frame = 0;
    for (const InputEvent& e : script.events) {
        // Only the frames that carry events, and the one after each, so a far frame number costs nothing.
        for (int64_t f : {e.frame, e.frame < INT64_MAX ? e.frame + 1 : e.frame}) {
            if (f < frame)
                continue;
            frame = f;
            input.clearFrameEvents();
            source.beginFrame(frame, input);
            if (input.touchCount() < 0 || input.touchCount() > Input::kMaxTouches)
                std::abort();
            for (int t = 0; t < input.touchCount(); ++t)
                if (!std::isfinite(input.getTouch(t).position.x) ||
                    !std::isfinite(input.getTouch(t).position.y))
                    std::abort();
        }
    }
    return 0;
}
