#include <string>

#include "platform/sdl/gl_world_look.hpp"

namespace tessaro::sdl {

namespace {

// Drawn instanced: each mesh's model matrix, normal matrix and colour come with the instance. The light
// both mesh programs share is worked out here, per vertex (the faces are flat, and the software renderer
// pays for every operation of a pixel): the sun on the faces turned to it, over the sky's light from above
// blending into the ground's bounce from below, so every side of a box has a shade of its own.
const char* kMeshVs = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 iModel0;
layout(location = 3) in vec4 iModel1;
layout(location = 4) in vec4 iModel2;
layout(location = 5) in vec4 iModel3;
layout(location = 6) in vec3 iNormal0;
layout(location = 7) in vec3 iNormal1;
layout(location = 8) in vec3 iNormal2;
layout(location = 9) in vec4 iColor;
uniform mat4 uViewProj;
uniform vec3 uLightDir;
uniform vec3 uSun;
uniform vec3 uSkyLight;
uniform vec3 uGroundLight;
out vec3 vLight;
out vec3 vWorld;
out vec3 vLocal;       // the mesh's own coordinates, for the surfaces' patterns
out vec3 vLocalNormal;
flat out vec4 vColor;
void main() {
    vec4 w = mat4(iModel0, iModel1, iModel2, iModel3) * vec4(aPos, 1.0);
    vWorld = w.xyz;
    vLocal = aPos;
    vLocalNormal = aNormal;
    vec3 n = normalize(mat3(iNormal0, iNormal1, iNormal2) * aNormal);
    vLight = mix(uGroundLight, uSkyLight, n.y * 0.5 + 0.5) + uSun * max(dot(n, uLightDir), 0.0);
    vColor = iColor;
    gl_Position = uViewProj * w;
})";

// What both mesh programs' pixels share: the vertex's light, and the fog toward the horizon's colour with
// distance (per pixel: the ground is one long box).
const char* kLighting = R"(#version 330 core
in vec3 vLight;
in vec3 vWorld;
flat in vec4 vColor;
uniform vec3 uCamPos;
uniform vec3 uFogColor;
uniform vec2 uFog;
out vec4 oColor;
vec3 fogged(vec3 c) {
    float f = clamp((length(vWorld - uCamPos) - uFog.x) / (uFog.y - uFog.x), 0.0, 1.0);
    return mix(c, uFogColor, f);
}
)";

const char* kMeshFs = R"(
void main() {
    oColor = vec4(fogged(vColor.rgb * vLight), vColor.a);
})";

// The materials with a surface: a pattern in its ink, drawn per side from the mesh's own coordinates (see
// SurfacePattern), an optional border, a light sweep and a glow, under the same light. A program of its
// own, so that the plain materials (nearly all of the track) pay nothing for it.
const char* kSurfaceFs = R"(
in vec3 vLocal;
in vec3 vLocalNormal;
uniform int uPattern;
uniform vec4 uInk;
uniform float uTiles;
uniform vec4 uFrame;
uniform float uShine;
uniform float uGlow;
uniform float uTime;

// Coverage of a shape from its signed distance d (negative inside), smoothed over w.
float cover(float d, float w) { return clamp(0.5 - d / w, 0.0, 1.0); }
float hash(vec2 p) { return fract(sin(dot(p, vec2(127.1, 311.7))) * 43758.5453); }
vec3 hue(float h) { return clamp(abs(mod(h * 6.0 + vec3(0.0, 4.0, 2.0), 6.0) - 3.0) - 1.0, 0.0, 1.0); }

