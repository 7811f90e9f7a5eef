#pragma once
// Rendered text as GL textures, cached by (text, pixel size, bold) in a bounded table: steady frames
// only look up what they drew last frame and allocate nothing. Fonts: DejaVu Sans (regular and bold).
#include <SDL_ttf.h>

#include <GL/glcorearb.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/util/log.hpp"

namespace tessaro::sdl {

struct TextTexture {
    GLuint texture = 0;
    int w = 0, h = 0;
};

// The text in white on transparent pixels (SDL's ABGR8888), or null. Line breaks (the 3D markers' two
// lines) make lines of their own, each centred on the widest; nothing else in a text is read.
SDL_Surface* renderText(TTF_Font* font, const std::string& text);

class TextCache {
  public:
    static constexpr size_t kCapacity = 384;
    static constexpr size_t kFontCapacity = 24;
    // The font files, packaged with an installed game or the system's (platform/util/resources.hpp).
    static constexpr const char* kRegular = "DejaVuSans.ttf";
    static constexpr const char* kBold = "DejaVuSans-Bold.ttf";

    explicit TextCache(Log& log) : log_(log) {}
    ~TextCache();
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    bool init(std::string* err);
    // The texture of the text (white, with alpha), or null for an empty text or a rendering failure.
    const TextTexture* get(std::string_view text, int pixelSize, bool bold);
    size_t size() const { return entries_.size(); }
    uint64_t misses() const { return misses_; }

  private:
    struct Entry {
        uint64_t hash = 0;
        int px = 0;
        bool bold = false;
        std::string text;
        TextTexture tex;
        uint64_t lastUse = 0;
    };
    struct Font {
        int px = 0;
        bool bold = false;
        TTF_Font* font = nullptr;
        uint64_t lastUse = 0;
    };
    TTF_Font* font(int px, bool bold);

    Log& log_;
    std::string regular_, bold_;
    bool ready_ = false;
    bool warned_ = false;
    std::vector<Entry> entries_;
    std::vector<Font> fonts_;
    uint64_t tick_ = 0;
    uint64_t misses_ = 0;
};

} // namespace tessaro::sdl
