#pragma once
// How the 3D world is lit and what its sky looks like, from the camera's background (the theme's sky) and
// fog colours, every frame: a theme or a live edit of either shows at once. Also the sources of the
// world's programs (gl_world_shaders.cpp): the plain and the surface materials share one lighting.
#include <string>

#include "platform/util/math.hpp"

namespace tessaro::sdl {

struct WorldLook {
    Vec3 sunDirection; // toward the sun, unit length
    Color sun;         // the sun's light on a face turned to it
    Color skyLight;    // light from the sky on a face turned up
    Color groundLight; // light bounced from the ground on a face turned down
    Color horizon;     // the sky at the horizon, and the fog that far meshes fade into
    Color sky;         // the sky partway up: the background colour itself
    Color zenith;      // the sky straight up: deeper
    Color shadowTint;  // what a full shadow multiplies the ground by
};

WorldLook worldLook(Color background, Color fog);

// The sky's elevation (sine of the angle above the horizon) where it shows the background colour itself.
inline constexpr float kSkyElevation = 0.2f;

const char* meshVertexShader();
std::string meshFragmentShader();
std::string surfaceFragmentShader();
const char* skyVertexShader();
const char* skyFragmentShader();
const char* shadowVertexShader();
const char* shadowFragmentShader();

} // namespace tessaro::sdl