// How much of the ink covers this point of a side (uv from 0 to 1 across the side).
float pattern(vec2 uv) {
    vec2 p = uv * uTiles;
    vec2 f = fract(p) - 0.5;
    float w = max(fwidth(p.x) + fwidth(p.y), 1e-4);
    if (uPattern == 1) return cover(abs(fract(p.y) - 0.5) - 0.25, w);
    if (uPattern == 2) return cover(abs(fract((p.x + p.y) * 0.7071) - 0.5) - 0.22, w);
    if (uPattern == 3) return smoothstep(-2.0 * w, 2.0 * w, sin(3.14159 * p.x) * sin(3.14159 * p.y));
    if (uPattern == 4) return cover(length(f) - 0.28, w);
    if (uPattern == 5) {
        vec2 q = uv - 0.5;
        float eyes = min(length(q - vec2(-0.17, 0.12)), length(q - vec2(0.17, 0.12))) - 0.075;
        float smile = max(abs(length(q - vec2(0.0, 0.04)) - 0.27) - 0.05, q.y + 0.06);
        return cover(min(eyes, smile), w);
    }
    if (uPattern == 6) {
        float a = atan(f.x, f.y);
        float k = 0.5 + 0.5 * cos(5.0 * a);
        return cover(length(f) - mix(0.15, 0.4, k * k * k), w);
    }
    if (uPattern == 7) return cover(0.07 - min(0.5 - abs(f.x), 0.5 - abs(f.y)), w);
    if (uPattern == 8) return cover(abs(fract(p.y + 0.15 * sin(p.x * 6.2832)) - 0.5) - 0.2, w);
    if (uPattern == 9) return smoothstep(0.05, 0.95, uv.y);
    if (uPattern == 10) return cover(abs(fract(p.y + abs(fract(p.x) - 0.5)) - 0.5) - 0.17, w);
    if (uPattern == 11) {
        float row = floor(p.y * 2.0);
        float fx = fract(p.x + 0.5 * mod(row, 2.0)), fy = fract(p.y * 2.0);
        return cover(min(min(fx, 1.0 - fx), 0.5 * min(fy, 1.0 - fy)) - 0.035, w);
    }
    if (uPattern == 12) {
        vec2 q = f * vec2(2.9, 3.1) + vec2(0.0, 0.15);
        float r = dot(q, q) - 1.0;
        float v = r * r * r - q.x * q.x * q.y * q.y * q.y;
        return smoothstep(0.03, -0.03, v);
    }
    if (uPattern == 13) {
        vec2 cell = floor(p * 3.0);
        vec2 g = fract(p * 3.0) - 0.5;
        float h = hash(cell);
        vec2 at = vec2(hash(cell + 3.1), hash(cell + 7.7)) * 0.5 - 0.25;
        float r = h > 0.55 ? 0.07 + 0.16 * (h - 0.55) / 0.45 : 0.0;
        return r > 0.0 ? cover(length(g - at) - r, 3.0 * w) : 0.0;
    }
    if (uPattern == 14) {
        float bar = min(max(abs(f.x) - 0.09, abs(f.y) - 0.3), max(abs(f.y) - 0.09, abs(f.x) - 0.3));
        return cover(bar, w);
    }
    if (uPattern == 15) {
        float r = length(uv - 0.5) * uTiles * 2.0;
        return cover(abs(fract(r) - 0.5) - 0.22, w * 2.0);
    }
    if (uPattern == 17) return cover(abs(f.x) + abs(f.y) - 0.32, w);
    if (uPattern == 18) {
        vec2 q = uv - vec2(0.5, 0.4);
        vec2 b = abs(q) - vec2(0.22, 0.17);
        float body = length(max(b, 0.0)) + min(max(b.x, b.y), 0.0) - 0.03;
        vec2 s = uv - vec2(0.5, 0.57);
        float shackle = max(abs(length(s) - 0.14) - 0.045, -s.y);
        float hole = length(q - vec2(0.0, 0.02)) - 0.05;
        return cover(max(min(body, shackle), -hole), w);
    }
    if (uPattern == 19) {
        vec2 q = uv - 0.5;
        return smoothstep(-0.15, 0.15, sin(atan(q.y, q.x) * uTiles * 2.0));
    }
    return 0.0;
}

// Which side of the mesh a point lies on, as uv across that side.
vec2 sideUv() {
    vec3 n = abs(vLocalNormal);
    vec2 uv = n.x >= n.y && n.x >= n.z ? vec2(vLocal.z * sign(vLocalNormal.x), vLocal.y)
            : (n.y >= n.z ? vec2(vLocal.x, vLocal.z * sign(vLocalNormal.y)) : vec2(-vLocal.x * sign(vLocalNormal.z), vLocal.y));
    return uv + 0.5;
}

void main() {
    vec3 base = vColor.rgb;
    if (uPattern != 0 || uFrame.a > 0.0 || uShine > 0.0) {
        vec2 uv = sideUv();
        if (uPattern == 16) {
            base = mix(base, hue(fract(uv.y * uTiles + 0.1 * uv.x)), 0.9);
        } else if (uPattern != 0) {
            base = mix(base, uInk.rgb, pattern(uv) * uInk.a);
        }
        if (uFrame.a > 0.0) {
            float e = min(min(uv.x, 1.0 - uv.x), min(uv.y, 1.0 - uv.y));
            base = mix(base, uFrame.rgb, cover(e - 0.07, max(fwidth(e), 1e-4)) * uFrame.a);
        }
    }
    vec3 c = mix(base * vLight, base, uGlow);
    if (uShine > 0.0) {
        float s = fract(dot(vWorld, vec3(0.35, 0.5, 0.35)) * 0.25 - uTime * 0.4);
        c += uShine * vec3(1.0, 0.97, 0.85) * smoothstep(0.08, 0.0, abs(s - 0.5));
    }
    oColor = vec4(fogged(c), vColor.a);
})";

