// window.conf: the window's windowed size, place and full-screen state between launches.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <span>
#include <utility>

#include "platform/util/window_placement.hpp"

using namespace tessaro;
namespace fs = std::filesystem;

TEST(WindowPlacement, ASavedPlacementReadsBackAndABadFileReadsAsNone) {
    fs::path dir = fs::temp_directory_path() / ("tessaro-placement-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::path file = dir / "state" / "window.conf";
    WindowPlacement p;
    p.width = 900;
    p.height = 1600; // a portrait window
    p.x = -20;       // partly off the left screen edge
    p.y = 40;
    p.fullscreen = true;
    std::string why;
    ASSERT_TRUE(saveWindowPlacement(file, p, &why)) << why;
    auto back = loadWindowPlacement(file);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->width, 900);
    EXPECT_EQ(back->height, 1600);
    EXPECT_EQ(back->x, -20);
    EXPECT_EQ(back->y, 40);
    EXPECT_TRUE(back->fullscreen);

    struct Case {
        const char* text;
        bool reads;
    };
    for (Case c : {Case{"width 800\nheight 600\n", true},      // no place: centred
                   Case{"width 800\nheight 600\nx 5\n", true}, // half a place is none
                   Case{"width 20\nheight 600\n", false},      // too small to use
                   Case{"width 800\nheight lots\n", false},    // not a number
                   Case{"fullscreen 1\n", false},              // no size
                   Case{"", false}}) {
        std::ofstream(file) << c.text;
        auto r = loadWindowPlacement(file);
        EXPECT_EQ(r.has_value(), c.reads) << c.text;
        if (r) {
            EXPECT_FALSE(r->x || r->y) << c.text;
        }
    }
    EXPECT_FALSE(loadWindowPlacement(dir / "none.conf"));
    fs::remove_all(dir);
}

// A window comes back whole on the display that shows most of it: left on a larger screen, or half
// off the edge of a screen, it moves in by the least; one that no display shows opens centred.
TEST(WindowPlacement, ASavedPlaceIsMovedInSoTheWindowShowsWhole) {
    const DisplayBounds laptop{0, 0, 1280, 720}, right{1280, 0, 1920, 1080};
    const DisplayBounds one[] = {laptop}, two[] = {laptop, right};
    struct Case {
        const char* name;
        std::span<const DisplayBounds> displays;
        int x, y, w, h;
        std::optional<std::pair<int, int>> at;
    };
    const Case cases[] = {
        {"whole already", one, 100, 50, 800, 600, std::pair{100, 50}},
        {"left centred on a 1920x1280 screen", one, 320, 280, 1280, 720, std::pair{0, 0}},
        {"half off the right edge", one, 900, 100, 800, 600, std::pair{480, 100}},
        {"half off the top-left corner", one, -300, -200, 800, 600, std::pair{0, 0}},
        {"larger than the display", one, 200, 100, 1600, 900, std::pair{0, 0}},
        {"mostly on the second display", two, 1200, 100, 800, 600, std::pair{1280, 100}},
        {"mostly on the first display", two, 800, 100, 800, 600, std::pair{480, 100}},
        {"on a display since unplugged", one, 1500, 100, 800, 600, std::nullopt},
        {"a sliver of 40 pixels showing", one, 1240, 100, 800, 600, std::nullopt},
    };
    for (const Case& c : cases) {
        WindowPlacement p;
        p.x = c.x;
        p.y = c.y;
        p.width = c.w;
        p.height = c.h;
        EXPECT_EQ(placeOnDisplays(p, c.displays), c.at) << c.name;
    }
    EXPECT_EQ(placeOnDisplays(WindowPlacement{}, one), std::nullopt) << "no place saved: centred";
}
