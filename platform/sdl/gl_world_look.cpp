#include <algorithm>

#include "platform/sdl/gl_world_look.hpp"

namespace tessaro::sdl {

namespace {

Color mix(Color a, Color b, float k) {
    return {a.r + (b.r - a.r) * k, a.g + (b.g - a.g) * k, a.b + (b.b - a.b) * k, 1};
}
Color scaled(Color c, float k) {
    return {c.r * k, c.g * k, c.b * k, 1};
}
// The colour's hue at full brightness: a dark night sky still tints the light as a bright one does.
Color hueOf(Color c) {
    float top = std::max({c.r, c.g, c.b, 0.05f});
    return {c.r / top, c.g / top, c.b / top, 1};
}

} // namespace

WorldLook worldLook(Color background, Color fog) {
    WorldLook look;
    // High, from the left of the usual view and a little behind it: the top of a box is the brightest
    // side, then the one facing left (seen on the boxes to the right of the track's middle), the one
    // facing the camera, and the one facing right (seen on those to the left), each apart from the others.
    look.sunDirection = Vec3{-0.3f, 1.0f, 0.6f}.normalized();
    Color tint = hueOf(background);
    look.sun = {0.56f, 0.54f, 0.50f, 1};
    look.skyLight = scaled(mix(Color::white(), tint, 0.25f), 0.56f);
    look.groundLight = {0.40f, 0.38f, 0.36f, 1};
    look.sky = {background.r, background.g, background.b, 1};
    look.horizon = mix(fog, Color::white(), 0.22f);
    // Deeper and more saturated toward the top: the colour times itself, half way.
    look.zenith =
        mix(look.sky,
            {background.r * background.r, background.g * background.g, background.b * background.b, 1}, 0.7f);
    look.shadowTint = scaled(mix(Color::white(), tint, 0.3f), 0.36f);
    return look;
}

} // namespace tessaro::sdl
