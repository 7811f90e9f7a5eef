/*
 * Stores the window's placement as lines of a key and a whole number, and fits a loaded placement
 * onto the displays at hand. Loading refuses the file for a malformed number or an unusable size
 * but passes over unknown keys. Fitting works from the position and size alone and leaves the
 * placement unchanged.
 */
#include "platform/util/window_placement.hpp"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <sstream>
#include <system_error>

namespace tessaro {

std::optional<std::pair<int, int>> placeOnDisplays(const WindowPlacement& p,
                                                   std::span<const DisplayBounds> displays) {
    if (!p.x || !p.y)
        return std::nullopt;
    const int x = *p.x, y = *p.y;
    const DisplayBounds* best = nullptr;
    long long bestArea = 0;
    for (const DisplayBounds& d : displays) {
        // Width and height of the overlap; negative when the two lie apart, which the 64 pixel
        // test also drops.
        const int ix = std::min(x + p.width, d.x + d.w) - std::max(x, d.x);
        const int iy = std::min(y + p.height, d.y + d.h) - std::max(y, d.y);
        if (ix < 64 || iy < 64)
            continue;
        const long long area = static_cast<long long>(ix) * iy;
        // Strictly greater, so on a tie the display listed first wins.
        if (area > bestArea)
            best = &d, bestArea = area;
    }
    if (!best)
        return std::nullopt;
    // Larger than the display: its top-left corner on the display's, where its title and controls are.
    auto fit = [](int at, int size, int from, int extent) {
        // A window 1280 wide at 1000, on a display from 0 to 1920, moves to 640. The size test
        // also keeps clamp's upper bound from falling below its lower one.
        return size >= extent ? from : std::clamp(at, from, from + extent - size);
    };
    return std::pair{fit(x, p.width, best->x, best->w), fit(y, p.height, best->y, best->h)};
}

std::optional<WindowPlacement> loadWindowPlacement(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in)
        return std::nullopt;
    WindowPlacement p;
    bool sized = false;
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string key, value;
        if (!(words >> key >> value))
            continue;
        int n = 0;
        auto r = std::from_chars(value.data(), value.data() + value.size(), n);
        // The whole word must be a number, under an unknown key too: "12px" or an overflow refuses
        // the file.
        if (r.ec != std::errc() || r.ptr != value.data() + value.size())
            return std::nullopt;
        if (key == "x")
            p.x = n;
        else if (key == "y")
            p.y = n;
        else if (key == "width")
            p.width = n, sized = true;
        else if (key == "height")
            p.height = n, sized = true;
        else if (key == "fullscreen")
            p.fullscreen = n != 0;
    }
    if (!sized || p.width < 64 || p.height < 64 || p.width > 16384 || p.height > 16384)
        return std::nullopt;
    // One coordinate alone cannot place the window, so it counts as none.
    if (!p.x || !p.y)
        p.x = p.y = std::nullopt;
    return p;
}

bool saveWindowPlacement(const std::filesystem::path& file, const WindowPlacement& p, std::string* why) {
    std::error_code ec;
    if (file.has_parent_path())
        std::filesystem::create_directories(file.parent_path(), ec);
    std::ofstream out(file, std::ios::trunc);
    if (out) {
        if (p.x && p.y)
            out << "x " << *p.x << "\ny " << *p.y << "\n";
        out << "width " << p.width << "\nheight " << p.height << "\nfullscreen " << (p.fullscreen ? 1 : 0)
            << "\n";
    }
    if (out)
        return true;
    // ec can hold only a failure to make the folder; any other failure gets the fixed words.
    if (why)
        *why = ec ? ec.message() : "it cannot be written";
    return false;
}

} // namespace tessaro
