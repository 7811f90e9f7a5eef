#include "platform/sdl/window_input.hpp"

#include "platform/sdl/sdl_window.hpp"

namespace tessaro::sdl {

void EventTranslator::setSizes(int windowW, int windowH, int drawableW, int drawableH) {
    winW_ = windowW > 0 ? windowW : 1;
    winH_ = windowH > 0 ? windowH : 1;
    drawW_ = drawableW > 0 ? drawableW : winW_;
    drawH_ = drawableH > 0 ? drawableH : winH_;
}

Vec2 EventTranslator::fromWindow(int x, int y) const {
    float sx = static_cast<float>(drawW_) / static_cast<float>(winW_);
    float sy = static_cast<float>(drawH_) / static_cast<float>(winH_);
    return {static_cast<float>(x) * sx, static_cast<float>(drawH_) - static_cast<float>(y) * sy};
}

Vec2 EventTranslator::fromNormalized(float x, float y) const {
    return {x * static_cast<float>(drawW_), (1.f - y) * static_cast<float>(drawH_)};
}

int EventTranslator::fingerSlot(SDL_FingerID id, bool create) {
    for (int i = 0; i < kFingers; ++i)
        if (fingers_[i].used && fingers_[i].id == id)
            return i;
    if (!create)
        return -1;
    for (int i = 0; i < kFingers; ++i)
        if (!fingers_[i].used) {
            fingers_[i] = {id, true, false, {}};
            return i;
        }
    return -1; // more fingers than the game tracks: ignore the extra one
}

const char* EventTranslator::keyName(SDL_Keycode key) {
    // Each name is two bytes of this table: the character and its terminating zero.
    static constexpr char kLetters[] =
        "a\0b\0c\0d\0e\0f\0g\0h\0i\0j\0k\0l\0m\0n\0o\0p\0q\0r\0s\0t\0u\0v\0w\0x\0y\0z";
    static constexpr char kDigits[] = "0\0"
                                      "1\0"
                                      "2\0"
                                      "3\0"
                                      "4\0"
                                      "5\0"
                                      "6\0"
                                      "7\0"
                                      "8\0"
                                      "9";
    if (key >= SDLK_a && key <= SDLK_z)
        return kLetters + 2 * (key - SDLK_a);
    if (key >= SDLK_0 && key <= SDLK_9)
        return kDigits + 2 * (key - SDLK_0);
    switch (key) {
    case SDLK_LEFT:
        return "q"; // the arrows steer like the letters
    case SDLK_RIGHT:
        return "d";
    case SDLK_UP:
        return "up";
    case SDLK_DOWN:
        return "down";
    case SDLK_ESCAPE:
        return "escape";
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return "return";
    case SDLK_BACKSPACE:
        return "backspace";
    case SDLK_SPACE:
        return "space";
    case SDLK_TAB:
        return "tab";
    case SDLK_F1:
        return "f1";
    case SDLK_F2:
        return "f2";
    case SDLK_F3:
        return "f3";
    case SDLK_F4:
        return "f4";
    case SDLK_F5:
        return "f5";
    case SDLK_F6:
        return "f6";
    case SDLK_F7:
        return "f7";
    case SDLK_F8:
        return "f8";
    case SDLK_F9:
        return "f9";
    case SDLK_F10:
        return "f10";
    case SDLK_F11:
        return "f11";
    case SDLK_F12:
        return "f12";
    default:
        return "";
    }
}

void EventTranslator::key(const char* name, bool down, int source, int64_t frame, EventInput& out) {
    unsigned* sources =
        name[0] == 'q' && name[1] == 0 ? &qSources_ : (name[0] == 'd' && name[1] == 0 ? &dSources_ : nullptr);
    if (sources) {
        unsigned before = *sources;
        unsigned bit = 1u << source;
        *sources = down ? (before | bit) : (before & ~bit);
        if ((before != 0) == (*sources != 0))
            return; // the other source still holds it
    }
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
        if (e.key.repeat)
            break;
        bool down = e.type == SDL_KEYDOWN;
        if (down && e.key.keysym.sym == SDLK_F11)
            signals.toggleFullscreen = true;
        const char* name = keyName(e.key.keysym.sym);
        if (!name[0])
            break;
        bool arrow = e.key.keysym.sym == SDLK_LEFT || e.key.keysym.sym == SDLK_RIGHT;
        key(name, down, arrow ? 1 : 0, frame, out);
        break;
    }
    case SDL_TEXTINPUT:
        if (typed_.size() < 240)
            typed_ += e.text.text;
        break;
    case SDL_MOUSEBUTTONDOWN:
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
        mouseMovePending_ = false;
        out.push({frame, InputEvent::Kind::TouchEnded, {}, 0, mouse_});
        break;
    case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID)
            break;
        mouse_ = fromWindow(e.motion.x, e.motion.y);
        if (mouseHeld_)
            mouseMovePending_ = true;
        break;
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
        fingers_[slot] = {};
        break;
    }
    default:
        break;
    }
}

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

void EventTranslator::releaseAll(int64_t frame, EventInput& out) {
    if (mouseHeld_) {
        mouseHeld_ = false;
        mouseMovePending_ = false;
        out.push({frame, InputEvent::Kind::TouchEnded, {}, 0, mouse_});
    }
    if (qSources_)
        out.push({frame, InputEvent::Kind::KeyUp, "q", 0, {}});
    if (dSources_)
        out.push({frame, InputEvent::Kind::KeyUp, "d", 0, {}});
    qSources_ = dSources_ = 0;
}

void WindowInput::beginFrame(int64_t frame, Input& input) {
    int ww = 1, wh = 1, dw = 1, dh = 1;
    window_.windowSize(ww, wh);
    window_.drawableSize(dw, dh);
    translator_.setSizes(ww, wh, dw, dh);
    translator_.clearTyped();
    SDL_Event e;
    int budget = 4096; // a flood of events must not stall the frame
    while (budget-- > 0 && SDL_PollEvent(&e)) {
        if (e.type == SDL_MOUSEMOTION || e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP)
            lastPointerTicks_ = SDL_GetTicks();
        translator_.handle(e, frame, events_, signals_);
    }
    translator_.flushMoves(frame, events_);
    // Typed text is an event too, so --record keeps it.
    if (!translator_.typedText().empty())
        events_.push({frame, InputEvent::Kind::Text, std::string(translator_.typedText()), 0, {}});
    input.setScreenSize(translator_.drawableWidth(), translator_.drawableHeight());
    events_.beginFrame(frame, input);
    if (input.touchCount() == 0)
        input.setMouse(translator_.mouse());
}

} // namespace tessaro::sdl
