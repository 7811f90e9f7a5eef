/*
 * Converts SDL's events into the game's input events and tracks what is held between them. Each
 * frame beginFrame pumps SDL's queue through the translator, adds the window's size and pointer
 * state if they changed, then has the event queue fill the frame's input. Presses and releases are
 * pushed as they are met, while moves only update a stored position that is sent once the queue is
 * drained. Window and finger coordinates are scaled by the sizes set at the start of the pump, so
 * these must be current before an event is handled.
 */
#include "platform/sdl/window_input.hpp"

#include "platform/sdl/sdl_window.hpp"

#include <algorithm>

namespace tessaro::sdl {

// Sizes of zero or less become 1, which keeps the divisions in fromWindow defined. A missing
// drawable size falls back to the window's, a scale of 1.
void EventTranslator::setSizes(int windowW, int windowH, int drawableW, int drawableH) {
    winW_ = windowW > 0 ? windowW : 1;
    winH_ = windowH > 0 ? windowH : 1;
    drawW_ = drawableW > 0 ? drawableW : winW_;
    drawH_ = drawableH > 0 ? drawableH : winH_;
}

// Scales to drawable pixels, then flips y. With an 800x600 window and a 1600x1200 drawable, (100,
// 50) becomes (200, 1200 - 100) = (200, 1100).
Vec2 EventTranslator::fromWindow(int x, int y) const {
    float sx = static_cast<float>(drawW_) / static_cast<float>(winW_);
    float sy = static_cast<float>(drawH_) / static_cast<float>(winH_);
    return {static_cast<float>(x) * sx, static_cast<float>(drawH_) - static_cast<float>(y) * sy};
}

// SDL gives finger positions as fractions of the window from the top-left, so y = 0.25 on a
// drawable 1200 high becomes 900.
Vec2 EventTranslator::fromNormalized(float x, float y) const {
    return {x * static_cast<float>(drawW_), (1.f - y) * static_cast<float>(drawH_)};
}

// The whole table is searched for the id before a free slot is taken, so one finger never holds
// two slots. The slot stays the finger's until it lifts, which keeps its game number (slot + 1)
// steady.
int EventTranslator::fingerSlot(SDL_FingerID id, bool create) {
    for (int i = 0; i < kFingers; ++i)
        if (fingers_[i].used && fingers_[i].id == id)
            return i;
    // Motion and release pass create = false: a finger that found no slot when it went down stays
    // ignored, even if one frees up later.
    if (!create)
        return -1;
    for (int i = 0; i < kFingers; ++i)
        if (!fingers_[i].used) {
            fingers_[i] = {id, true, false, {}};
            return i;
        }
    return -1; // more fingers than the game tracks: ignore the extra one
}

std::string EventTranslator::keyName(SDL_Keycode key) {
    std::string name = SDL_GetKeyName(key);
    // A name that is too long is dropped whole, not cut; handle then sends nothing for that key.
    if (name.size() > Input::kMaxKeyName)
        return {};
    for (char& c : name) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        else if (c == ' ')
            c = '_';
    }
    return name;
}

// heldKeys_ holds a name at most once, so releaseAll sends one KeyUp for each. The event itself is
// pushed whether or not the list changed.
void EventTranslator::key(const std::string& name, bool down, int64_t frame, EventInput& out) {
    auto held = std::find(heldKeys_.begin(), heldKeys_.end(), name);
    if (down && held == heldKeys_.end())
        heldKeys_.push_back(name);
    else if (!down && held != heldKeys_.end())
        heldKeys_.erase(held);
    out.push({frame, down ? InputEvent::Kind::KeyDown : InputEvent::Kind::KeyUp, name, 0, {}});
}

void EventTranslator::handle(const SDL_Event& e, int64_t frame, EventInput& out, WindowSignals& signals) {
    switch (e.type) {
    case SDL_QUIT:
        signals.quit = true;
        break;
    case SDL_WINDOWEVENT:
        switch (e.window.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST:
        case SDL_WINDOWEVENT_MINIMIZED:
            // The last change before takeSignals wins: focus lost and regained within one pump
            // leaves 0.
            signals.suspend = 1;
            releaseAll(frame, out);
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_RESTORED:
            signals.suspend = 0;
            break;
        case SDL_WINDOWEVENT_CLOSE:
            signals.quit = true;
            break;
        default:
            break;
        }
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        // Auto-repeat sends further key-downs while a key is held; only the first counts as a
        // press.
        if (e.key.repeat)
            break;
        bool down = e.type == SDL_KEYDOWN;
        std::string name = keyName(e.key.keysym.sym);
        if (!name.empty())
            key(name, down, frame, out);
        break;
    }
    case SDL_TEXTINPUT:
        // The limit is tested before appending, so the text can pass 240 bytes by one event's
        // worth, but no event's text is cut in the middle of a character.
        if (typed_.size() < 240)
            typed_ += e.text.text;
        break;
    case SDL_MOUSEBUTTONDOWN:
        // SDL also makes mouse events out of touches; without this test a touch would press finger
        // 0 as well as its own.
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || mouseHeld_)
            break;
        mouse_ = fromWindow(e.button.x, e.button.y);
        mouseHeld_ = true;
        mouseMovePending_ = false;
        out.push({frame, InputEvent::Kind::TouchBegan, {}, 0, mouse_});
        break;
    case SDL_MOUSEBUTTONUP:
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !mouseHeld_)
            break;
        mouse_ = fromWindow(e.button.x, e.button.y);
        mouseHeld_ = false;
        // The release carries the final position itself, so a move still waiting is dropped.
        mouseMovePending_ = false;
        out.push({frame, InputEvent::Kind::TouchEnded, {}, 0, mouse_});
        break;
    case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID)
            break;
        // Kept up to date with no button held too, since wheel and Pointer events use this
        // position.
        mouse_ = fromWindow(e.motion.x, e.motion.y);
        if (mouseHeld_)
            mouseMovePending_ = true;
        break;
    case SDL_MOUSEWHEEL: {
        if (e.wheel.which == SDL_TOUCH_MOUSEID)
            break;
        // Fractions of a notch from touchpads and smooth wheels; the "natural" direction set flips it.
        float notches = e.wheel.preciseY;
        if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED)
            notches = -notches;
        if (notches != 0)
            out.push({frame, InputEvent::Kind::Wheel, {}, 0, mouse_, notches});
        break;
    }
    case SDL_FINGERDOWN: {
        int slot = fingerSlot(e.tfinger.fingerId, true);
        if (slot < 0)
            break;
        fingers_[slot].position = fromNormalized(e.tfinger.x, e.tfinger.y);
        out.push({frame, InputEvent::Kind::TouchBegan, {}, slot + 1, fingers_[slot].position});
        break;
    }
    case SDL_FINGERMOTION: {
        int slot = fingerSlot(e.tfinger.fingerId, false);
        if (slot < 0)
            break;
        fingers_[slot].position = fromNormalized(e.tfinger.x, e.tfinger.y);
        fingers_[slot].movePending = true;
        break;
    }
    case SDL_FINGERUP: {
        int slot = fingerSlot(e.tfinger.fingerId, false);
        if (slot < 0)
            break;
        fingers_[slot].position = fromNormalized(e.tfinger.x, e.tfinger.y);
        out.push({frame, InputEvent::Kind::TouchEnded, {}, slot + 1, fingers_[slot].position});
        // Frees the slot for another finger and discards its pending move, so no TouchMoved
        // follows the TouchEnded.
        fingers_[slot] = {};
        break;
    }
    default:
        pads_.handle(e, frame, out);
        break;
    }
}

