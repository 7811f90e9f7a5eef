// The pictures Image widgets name: the window's own drawings ("gem", the arrows) and the pictures the game
// makes while it runs (Runtime::pictures), uploaded once per version.
#include <algorithm>
#include <cmath>

#include "platform/render.hpp"
#include "platform/runtime/runtime.hpp"
#include "platform/sdl/gl_renderer.hpp"
#include "platform/ui/widgets.hpp"

namespace tessaro::sdl {

namespace {

// A white arrow pointing left, in RGBA with soft edges, bottom row first.
std::vector<uint8_t> arrowPixels(int w, int h) {
    std::vector<uint8_t> px(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 255);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(w); // 0 at the tip
            float v = std::fabs((static_cast<float>(y) + 0.5f) / static_cast<float>(h) * 2 - 1);
            float head = 0.42f;
            // Inside the head (a triangle) or the shaft (a bar), measured in pixels from the edge.
            float inHead = u < head ? (u / head - v) * static_cast<float>(h) * 0.5f : -1;
            float inShaft =
                std::min((0.36f - v) * static_cast<float>(h) * 0.5f, (0.97f - u) * static_cast<float>(w));
            float alpha = std::clamp(std::max(inHead, inShaft), 0.f, 1.f);
            px[(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4 + 3] =
                static_cast<uint8_t>(alpha * 255.f);
        }
    return px;
}

GLuint upload(int w, int h, GLenum format, const uint8_t* data, GLuint into = 0) {
    GLuint tex = into;
    if (!tex)
        glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, format == GL_RGB ? GL_RGB8 : GL_RGBA8, w, h, 0, format, GL_UNSIGNED_BYTE,
                 data);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return tex;
}

} // namespace

GLuint Renderer::imageTexture(const Scene& scene, const std::string& name) {
    if (name.empty())
        return 0;
    if (name == picture::Gem)
        return gemPicture_;
    if (name == picture::ArrowUp)
        return arrowPictures_[0];
    if (name == picture::ArrowDown)
        return arrowPictures_[1];
    if (name == picture::ArrowsUpDown)
        return arrowPictures_[2];
    if (name == picture::ArrowLeft) {
        if (!arrowLeftPicture_) {
            std::vector<uint8_t> px = arrowPixels(128, 64);
            arrowLeftPicture_ = upload(128, 64, GL_RGBA, px.data());
        }
        return arrowLeftPicture_;
    }
    const Pictures::Picture* p = scene.runtime().pictures().find(name);
    if (!p || p->image.w <= 0 || p->image.h <= 0)
        return 0;
    RuntimePicture& cached = runtimePictures_[name];
    if (cached.version != p->version) {
        // Rows run top to bottom in the picture, bottom to top in GL: upload them flipped.
        const Image24& img = p->image;
        size_t row = static_cast<size_t>(img.w) * 3;
        flipped_.resize(row * static_cast<size_t>(img.h));
        for (int y = 0; y < img.h; ++y)
            std::copy_n(img.rgb.data() + static_cast<size_t>(img.h - 1 - y) * row, row,
                        flipped_.data() + static_cast<size_t>(y) * row);
        cached.texture = upload(img.w, img.h, GL_RGB, flipped_.data(), cached.texture);
        cached.version = p->version;
    }
    return cached.texture;
}

void Renderer::drawColorPicker(const ColorPicker& picker, float x, float y, float w, float h, float alpha) {
    constexpr int kSquare = 32, kStrip = 96;
    // The widget's own conversion, so the drawing and the colour it gives always agree.
    auto hsv = colorFromHsv;
    auto byte = [](float f) { return static_cast<uint8_t>(std::clamp(f, 0.f, 1.f) * 255.f + 0.5f); };
    if (pickerSquareHue_ != picker.hue()) {
        pickerSquareHue_ = picker.hue();
        std::vector<uint8_t> px(kSquare * kSquare * 3);
        for (int j = 0; j < kSquare; ++j)
            for (int i = 0; i < kSquare; ++i) {
                Color c = hsv(picker.hue(), static_cast<float>(i) / (kSquare - 1),
                              static_cast<float>(j) / (kSquare - 1));
                size_t at = (static_cast<size_t>(j) * kSquare + static_cast<size_t>(i)) * 3;
                px[at] = byte(c.r), px[at + 1] = byte(c.g), px[at + 2] = byte(c.b);
            }
        pickerSquare_ = upload(kSquare, kSquare, GL_RGB, px.data(), pickerSquare_);
    }
    if (!hueStrip_) {
        std::vector<uint8_t> px(kStrip * 3);
        for (int j = 0; j < kStrip; ++j) {
            Color c = hsv(static_cast<float>(j) / kStrip, 1, 1);
            px[static_cast<size_t>(j) * 3] = byte(c.r), px[static_cast<size_t>(j) * 3 + 1] = byte(c.g),
                                        px[static_cast<size_t>(j) * 3 + 2] = byte(c.b);
        }
        hueStrip_ = upload(1, kStrip, GL_RGB, px.data(), hueStrip_);
    }
    float stripW = w * ColorPicker::kStripShare, squareW = w - stripW, gap = std::max(2.f, stripW * 0.15f);
    Color tint{1, 1, 1, alpha};
    // Texel centres at the edges, so the corners are the pure colours.
    float e = 0.5f / kSquare, es = 0.5f / kStrip;
    rect(x, y, squareW - gap, h, tint, 0, pickerSquare_, e, e, 1 - e, 1 - e);
    rect(x + squareW, y, stripW, h, tint, 0, hueStrip_, 0.5f, es, 0.5f, 1 - es);
    // The colour's place in the square (a ring) and its hue on the strip (a bar).
    float mx = x + picker.saturation() * (squareW - gap), my = y + picker.value() * h,
          m = std::max(6.f, h * 0.035f);
    rect(mx - m, my - m, 2 * m, 2 * m, {0.1f, 0.1f, 0.12f, alpha}, m);
    rect(mx - m * 0.65f, my - m * 0.65f, 1.3f * m, 1.3f * m, {1, 1, 1, alpha}, m);
    Color chosen = picker.color();
    chosen.a = alpha;
    rect(mx - m * 0.4f, my - m * 0.4f, 0.8f * m, 0.8f * m, chosen, m);
    float hy = y + picker.hue() * h;
    rect(x + squareW - 2, hy - 3, stripW + 4, 6, {0.1f, 0.1f, 0.12f, alpha});
    rect(x + squareW, hy - 1.5f, stripW, 3, {1, 1, 1, alpha});
}

void Renderer::releasePictures() {
    if (pickerSquare_)
        glDeleteTextures(1, &pickerSquare_);
    if (hueStrip_)
        glDeleteTextures(1, &hueStrip_);
    if (arrowLeftPicture_)
        glDeleteTextures(1, &arrowLeftPicture_);
    for (auto& [name, p] : runtimePictures_)
        if (p.texture)
            glDeleteTextures(1, &p.texture);
    runtimePictures_.clear();
}

} // namespace tessaro::sdl
