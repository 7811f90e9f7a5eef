// Blur of what is drawn behind a widget (the menu's background). The picture behind is copied small,
// blurred there by a Gaussian, and laid back over the rectangle; weak blurs fade the blurred layer in over
// the sharp picture instead of switching to it at once. The copy holds the same number of texels per
// reference pixel in any window (a quarter of a 720p screen's): the nine taps then lie a texel apart at
// full strength whatever the size, where a fixed quarter size spread them three texels apart in a 4K
// window and the blur showed ghost copies and a plaid of the edges.
//
// The menu's blur covers the whole window over the world alone, and there the sharp world would never be
// seen: the world is drawn straight into the small copy instead (a sixteenth of a 720p window's pixels or
// less). Both copies are kept from frame to frame, and only where something moved since (the menu's
// turning gems, the record's fireworks) are the world and its blur drawn again, to the very pixels a copy
// made whole would hold; a world standing still costs the layer alone. A software renderer paid for the
// screen copy and the passes of every frame as much as for the rest of a menu frame.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/render.hpp"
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

// Nine taps of a Gaussian across and nine down, in five linear fetches each way: one pass, 25 fetches
// (the two one-axis passes it replaces cost a software renderer more in the pass between than in taps).
const char* kBlurFs = R"(#version 330 core
in vec2 vUv;
uniform sampler2D uSource;
uniform vec2 uStep;
out vec4 oColor;
const float kAt[5] = float[](-3.2307692308, -1.3846153846, 0.0, 1.3846153846, 3.2307692308);
const float kWeight[5] = float[](0.0702702703, 0.3162162162, 0.2270270270, 0.3162162162, 0.0702702703);
void main() {
    vec3 c = vec3(0.0);
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j)
            c += texture(uSource, vUv + vec2(kAt[i], kAt[j]) * uStep).rgb * (kWeight[i] * kWeight[j]);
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

GLuint linkBlurProgram(ProgramCache& programs, std::string* err) {
    return programs.link(kBlurVs, kBlurFs, err);
}

