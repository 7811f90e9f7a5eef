#pragma once
// The desktop window: SDL2 with an OpenGL 3.3 core context, resizable, F11 for full screen.
#include <SDL.h>

#include <memory>
#include <string>

#include "platform/image.hpp"

namespace tessaro::sdl {

class Window {
  public:
    // Null (and the reason in err) where no display is available or GL 3.3 cannot be had.
    static std::unique_ptr<Window> open(const char* title, int width, int height, std::string* err);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    SDL_Window* handle() const { return window_; }
    void drawableSize(int& w, int& h) const;
    void windowSize(int& w, int& h) const;
    void toggleFullscreen();
    void swap();
    // The back buffer as drawn so far (call before swap), rows top to bottom.
    Image24 readPixels() const;

  private:
    Window() = default;
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    bool fullscreen_ = false;
};

} // namespace tessaro::sdl
