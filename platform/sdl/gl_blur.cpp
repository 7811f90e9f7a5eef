// Blur of what is drawn behind a widget (the menu's background). The screen is copied small, blurred
// there by two one-axis Gaussian passes, and laid back over the rectangle; weak blurs fade the blurred
// layer in over the sharp picture instead of switching to it at once. The copy holds the same number of
// texels per reference pixel in any window (a quarter of a 720p screen's): the nine taps then lie a texel
// apart at full strength whatever the size, where a fixed quarter size spread them three texels apart in
// a 4K window and the blur showed ghost copies and a plaid of the edges.
#include <algorithm>
#include <cmath>

#include "platform/sdl/gl_renderer.hpp"

namespace tessaro::sdl {

namespace {

const char* kBlurVs = R"(#version 330 core
layout(location = 0) in vec2 aCorner;
out vec2 vUv;
void main() {
    vUv = aCorner;
    gl_Position = vec4(aCorner * 2.0 - 1.0, 0.0, 1.0);
})";

// Nine taps of a Gaussian in five linear fetches.
const char* kBlurFs = R"(#version 330 core
in vec2 vUv;
uniform sampler2D uSource;
uniform vec2 uStep;
out vec4 oColor;
void main() {
    vec2 d1 = uStep * 1.3846153846, d2 = uStep * 3.2307692308;
    vec3 c = texture(uSource, vUv).rgb * 0.2270270270;
    c += (texture(uSource, vUv + d1).rgb + texture(uSource, vUv - d1).rgb) * 0.3162162162;
    c += (texture(uSource, vUv + d2).rgb + texture(uSource, vUv - d2).rgb) * 0.0702702703;
    oColor = vec4(c, 1.0);
})";

// Screen pixels per texel of the copy, per screen pixel per reference pixel (a 720p window: 4).
constexpr float kDownscalePerUnit = 6.f;
constexpr int kMinDownscale = 4;
// Reference pixels between the taps per unit of strength: strength 3 spreads a point over ~60 pixels.
constexpr float kSpacingPerStrength = 2.f;
// Below this strength the blurred layer is laid over the sharp picture only in part.
constexpr float kFullCoverStrength = 1.f;

} // namespace

GLuint linkBlurProgram(std::string* err) {
    return link(kBlurVs, kBlurFs, err);
}

void Renderer::blurBehind(float x, float y, float w, float h, float strength, float unit) {
    if (!(strength > 0.01f) || w <= 0 || h <= 0)
        return;
    ++stats_.blurs;
    float spacing = std::min(strength, 10.f) * kSpacingPerStrength * unit; // screen pixels
    int downscale = std::max(kMinDownscale, static_cast<int>(std::lround(kDownscalePerUnit * unit)));
    int bw = std::max(1, screenW_ / downscale), bh = std::max(1, screenH_ / downscale);
    if (bw != blur_.w || bh != blur_.h) {
        if (!blur_.fbo[0]) {
            glGenFramebuffers(2, blur_.fbo);
            glGenTextures(2, blur_.tex);
        }
        for (int i = 0; i < 2; ++i) {
            glBindTexture(GL_TEXTURE_2D, blur_.tex[i]);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, bw, bh, 0, GL_RGB, GL_UNSIGNED_BYTE, nullptr);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            glBindFramebuffer(GL_FRAMEBUFFER, blur_.fbo[i]);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, blur_.tex[i], 0);
        }
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        blur_.w = bw;
        blur_.h = bh;
    }
    GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);

    // The screen so far, shrunk, into the first copy.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, blur_.fbo[0]);
    glBlitFramebuffer(0, 0, screenW_, screenH_, 0, 0, bw, bh, GL_COLOR_BUFFER_BIT, GL_LINEAR);

    // Across into the second copy, then down back into the first.
    float texels = spacing / static_cast<float>(downscale);
    glViewport(0, 0, bw, bh);
    glUseProgram(blur_.program);
    glUniform1i(blur_.source, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(quadVao_);
    for (int pass = 0; pass < 2; ++pass) {
        glBindFramebuffer(GL_FRAMEBUFFER, blur_.fbo[1 - pass]);
        glBindTexture(GL_TEXTURE_2D, blur_.tex[pass]);
        glUniform2f(blur_.step, pass == 0 ? texels / static_cast<float>(bw) : 0.f,
                    pass == 1 ? texels / static_cast<float>(bh) : 0.f);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, screenW_, screenH_);

    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    float fw = static_cast<float>(screenW_), fh = static_cast<float>(screenH_);
    float cover = std::min(1.f, strength / kFullCoverStrength);
    rect(x, y, w, h, {1, 1, 1, cover}, 0, blur_.tex[0], x / fw, y / fh, (x + w) / fw, (y + h) / fh);
    if (scissor)
        glEnable(GL_SCISSOR_TEST);
}

} // namespace tessaro::sdl
