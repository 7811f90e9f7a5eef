#pragma once
// The desktop window: SDL2 with an OpenGL 3.3 core context, resizable, F11 for full screen; game
// controllers are opened through it when SDL can.
#include <SDL.h>

#include <memory>
#include <string>

#include "platform/image.hpp"
#include "platform/util/window_placement.hpp"

namespace tessaro::sdl {

class Window {
  public:
    // Null (and the reason in err) where no display is available or GL 3.3 cannot be had. A saved
    // position that no display shows any more is dropped: the window opens centred.
    static std::unique_ptr<Window> open(const char* title, const WindowPlacement& placement,
                                        std::string* err);
    static std::unique_ptr<Window> open(const char* title, int width, int height, std::string* err) {
        WindowPlacement p;
        p.width = width;
        p.height = height;
        return open(title, p, err);
    }
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    SDL_Window* handle() const { return window_; }
    void drawableSize(int& w, int& h) const;
    void windowSize(int& w, int& h) const;
    void toggleFullscreen();
    // Where the window is now (its windowed size and place while full screen), to open there next time.
    WindowPlacement placement() const;
    // Swaps wait for the display's refresh (false where the driver cannot).
    bool setVsync(bool on);
    // The display's refresh rate in Hz (60 when SDL does not know it).
    int refreshRate() const;
    void swap();
    // The back buffer as drawn so far (call before swap), rows top to bottom.
    Image24 readPixels() const;

  private:
    Window() = default;
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    bool fullscreen_ = false;
    bool controllers_ = false;
    WindowPlacement windowed_; // the windowed geometry while full screen
};

} // namespace tessaro::sdl