bool Renderer::blurDamage(int bw, int bh, int reach) {
    blur_.damage.clear();
    const Mat4& viewProj = world_.viewProj;
    bool bounded = true;
    // The copy's texels a set of world points cover, widened by the raster's rounding and by reach.
    auto cover = [&](const Vec3* points, int count) {
        float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
        for (int i = 0; i < count; ++i) {
            float w = 0;
            Vec3 c = viewProj.transformPoint(points[i], &w);
            if (!(w > 1e-3f)) { // at or behind the eye: no bound on the screen
                bounded = false;
                return;
            }
            float sx = (c.x / w * 0.5f + 0.5f) * static_cast<float>(bw);
            float sy = (c.y / w * 0.5f + 0.5f) * static_cast<float>(bh);
            x0 = std::min(x0, sx);
            y0 = std::min(y0, sy);
            x1 = std::max(x1, sx);
            y1 = std::max(y1, sy);
        }
        CopyRect r{static_cast<int>(std::floor(std::max(x0, -1e6f))) - 1 - reach,
                   static_cast<int>(std::floor(std::max(y0, -1e6f))) - 1 - reach,
                   static_cast<int>(std::ceil(std::min(x1, 1e6f))) + 1 + reach,
                   static_cast<int>(std::ceil(std::min(y1, 1e6f))) + 1 + reach};
        r = {std::max(r.x0, 0), std::max(r.y0, 0), std::min(r.x1, bw), std::min(r.y1, bh)};
        if (r.x0 >= r.x1 || r.y0 >= r.y1)
            return;
        // Merged with the rectangles it meets, until it meets none.
        for (size_t i = 0; i < blur_.damage.size();) {
            const CopyRect& d = blur_.damage[i];
            if (d.x0 <= r.x1 && r.x0 <= d.x1 && d.y0 <= r.y1 && r.y0 <= d.y1) {
                r = {std::min(r.x0, d.x0), std::min(r.y0, d.y0), std::max(r.x1, d.x1), std::max(r.y1, d.y1)};
                blur_.damage[i] = blur_.damage.back();
                blur_.damage.pop_back();
                i = 0;
            } else {
                ++i;
            }
        }
        blur_.damage.push_back(r);
    };
    // A mesh: every shape lies in the unit cube about its origin.
    auto mesh = [&](const Instance& in) {
        Mat4 m;
        std::copy(in.model, in.model + 16, m.m);
        Vec3 corners[8];
        for (int i = 0; i < 8; ++i)
            corners[i] = m.transformPoint({i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.5f : -0.5f});
        cover(corners, 8);
    };
    // A shadow: its quad on the ground, as the shadow program spreads it.
    auto shadow = [&](const ShadowInstance& sh) {
        float rx = sh.shape[0] + 2 * sh.shape[2], ry = sh.shape[1] + 2 * sh.shape[2];
        float ux = sh.axis[0], uz = sh.axis[1];
        Vec3 corners[4];
        for (int i = 0; i < 4; ++i) {
            float a = i & 1 ? rx : -rx, b = i & 2 ? ry : -ry;
            corners[i] = {sh.centre[0] + ux * a - uz * b, sh.centre[1], sh.centre[2] + uz * a + ux * b};
        }
        cover(corners, 4);
    };
    auto differ = [](const auto& a, const auto& b) { return std::memcmp(&a, &b, sizeof a) != 0; };
    for (size_t i = 0; i < staged_.size() && bounded; ++i)
        if (differ(staged_[i], blur_.staged[i])) {
            mesh(blur_.staged[i].instance);
            mesh(staged_[i].instance);
        }
    for (size_t i = 0; i < surfacedStaged_.size() && bounded; ++i) {
        // A light sweep moves over its mesh with the clock.
        bool sweeping = surfaceMaterials_[i]->surface.shine > 0 && stagedTime_ != blur_.time;
        if (sweeping || differ(surfacedStaged_[i], blur_.surfaced[i])) {
            mesh(blur_.surfaced[i].instance);
            mesh(surfacedStaged_[i].instance);
        }
    }
    for (size_t i = 0; i < shadows_.size() && bounded; ++i)
        if (differ(shadows_[i], blur_.shadows[i])) {
            shadow(blur_.shadows[i]);
            shadow(shadows_[i]);
        }
    // Particles, drawn as squares of a size in pixels that shrinks with depth: every one of either set.
    if (bounded &&
        (pointData_.size() != blur_.points.size() ||
         std::memcmp(pointData_.data(), blur_.points.data(), pointData_.size() * sizeof(float)) != 0)) {
        float scale = static_cast<float>(bh) / (2 * std::tan(stagedFovY_ * 3.14159265f / 360.f));
        const Vec3 right = world_.right.normalized(), up = world_.up.normalized();
        for (const std::vector<float>* set : {&blur_.points, &pointData_})
            for (size_t i = 0; i + 8 <= set->size() && bounded; i += 8) {
                const float* p = set->data() + i;
                Vec3 at{p[0], p[1], p[2]};
                float w = 0;
                world_.viewProj.transformPoint(at, &w);
                if (w <= 0)
                    continue; // behind the eye: a point is drawn or dropped whole, by its centre
                // Half the square's side in the world at that depth, as the point program sizes it.
                float side = std::clamp(scale * p[7] / std::max(w, 0.1f), 1.f, 96.f);
                float half = (side / 2 + 1) * std::max(w, 0.1f) / scale;
                Vec3 box[2] = {at - right * half - up * half, at + right * half + up * half};
                cover(box, 2);
            }
    }
    // Many scattered rectangles cost more draws than they save texels.
    if (blur_.damage.size() > 24) {
        CopyRect u = blur_.damage.front();
        for (const CopyRect& d : blur_.damage)
            u = {std::min(u.x0, d.x0), std::min(u.y0, d.y0), std::max(u.x1, d.x1), std::max(u.y1, d.y1)};
        blur_.damage.assign(1, u);
    }
    return bounded;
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
            glGenRenderbuffers(1, &blur_.depth);
        }
        for (int i = 0; i < 2; ++i) {
            glBindTexture(GL_TEXTURE_2D, blur_.tex[i]);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, bw, bh, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            glBindFramebuffer(GL_FRAMEBUFFER, blur_.fbo[i]);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, blur_.tex[i], 0);
        }
        glBindRenderbuffer(GL_RENDERBUFFER, blur_.depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, bw, bh);
        glBindFramebuffer(GL_FRAMEBUFFER, blur_.fbo[0]);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, blur_.depth);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        blur_.w = bw;
        blur_.h = bh;
        blur_.kept = false;
    }
    GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    glDisable(GL_SCISSOR_TEST);
    float cover = std::min(1.f, strength / kFullCoverStrength);
    float texels = spacing / static_cast<float>(downscale);
    // The texels of the copy a blurred texel reads: the farthest tap, and one for its linear fetch.
    int reach = static_cast<int>(std::ceil(3.2307692308f * texels)) + 1;

    // A blur laid over the whole window, opaque, with nothing drawn yet but the world (the menu's) hides
    // the sharp world entirely: the world is drawn straight into the small copy, at its size, instead of
    // into the window and then shrunk. That copy and its blurred one are kept; while the view and the
    // window stay the same, only where meshes or shadows moved since (the menu's turning gems) is the
    // blur redone, and where nothing moved the kept copy is laid as it is.
    const bool coversAll = !blurTheWindow_ && worldPending_ && scissors_.empty() && cover >= 1 && x <= 0 &&
                           y <= 0 && x + w >= static_cast<float>(screenW_) &&
                           y + h >= static_cast<float>(screenH_);
    const bool sameView = coversAll && blur_.kept && keying_ && blur_.screenW == screenW_ &&
                          blur_.screenH == screenH_ && blur_.downscale == downscale &&
                          blur_.spacing == spacing && blur_.worldKey == worldKey_;
    const bool repair = sameView && blurDamage(bw, bh, reach);
    if (repair && blur_.damage.empty()) {
        worldPending_ = false; // never drawn: the kept copy shows it
    } else {
        if (repair)
            ++stats_.blurRepairs;
        else
            ++stats_.blurRebuilds;
        if (coversAll) {
            glBindFramebuffer(GL_FRAMEBUFFER, blur_.fbo[0]);
            CopyRect changed{bw, bh, 0, 0}; // the damage's bounds: the world is drawn again within them
            for (const CopyRect& d : blur_.damage)
                changed = {std::min(changed.x0, d.x0), std::min(changed.y0, d.y0), std::max(changed.x1, d.x1),
                           std::max(changed.y1, d.y1)};
            drawStagedWorld(bw, bh, repair ? &changed : nullptr);
            glDisable(GL_DEPTH_TEST);
        } else {
            // The window's picture so far, shrunk, into the first copy.
            drawWorldNow();
            glDisable(GL_SCISSOR_TEST);
            glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, blur_.fbo[0]);
            glBlitFramebuffer(0, 0, screenW_, screenH_, 0, 0, bw, bh, GL_COLOR_BUFFER_BIT, GL_LINEAR);
        }
        glDisable(GL_BLEND);

        // Blurred into the second copy: whole, or where the world changed.
        glViewport(0, 0, bw, bh);
        glUseProgram(blur_.program);
        glUniform1i(blur_.source, 0);
        glActiveTexture(GL_TEXTURE0);
        glBindVertexArray(quadVao_);
        glBindFramebuffer(GL_FRAMEBUFFER, blur_.fbo[1]);
        glBindTexture(GL_TEXTURE_2D, blur_.tex[0]);
        glUniform2f(blur_.step, texels / static_cast<float>(bw), texels / static_cast<float>(bh));
        if (repair) {
            glEnable(GL_SCISSOR_TEST);
            for (const CopyRect& r : blur_.damage) {
                glScissor(r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0);
                glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
            }
            glDisable(GL_SCISSOR_TEST);
        } else {
            glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        }
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, screenW_, screenH_);
        blur_.kept = coversAll && keying_;
    }
    if (blur_.kept) { // what the copies now show (within the room reserved: the sizes hardly change)
        blur_.worldKey = worldKey_;
        blur_.staged = staged_;
        blur_.surfaced = surfacedStaged_;
        blur_.shadows = shadows_;
        blur_.points = pointData_;
        blur_.time = stagedTime_;
        blur_.screenW = screenW_;
        blur_.screenH = screenH_;
        blur_.downscale = downscale;
        blur_.spacing = spacing;
    }

    // Laid as the widgets' pictures are (blended, a texture of their kind): the software renderer makes
    // one program of each state and format it meets, which a window's start pays for.
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    float fw = static_cast<float>(screenW_), fh = static_cast<float>(screenH_);
    rect(x, y, w, h, {1, 1, 1, cover}, 0, blur_.tex[1], x / fw, y / fh, (x + w) / fw, (y + h) / fh);
    if (scissor)
        glEnable(GL_SCISSOR_TEST);
}

} // namespace tessaro::sdl
