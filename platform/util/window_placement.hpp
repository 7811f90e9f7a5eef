#pragma once
// Where the window was and how big, kept between launches (window.conf in the state folder):
//     x 120
//     y 80
//     width 1280
//     height 720
//     fullscreen 0
// The size and position are the windowed ones, also while the window is full screen.
#include <filesystem>
#include <optional>
#include <string>

namespace tessaro {

struct WindowPlacement {
    int width = 1280, height = 720;
    std::optional<int> x, y; // none: centred
    bool fullscreen = false;
};

// The placement saved in the file; nothing when there is none or it does not read as one. A size out
// of 64..16384 counts as no placement.
std::optional<WindowPlacement> loadWindowPlacement(const std::filesystem::path& file);
// Writes it (the folder is made when missing); the reason when it cannot.
bool saveWindowPlacement(const std::filesystem::path& file, const WindowPlacement& p, std::string* why);

} // namespace tessaro
