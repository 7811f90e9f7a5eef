/*
 * Turns texts into GL textures and keeps the recently used ones, so a text drawn every frame is
 * rendered once. get() looks for the text, size and weight among its entries; on a miss it renders
 * through font() and renderText() and uploads the result. Entries and open fonts are both limited
 * in number, and the least recently used gives way, by a shared counter, tick_. init() must
 * succeed first, and a GL context must be current for uploads and for destruction.
 */
#include "platform/sdl/text_cache.hpp"

#include "platform/util/resources.hpp"

#include <algorithm>
#include <functional>

namespace tessaro::sdl {

// The caller frees the surface. Null means there was no font or the rendering or conversion
// failed.
SDL_Surface* renderText(TTF_Font* font, const std::string& text) {
    if (!font)
        return nullptr;
    const SDL_Color white{255, 255, 255, 255};
    SDL_Surface* rendered = nullptr;
    if (text.find('\n') != std::string::npos) {
        // The font is shared with one-line texts, which never wrap: the alignment only reaches these.
        TTF_SetFontWrappedAlign(font, TTF_WRAPPED_ALIGN_CENTER);
        // A wrap width of 0 breaks lines only at the newlines in the text.
        rendered = TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), white, 0);
    } else {
        rendered = TTF_RenderUTF8_Blended(font, text.c_str(), white);
    }
    SDL_Surface* rgba = rendered ? SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_ABGR8888, 0) : nullptr;
    if (rendered)
        SDL_FreeSurface(rendered);
    return rgba;
}

TextCache::~TextCache() {
    // Needs the GL context still current. The fonts are closed before TTF_Quit, which ends the
    // library they belong to.
    for (Entry& e : entries_)
        if (e.tex.texture)
            glDeleteTextures(1, &e.tex.texture);
    for (Font& f : fonts_)
        if (f.font)
            TTF_CloseFont(f.font);
    if (ready_)
        TTF_Quit();
}

bool TextCache::init(std::string* err) {
    if (TTF_Init() != 0) {
        if (err)
            *err = std::string("cannot start SDL_ttf: ") + TTF_GetError();
        return false;
    }
    ready_ = true;
    regular_ = fontFile(kRegular).string();
    bold_ = fontFile(kBold).string();
    // Both files are opened once as a trial, so a missing font fails here and not at the first
    // text drawn.
    for (const std::string& path : {regular_, bold_}) {
        TTF_Font* f = TTF_OpenFont(path.c_str(), 20);
        if (!f) {
            if (err)
                *err = "cannot open the font " + path + " (install fonts-dejavu-core)";
            return false;
        }
        TTF_CloseFont(f);
    }
    log_.info(LogLine() << "fonts " << regular_ << " and " << bold_);
    // get() returns pointers into entries_. With the room reserved, adding up to kCapacity entries
    // never moves them.
    entries_.reserve(kCapacity);
    fonts_.reserve(kFontCapacity);
    return true;
}

TTF_Font* TextCache::font(int px, bool bold) {
    ++tick_;
    for (Font& f : fonts_)
        if (f.px == px && f.bold == bold) {
            f.lastUse = tick_;
            return f.font;
        }
    // Opened before any font is closed, so a failed opening does not cost a cached one.
    TTF_Font* opened = TTF_OpenFont(bold ? bold_.c_str() : regular_.c_str(), px);
    if (!opened)
        return nullptr;
    if (fonts_.size() < kFontCapacity) {
        fonts_.push_back({px, bold, opened, tick_});
    } else {
        auto oldest = std::min_element(fonts_.begin(), fonts_.end(),
                                       [](const Font& a, const Font& b) { return a.lastUse < b.lastUse; });
        TTF_CloseFont(oldest->font);
        *oldest = {px, bold, opened, tick_};
    }
    return opened;
}

const TextTexture* TextCache::get(std::string_view text, int px, bool bold) {
    if (text.empty() || !ready_)
        return nullptr;
    // Done before the lookup, so sizes 600 and 512 share one entry.
    px = std::clamp(px, 4, 512);
    // The hash only speeds up the search: size, weight and text are compared as well, so a
    // collision cannot return the wrong texture.
    uint64_t h = std::hash<std::string_view>{}(text) ^ (static_cast<uint64_t>(px) << 1) ^
                 (bold ? 0x9e3779b97f4a7c15ull : 0);
    ++tick_;
    for (Entry& e : entries_)
        if (e.hash == h && e.px == px && e.bold == bold && e.text == text) {
            e.lastUse = tick_;
            return e.tex.texture ? &e.tex : nullptr;
        }

    ++misses_;
    Entry* slot;
    if (entries_.size() < kCapacity) {
        slot = &entries_.emplace_back();
    } else {
        // The slot is reused in place, so a pointer returned earlier for the evicted text now
        // shows the new one. Use a result before asking for further texts.
        slot = &*std::min_element(entries_.begin(), entries_.end(),
                                  [](const Entry& a, const Entry& b) { return a.lastUse < b.lastUse; });
        if (slot->tex.texture)
            glDeleteTextures(1, &slot->tex.texture);
    }
    slot->hash = h;
    slot->px = px;
    slot->bold = bold;
    slot->text.assign(text);
    // Cleared before rendering: if that fails, the entry stays with texture 0, and later calls
    // return null without trying again until it is evicted.
    slot->tex = {};
    slot->lastUse = tick_;

    SDL_Surface* rgba = renderText(font(px, bold), slot->text);
    if (!rgba) {
        if (!warned_) {
            log_.warning(LogLine() << "cannot render a text: " << TTF_GetError());
            warned_ = true;
        }
        return nullptr;
    }
    GLuint tex = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // A surface row may be padded beyond its width, so GL is given the true row length in pixels,
    // at four bytes each. It is set back to 0 below, or later uploads would use it too.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, rgba->pitch / 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, rgba->w, rgba->h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba->pixels);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    slot->tex = {tex, rgba->w, rgba->h};
    SDL_FreeSurface(rgba);
    return &slot->tex;
}

} // namespace tessaro::sdl
