// Texts as the window renders them: the 3D markers' two lines ("HighScore of" and a friend's name) are
// each centred, so the name stands under the middle of the words above it, not at their left.
#include <gtest/gtest.h>

#include "platform/sdl/text_cache.hpp"
#include "platform/util/resources.hpp"

using namespace tessaro;
using namespace tessaro::sdl;

namespace {

// The leftmost and rightmost columns holding ink between two rows, or {-1, -1}.
std::pair<int, int> inkColumns(SDL_Surface* s, int fromRow, int toRow) {
    int left = -1, right = -1;
    const auto* pixels = static_cast<const uint32_t*>(s->pixels);
    for (int y = fromRow; y < toRow; ++y)
        for (int x = 0; x < s->w; ++x) {
            Uint8 r, g, b, a;
            SDL_GetRGBA(pixels[y * (s->pitch / 4) + x], s->format, &r, &g, &b, &a);
            if (a > 128) {
                left = left < 0 ? x : std::min(left, x);
                right = std::max(right, x);
            }
        }
    return {left, right};
}

TEST(TextLines, EachLineOfATwoLineTextIsCentredOnTheWidest) {
    ASSERT_EQ(TTF_Init(), 0) << TTF_GetError();
    TTF_Font* font = TTF_OpenFont(fontFile(TextCache::kBold).string().c_str(), 40);
    ASSERT_NE(font, nullptr) << TTF_GetError();

    SDL_Surface* two = renderText(font, "HighScore of\nAl");
    ASSERT_NE(two, nullptr);
    auto [wideLeft, wideRight] = inkColumns(two, 0, two->h / 2);
    auto [left, right] = inkColumns(two, two->h / 2, two->h);
    ASSERT_GE(left, 0);
    EXPECT_GT(left, wideLeft + 40) << "the short line is not at the left edge";
    EXPECT_NEAR((left + right) / 2.0, (wideLeft + wideRight) / 2.0, 4) << "it stands under the middle";
    SDL_FreeSurface(two);

    // One line keeps its own width: no wrapping, nothing added.
    SDL_Surface* one = renderText(font, "RECORD");
    ASSERT_NE(one, nullptr);
    EXPECT_LT(one->h, 70);
    SDL_FreeSurface(one);
    EXPECT_EQ(renderText(nullptr, "RECORD"), nullptr);

    TTF_CloseFont(font);
    TTF_Quit();
}

} // namespace
