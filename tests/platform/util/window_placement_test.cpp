// window.conf: the window's windowed size, place and full-screen state between launches.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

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
