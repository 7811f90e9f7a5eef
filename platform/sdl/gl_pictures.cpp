// The pictures Image widgets name: the window's own drawings ("gem", the arrows) and the pictures the game
// makes while it runs (Runtime::pictures), uploaded once per version.
#include <algorithm>
#include <cmath>

#include "platform/render.hpp"
#include "platform/runtime.hpp"
#include "platform/sdl/gl_renderer.hpp"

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
    if (name == "gem")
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

void Renderer::releasePictures() {
    if (arrowLeftPicture_)
        glDeleteTextures(1, &arrowLeftPicture_);
    for (auto& [name, p] : runtimePictures_)
        if (p.texture)
            glDeleteTextures(1, &p.texture);
    runtimePictures_.clear();
}

} // namespace tessaro::sdl
