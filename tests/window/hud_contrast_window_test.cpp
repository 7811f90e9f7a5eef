// The run's texts read on every decor theme: the start's "GO!", the live score, the gem popup ("+ 1") and
// the resume countdown's digits stand at least 3:1 against what is drawn right round their letters, measured
// on the drawn pixels of a real window.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "foundations/keys.hpp"
#include "foundations/names.hpp"
#include "tests/window/game_window.hpp"
#include "tests/window/pixels.hpp"

using namespace tessaro;
using tessaro::testing::at;
using tessaro::testing::near;
using tessaro::testing::Rgb;

namespace {

double luminance(Rgb c) {
    auto channel = [](int v) {
        double s = v / 255.0;
        return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.r) + 0.7152 * channel(c.g) + 0.0722 * channel(c.b);
}

double contrast(Rgb a, Rgb b) {
    double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

Rgb rgbOf(Color c) {
    auto v = [](float f) { return static_cast<int>(std::lround(std::clamp(f, 0.f, 1.f) * 255)); };
    return {v(c.r), v(c.g), v(c.b)};
}

struct Reading {
    int letters = 0;     // pixels of the letters' own colour
    double worst = 0;    // the contrast that 95 % of the samples round the letters reach
    std::string summary; // for the failure message
};

// The letters of a label are found on a second drawing of the same frame with the label in a colour of its
// own (marked); `step` pixels out from every edge of them (past their smoothed edge) lies what is drawn
// round them in the frame as the player sees it (shown): the contrast of the label's colour against that.
Reading readLabel(const Image24& shown, const Image24& marked, const sdl::DrawnWidget& d, Rgb ink, int step) {
    const Rgb mark{255, 0, 255};
    const int x0 = std::max(0, static_cast<int>(d.textX) - 8),
              x1 = std::min(shown.w, static_cast<int>(d.textX + d.textW) + 8);
    // The drawn boxes count from the bottom, the picture's rows from the top.
    const int y0 = std::max(0, shown.h - static_cast<int>(d.textY + d.textH) - 8),
              y1 = std::min(shown.h, shown.h - static_cast<int>(d.textY) + 8);
    auto letter = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < shown.w && y < shown.h && near(at(marked, x, y), mark, 60) &&
               !near(at(shown, x, y), mark, 60);
    };
    Reading r;
    std::vector<double> samples;
    const int dx[] = {1, -1, 0, 0}, dy[] = {0, 0, 1, -1};
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            if (!letter(x, y))
                continue;
            ++r.letters;
            for (int k = 0; k < 4; ++k) {
                if (letter(x + dx[k], y + dy[k]))
                    continue;
                int sx = x + step * dx[k], sy = y + step * dy[k];
                if (sx < 0 || sy < 0 || sx >= shown.w || sy >= shown.h || letter(sx, sy))
                    continue; // off the picture, or another letter
                samples.push_back(contrast(ink, at(shown, sx, sy)));
            }
        }
    if (samples.empty())
        return r;
    std::sort(samples.begin(), samples.end());
    r.worst = samples[samples.size() / 20];
    r.summary = std::to_string(r.letters) + " letter pixels, " + std::to_string(samples.size()) +
                " samples, lowest " + std::to_string(samples.front()) + ", 5th percentile " +
                std::to_string(r.worst);
    return r;
}

const sdl::DrawnWidget* drawnOf(const std::vector<sdl::DrawnWidget>& drawn, const Widget* w) {
    for (const sdl::DrawnWidget& d : drawn)
        if (d.widget == w && d.textH > 0)
            return &d;
    return nullptr;
}

struct HudContrast : tessaro::testing::WindowTest, ::testing::WithParamInterface<int> {
    tessaro::testing::GameWindow game;
    void TearDown() override {
        game.close();
        SDL_Quit();
    }
};