// The sky: a grid over the screen above the horizon (the screen is cleared to the horizon's colour below
// it) whose vertices take the colour of the direction they look along, from the horizon's haze through
// the background colour to a deeper zenith. Colours are worked out per vertex (the grid's rows are close
// enough for the smooth ramp), so a pixel costs little more than a clear.
const char* kSkyVs = R"(#version 330 core
layout(location = 0) in vec2 aGrid; // -1..1
uniform float uBottom; // the screen's height (-1..1) where the grid starts
uniform vec3 uRight;   // the camera's right, times the view's half width at a depth of one
uniform vec3 uUp;      // its up, likewise
uniform vec3 uForward;
uniform vec3 uHorizon;
uniform vec3 uSky;
uniform vec3 uZenith;
uniform float uSkyAt;
out vec3 vColor;
void main() {
    vec2 aScreen = vec2(aGrid.x, mix(uBottom, 1.0, aGrid.y * 0.5 + 0.5));
    vec3 d = normalize(uForward + aScreen.x * uRight + aScreen.y * uUp);
    float e = d.y;
    vec3 c = mix(uHorizon, uSky, smoothstep(0.0, uSkyAt, e));
    c = mix(c, uZenith, smoothstep(uSkyAt, 0.75, e));
    vColor = c;
    gl_Position = vec4(aScreen, 1.0, 1.0);
})";

const char* kSkyFs = R"(#version 330 core
in vec3 vColor;
out vec4 oColor;
void main() { oColor = vec4(vColor, 1.0); })";

// Soft shadows: a quad on the receiver's top under each caster, its footprint (a rounded box, or an
// ellipse for round shapes) blurred by its height, cut at the receiver's edges and faded by the fog.
// Multiplied into what is drawn, so the ground's own colour shows through, darker.
const char* kShadowVs = R"(#version 330 core
layout(location = 0) in vec2 aCorner; // 0..1
layout(location = 1) in vec3 iCentre;
layout(location = 2) in vec2 iAxis;   // the footprint's first axis on the ground, unit length
layout(location = 3) in vec4 iShape;  // half sizes along both axes, softness, strength
layout(location = 4) in float iRound;
layout(location = 5) in vec4 iClip;   // the receiver's top: min x, min z, max x, max z
uniform mat4 uViewProj;
uniform vec3 uCamPos;
uniform vec2 uFog;
out vec2 vQ;
out vec2 vGround;
out float vFade;
flat out vec4 vShape;
flat out float vRound;
flat out vec4 vClip;
void main() {
    vec2 reach = iShape.xy + vec2(2.0 * iShape.z);
    vQ = (aCorner * 2.0 - 1.0) * reach;
    vec2 side = vec2(-iAxis.y, iAxis.x);
    vec2 g = iCentre.xz + iAxis * vQ.x + side * vQ.y;
    vec3 w = vec3(g.x, iCentre.y, g.y);
    vGround = g;
    float f = clamp((length(w - uCamPos) - uFog.x) / (uFog.y - uFog.x), 0.0, 1.0);
    vFade = 1.0 - f;
    vShape = iShape;
    vRound = iRound;
    vClip = iClip;
    gl_Position = uViewProj * vec4(w, 1.0);
})";

const char* kShadowFs = R"(#version 330 core
in vec2 vQ;
in vec2 vGround;
in float vFade;
flat in vec4 vShape;
flat in float vRound;
flat in vec4 vClip;
uniform vec3 uTint;
out vec4 oColor;
void main() {
    vec2 h = vShape.xy;
    float d;
    if (vRound > 0.5) {
        d = (length(vQ / h) - 1.0) * min(h.x, h.y);
    } else {
        float r = 0.18 * min(h.x, h.y);
        vec2 q = abs(vQ) - h + r;
        d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
    }
    float soft = vShape.z;
    float a = vShape.w * (1.0 - smoothstep(-soft, soft, d));
    vec2 inside = step(vClip.xy, vGround) * step(vGround, vClip.zw);
    a *= inside.x * inside.y * vFade;
    oColor = vec4(mix(vec3(1.0), uTint, a), 1.0);
})";

} // namespace

const char* meshVertexShader() {
    return kMeshVs;
}
std::string meshFragmentShader() {
    return std::string(kLighting) + kMeshFs;
}
std::string surfaceFragmentShader() {
    return std::string(kLighting) + kSurfaceFs;
}
const char* skyVertexShader() {
    return kSkyVs;
}
const char* skyFragmentShader() {
    return kSkyFs;
}
const char* shadowVertexShader() {
    return kShadowVs;
}
const char* shadowFragmentShader() {
    return kShadowFs;
}

} // namespace tessaro::sdl
