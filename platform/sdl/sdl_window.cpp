/*
 * Opens a window with an OpenGL context through SDL, tracks its full-screen state and reads its
 * picture back. open() sets things up in a fixed order: video, context attributes, window,
 * context, then text input and controllers, with full screen last. The placement reported later is
 * that of the windowed state, which toggleFullscreen() saves before it switches. Drawing, swap()
 * and readPixels() rely on the context that open() made current on its thread.
 */
#include "platform/sdl/sdl_window.hpp"

#include <GL/glcorearb.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace tessaro::sdl {

namespace {
// A display whose bounds cannot be read is left out, so the list may be shorter than SDL's count.
std::vector<DisplayBounds> displays() {
    std::vector<DisplayBounds> all;
    for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
        SDL_Rect d;
        if (SDL_GetDisplayBounds(i, &d) == 0)
            all.push_back({d.x, d.y, d.w, d.h});
    }
    return all;
}
} // namespace

std::unique_ptr<Window> Window::open(const char* title, const WindowPlacement& placement, std::string* err) {
    int width = placement.width, height = placement.height;
    auto fail = [&](const std::string& why) -> std::unique_ptr<Window> {
        if (err)
            *err = why;
        return nullptr;
    };
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
        return fail(std::string("no display available (") + SDL_GetError() + ")");
    // Without a display SDL falls back to drawing off screen: nobody would see that window, so it counts
    // as no display unless asked for by name (SDL_VIDEODRIVER=offscreen).
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* wanted = SDL_getenv("SDL_VIDEODRIVER");
    // The name is compared without regard to case, so asking for "Dummy" accepts the driver
    // "dummy".
    if (driver && (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0) &&
        !(wanted && SDL_strcasecmp(wanted, driver) == 0)) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return fail("no display available (SDL found only its off-screen driver)");
    }
    // SDL reads these attributes when it creates the window and context, so they must be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    std::unique_ptr<Window> w(new Window());
    int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
    if (auto at = placeOnDisplays(placement, displays())) {
        x = at->first;
        y = at->second;
    }
    w->window_ = SDL_CreateWindow(title, x, y, width, height,
                                  SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!w->window_) {
        std::string why = std::string("cannot create the window (") + SDL_GetError() + ")";
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return fail(why);
    }
    w->context_ = SDL_GL_CreateContext(w->window_);
    // The window already belongs to w, so this return destroys it through ~Window. The message is
    // built first, while SDL's error is still that of the context.
    if (!w->context_)
        return fail(std::string("OpenGL 3.3 is not available (") + SDL_GetError() + ")");
    SDL_GL_MakeCurrent(w->window_, w->context_);
    SDL_GL_SetSwapInterval(0); // the real clock paces frames, not the display
    SDL_StartTextInput();
    // Game controllers are welcome but not needed: without them the window still opens.
    w->controllers_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    // Goes full screen only after the window exists at its windowed size, so that
    // toggleFullscreen() has a real geometry to save.
    if (placement.fullscreen)
        w->toggleFullscreen();
    return w;
}

Window::~Window() {
    if (controllers_)
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    // The context goes before the window it draws to.
    if (context_)
        SDL_GL_DeleteContext(context_);
    if (window_)
        SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

// In pixels, which on a high-density display can be more than windowSize() gives: the window is
// created with SDL_WINDOW_ALLOW_HIGHDPI.
void Window::drawableSize(int& w, int& h) const {
    SDL_GL_GetDrawableSize(window_, &w, &h);
}
void Window::windowSize(int& w, int& h) const {
    SDL_GetWindowSize(window_, &w, &h);
}

WindowPlacement Window::placement() const {
    if (fullscreen_)
        return windowed_;
    WindowPlacement p;
    int x = 0, y = 0;
    SDL_GetWindowPosition(window_, &x, &y);
    SDL_GetWindowSize(window_, &p.width, &p.height);
    p.x = x;
    p.y = y;
    return p;
}

bool Window::setVsync(bool on) {
    return SDL_GL_SetSwapInterval(on ? 1 : 0) == 0;
}

int Window::refreshRate() const {
    SDL_DisplayMode mode{};
    if (SDL_GetWindowDisplayMode(window_, &mode) == 0 && mode.refresh_rate > 0)
        return mode.refresh_rate;
    return 60;
}

void Window::toggleFullscreen() {
    // Must come before the flag flips: once fullscreen_ is true, placement() returns windowed_
    // itself and the current geometry would be lost.
    if (!fullscreen_)
        windowed_ = placement();
    fullscreen_ = !fullscreen_;
    // Set on leaving too, which does no harm: windowed_ is returned only while full screen, and it
    // is taken anew before the next switch.
    windowed_.fullscreen = true;
    SDL_SetWindowFullscreen(window_, fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

void Window::swap() {
    SDL_GL_SwapWindow(window_);
}

Image24 Window::readPixels() const {
    Image24 img;
    drawableSize(img.w, img.h);
    // A window without any drawable area gives an empty image.
    if (img.w <= 0 || img.h <= 0)
        return {};
    size_t row = static_cast<size_t>(img.w) * 3;
    std::vector<uint8_t> bottomUp(row * static_cast<size_t>(img.h));
    // Rows are packed without padding. At a width of 5 a row is 15 bytes; GL's default alignment
    // of 4 would make it 16 and write past the buffer.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, img.w, img.h, GL_RGB, GL_UNSIGNED_BYTE, bottomUp.data());
    img.rgb.resize(bottomUp.size());
    // GL returns the bottom row first, so the rows are copied in reverse: with a height of 3, row
    // 0 comes from row 2.
    for (int y = 0; y < img.h; ++y)
        std::memcpy(img.rgb.data() + static_cast<size_t>(y) * row,
                    bottomUp.data() + static_cast<size_t>(img.h - 1 - y) * row, row);
    return img;
}

} // namespace tessaro::sdl