// Runs after the queue is drained: three motions of a held mouse in one pump give one TouchMoved,
// at the last position.
void EventTranslator::flushMoves(int64_t frame, EventInput& out) {
    if (mouseMovePending_ && mouseHeld_)
        out.push({frame, InputEvent::Kind::TouchMoved, {}, 0, mouse_});
    mouseMovePending_ = false;
    for (int i = 0; i < kFingers; ++i)
        if (fingers_[i].used && fingers_[i].movePending) {
            out.push({frame, InputEvent::Kind::TouchMoved, {}, i + 1, fingers_[i].position});
            fingers_[i].movePending = false;
        }
}

// The held state is cleared as the releases go out, so a second call does not repeat them for the
// mouse or the keys.
void EventTranslator::releaseAll(int64_t frame, EventInput& out) {
    if (mouseHeld_) {
        mouseHeld_ = false;
        mouseMovePending_ = false;
        out.push({frame, InputEvent::Kind::TouchEnded, {}, 0, mouse_});
    }
    for (const std::string& k : heldKeys_)
        out.push({frame, InputEvent::Kind::KeyUp, k, 0, {}});
    heldKeys_.clear();
    pads_.releaseAll(frame, out);
}

void WindowInput::pump(int64_t frame, EventInput& into) {
    int ww = 1, wh = 1, dw = 1, dh = 1;
    window_.windowSize(ww, wh);
    window_.drawableSize(dw, dh);
    translator_.setSizes(ww, wh, dw, dh);
    translator_.clearTyped();
    SDL_Event e;
    int budget = 4096; // a flood of events must not stall the frame
    // The budget is tested before polling, so no event is taken and then lost; what is left after
    // 4096 waits in SDL's queue for the next pump.
    while (budget-- > 0 && SDL_PollEvent(&e)) {
        if (e.type == SDL_MOUSEMOTION || e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP ||
            e.type == SDL_MOUSEWHEEL)
            lastPointerTicks_ = SDL_GetTicks();
        translator_.handle(e, frame, into, signals_);
    }
    translator_.flushMoves(frame, into);
    // Typed text is an event too, so --record keeps it.
    if (!translator_.typedText().empty())
        into.push({frame, InputEvent::Kind::Text, std::string(translator_.typedText()), 0, {}});
}

void WindowInput::releaseAll(int64_t frame, EventInput& into) {
    translator_.releaseAll(frame, into);
}

void WindowInput::beginFrame(int64_t frame, Input& input) {
    pump(frame, events_);
    // The window's size and its mouse are events too, when they change, so a recorded window run
    // replays exactly: the drawable's size, then the mouse, which stands where this frame's presses do
    // not put the pointer (a scripted wheel turns where its line says, as a real one turns where the
    // mouse is). Hover is the real mouse's, over this window while the cursor shows.
    const Vec2 size{static_cast<float>(translator_.drawableWidth()),
                    static_cast<float>(translator_.drawableHeight())};
    if (size != screenSent_) {
        events_.push({frame, InputEvent::Kind::Screen, {}, 0, size});
        screenSent_ = size;
    }
    const bool over = SDL_GetMouseFocus() == window_.handle() && SDL_ShowCursor(SDL_QUERY) == SDL_ENABLE;
    // pointerSent_ forces a Pointer event on the first frame, even if the mouse still matches the
    // initial values.
    if (!pointerSent_ || translator_.mouse() != mouseSent_ || over != overSent_) {
        events_.push({frame, InputEvent::Kind::Pointer, {}, over ? 1 : 0, translator_.mouse()});
        pointerSent_ = true;
        mouseSent_ = translator_.mouse();
        overSent_ = over;
    }
    // Comes last, so that the events pushed above are in the queue when this frame's input is
    // filled.
    events_.beginFrame(frame, input);
}

} // namespace tessaro::sdl
