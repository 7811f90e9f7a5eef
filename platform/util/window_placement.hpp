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
#include <span>
#include <string>
#include <utility>

namespace tessaro {

struct WindowPlacement {
    int width = 1280, height = 720;
    std::optional<int> x, y; // none: centred
    bool fullscreen = false;
};

// The placement saved in the file; nothing when there is none or it does not read as one. A size out
// of 64..16384 counts as no placement.
std::optional<WindowPlacement> loadWindowPlacement(const std::filesystem::path& file);
struct DisplayBounds {
    int x = 0, y = 0, w = 0, h = 0;
};

// Where a window of the saved place and size opens: on the display that shows the most of it, moved in
// by the least that shows it whole (its top-left corner where it is larger than the display), so a
// window left on a larger screen, or half off a screen since unplugged, comes back whole. Nothing
// (centred) when the placement has no place or no display shows 64 x 64 pixels of it.
std::optional<std::pair<int, int>> placeOnDisplays(const WindowPlacement& p,
                                                   std::span<const DisplayBounds> displays);

// Writes it (the folder is made when missing); the reason when it cannot.
bool saveWindowPlacement(const std::filesystem::path& file, const WindowPlacement& p, std::string* why);

} // namespace tessaro