TEST_P(HudContrast, TheStartTheScoreThePopupAndTheCountdownReadOnTheTheme) {
    const int theme = GetParam();
    game.prefs.setInt(keys::decor, theme); // applied when the scene starts, bought or not
    game.readBack = true;
    std::string err;
    ASSERT_TRUE(game.open(1280, 720, &err)) << err;
    Runtime& rt = *game.rt;
    // The letters of a text in the colour `colour` (a label's, inside its drawn box, or a text of the world,
    // anywhere in the frame), against what is drawn round them.
    auto measure = [&](const char* what, Color& colour, sdl::DrawnWidget box, int step = 2) {
        const Color shown = colour;
        colour = {1, 0, 1, shown.a};
        game.draw();
        Image24 marked = game.window->readPixels();
        colour = shown;
        Reading r = readLabel(game.frame, marked, box, rgbOf(shown), step);
        std::string shot = "hud_contrast_" + std::to_string(theme) + "_" + what + ".png";
        std::string why;
        writePng((std::filesystem::temp_directory_path() / shot).string(), game.frame, &why);
        EXPECT_GT(r.letters, 200) << what << " (theme " << theme << "): " << r.summary << ", see " << shot;
        EXPECT_GE(r.worst, 3.0) << what << " (theme " << theme << "): " << r.summary << ", see " << shot;
    };
    auto check = [&](const char* what, Text* label) {
        ASSERT_NE(label, nullptr) << what;
        const sdl::DrawnWidget* d = drawnOf(game.drawn, label);
        ASSERT_NE(d, nullptr) << what << " not drawn";
        measure(what, label->color, *d);
    };

    ASSERT_TRUE(game.startRun());
    Deplacemennt& p = game.player();
    // The start's "GO!" over the track, a text of the world.
    TextMesh* go = nullptr;
    for (auto& o : rt.scene().objects())
        if (auto* t = o->getComponent<TextMesh>(); t && o->activeInHierarchy() && t->text == "GO!")
            go = t;
    ASSERT_NE(go, nullptr);
    // The menu's blur, fading out as the run starts, softens the whole view then: measured without it.
    GameObject* blur = rt.scene().findAny(names::object::MenuBlur);
    ASSERT_NE(blur, nullptr);
    blur->setActive(false);
    rt.frame();
    sdl::DrawnWidget everywhere;
    everywhere.textW = static_cast<float>(game.w);
    everywhere.textH = static_cast<float>(game.h);
    measure("go", go->color, everywhere, 4); // drawn larger than rasterised: a wider smoothed edge
    blur->setActive(true);

    game.drawing = false; // on until the obstacles stand in the view
    for (int i = 0; i < 250 && p.Strt; ++i)
        rt.frame();
    ASSERT_TRUE(p.Strt);
    game.drawing = true;

    // The live score over the sky.
    p.addCoin(1);
    rt.runFrames(3);
    check("score", p.Score);
    // The gem popup, rising from the wallet.
    Text* popup = nullptr;
    for (GameObject* o : p.coins->gameObject().children())
        if (o->activeInHierarchy() && o->getComponent<Text>())
            popup = o->getComponent<Text>();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->text, "+ 1");
    check("popup", popup);
    // The resume countdown's digits over the frozen game.
    p.ButtonPause->getComponent<Button>()->click();
    rt.runFrames(40);
    p.resumeButton->click();
    rt.runFrames(3);
    GameObject* countdown = rt.scene().findAny(names::object::stopPause);
    Text* digits = countdown ? countdown->getComponent<Text>() : nullptr;
    ASSERT_TRUE(digits && digits->enabled());
    EXPECT_EQ(digits->text, "3");
    check("countdown", digits);
}

std::string themeName(const ::testing::TestParamInfo<int>& info) {
    return "Theme" + std::to_string(info.param);
}

INSTANTIATE_TEST_SUITE_P(EveryTheme, HudContrast, ::testing::Values(0, 1, 2, 3), themeName);

} // namespace
