#pragma once
// Reading a drawn frame back: a pixel's colour (top-left origin, as the window's rows are read) and the
// pixels of a region close to a colour.
#include <algorithm>
#include <cstddef>
#include <cstdlib>

#include "platform/image.hpp"

namespace tessaro::testing {

struct Rgb {
    int r, g, b;
};

inline Rgb at(const Image24& img, int x, int y) {
    size_t i = (static_cast<size_t>(y) * static_cast<size_t>(img.w) + static_cast<size_t>(x)) * 3;
    return {img.rgb[i], img.rgb[i + 1], img.rgb[i + 2]};
}
inline bool near(Rgb a, Rgb b, int tol) {
    return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol;
}

// Pixels of a region (top-left origin, clipped to the picture) close to a colour.
inline int countNear(const Image24& img, int x0, int y0, int x1, int y1, Rgb c, int tol) {
    int n = 0;
    for (int y = std::max(0, y0); y < std::min(img.h, y1); ++y)
        for (int x = std::max(0, x0); x < std::min(img.w, x1); ++x)
            n += near(at(img, x, y), c, tol);
    return n;
}

} // namespace tessaro::testing
