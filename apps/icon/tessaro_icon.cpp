// tessaro-icon DIR SIZE...: draws the game's icon at each size into DIR/tessaro-SIZE.png. The picture is
// the game's own view in small: the red cube on the light track under the sky, a gem by it, on a
// rounded square whose corners stay clear. Every pixel averages 8x8 samples, so edges are smooth at
// 48 pixels as at 512.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "platform/image.hpp"
#include "platform/util/math.hpp"

using namespace tessaro;

namespace {

struct Rgba {
    float r, g, b, a;
};

Rgba rgb8(int r, int g, int b, float a = 1) {
    return {static_cast<float>(r) / 255, static_cast<float>(g) / 255, static_cast<float>(b) / 255, a};
}

// Paint over what is there.
Rgba over(Rgba below, Rgba top) {
    float a = top.a + below.a * (1 - top.a);
    if (a <= 0)
        return {0, 0, 0, 0};
    auto mix = [&](float t, float b) { return (t * top.a + b * below.a * (1 - top.a)) / a; };
    return {mix(top.r, below.r), mix(top.g, below.g), mix(top.b, below.b), a};
}

// Inside a convex polygon given counter-clockwise (y up).
bool inside(Vec2 p, const std::vector<Vec2>& poly) {
    for (size_t i = 0; i < poly.size(); ++i) {
        Vec2 a = poly[i], b = poly[(i + 1) % poly.size()];
        if ((b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x) < 0)
            return false;
    }
    return true;
}

bool inRoundedSquare(Vec2 p, float margin, float radius) {
    float lo = margin + radius, hi = 1 - margin - radius;
    float dx = std::max({lo - p.x, 0.f, p.x - hi}), dy = std::max({lo - p.y, 0.f, p.y - hi});
    return p.x >= margin && p.x <= 1 - margin && p.y >= margin && p.y <= 1 - margin &&
           dx * dx + dy * dy <= radius * radius;
}

// The colour at a point of the unit square, y up.
Rgba sample(Vec2 p) {
    if (!inRoundedSquare(p, 0.03f, 0.2f))
        return {0, 0, 0, 0};
    // Sky: a gradient from the game's sky colour to a deeper blue at the horizon.
    float t = std::clamp((p.y - 0.35f) / 0.62f, 0.f, 1.f);
    Rgba c = {0.28f + 0.19f * t, 0.55f + 0.20f * t, 0.84f + 0.10f * t, 1};
    // The track runs from the bottom edge to the horizon.
    if (inside(p, {{0.02f, 0.f}, {0.98f, 0.f}, {0.56f, 0.5f}, {0.44f, 0.5f}}))
        c = rgb8(236, 240, 245);
    if (inside(p, {{0.02f, 0.f}, {0.09f, 0.f}, {0.45f, 0.5f}, {0.44f, 0.5f}})) // its shaded left edge
        c = rgb8(190, 198, 210);
    // A gem floating by.
    if (inside(p, {{0.80f, 0.62f}, {0.87f, 0.72f}, {0.80f, 0.84f}, {0.73f, 0.72f}}))
        c = p.x < 0.80f ? rgb8(70, 225, 150) : rgb8(30, 170, 105);
    // The cube's soft shadow on the track, then the cube: three faces lit from the upper left.
    float sx = (p.x - 0.5f) / 0.25f, sy = (p.y - 0.19f) / 0.07f;
    float shadow = sx * sx + sy * sy;
    if (shadow < 1)
        c = over(c, {0.05f, 0.06f, 0.12f, 0.35f * (1 - shadow)});
    Vec2 top{0.5f, 0.70f}, left{0.27f, 0.58f}, right{0.73f, 0.58f}, mid{0.5f, 0.46f};
    Vec2 bottomLeft{0.27f, 0.33f}, bottomRight{0.73f, 0.33f}, bottom{0.5f, 0.21f};
    if (inside(p, {mid, right, top, left}))
        c = rgb8(247, 104, 112);
    else if (inside(p, {left, bottomLeft, bottom, mid}))
        c = rgb8(230, 57, 70);
    else if (inside(p, {mid, bottom, bottomRight, right}))
        c = rgb8(168, 34, 50);
    return c;
}

Image32 draw(int size) {
    constexpr int kSamples = 8;
    Image32 img;
    img.w = img.h = size;
    img.rgba.resize(static_cast<size_t>(size) * static_cast<size_t>(size) * 4);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float r = 0, g = 0, b = 0, a = 0;
            for (int j = 0; j < kSamples; ++j)
                for (int i = 0; i < kSamples; ++i) {
                    Vec2 p{(static_cast<float>(x) + (static_cast<float>(i) + 0.5f) / kSamples) /
                               static_cast<float>(size),
                           1 - (static_cast<float>(y) + (static_cast<float>(j) + 0.5f) / kSamples) /
                                   static_cast<float>(size)};
                    Rgba s = sample(p);
                    r += s.r * s.a;
                    g += s.g * s.a;
                    b += s.b * s.a;
                    a += s.a;
                }
            size_t at = (static_cast<size_t>(y) * static_cast<size_t>(size) + static_cast<size_t>(x)) * 4;
            auto byte = [](float v) {
                return static_cast<uint8_t>(std::lround(std::clamp(v, 0.f, 1.f) * 255));
            };
            img.rgba[at + 0] = byte(a > 0 ? r / a : 0);
            img.rgba[at + 1] = byte(a > 0 ? g / a : 0);
            img.rgba[at + 2] = byte(a > 0 ? b / a : 0);
            img.rgba[at + 3] = byte(a / (kSamples * kSamples));
        }
    return img;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: tessaro-icon DIR SIZE...\n");
        return 2;
    }
    std::string dir = argv[1];
    for (int i = 2; i < argc; ++i) {
        std::string_view arg = argv[i];
        int size = 0;
        auto r = std::from_chars(arg.data(), arg.data() + arg.size(), size);
        if (r.ec != std::errc() || r.ptr != arg.data() + arg.size() || size < 16 || size > 1024) {
            std::fprintf(stderr, "tessaro-icon: %s is not a size from 16 to 1024\n", argv[i]);
            return 2;
        }
        std::string path = dir + "/tessaro-" + std::string(arg) + ".png", err;
        if (!writePng(path, draw(size), &err)) {
            std::fprintf(stderr, "tessaro-icon: %s\n", err.c_str());
            return 1;
        }
    }
    return 0;
}
