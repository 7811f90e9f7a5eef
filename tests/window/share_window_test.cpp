// Screenshot sharing in a real window under a private Xvfb: the capture is the frame as drawn (the PNG
// is byte for byte what --screenshot-at writes of that frame), the preview shows it, and sharing copies
// the file's path to the clipboard and says so on the screen.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <filesystem>

#include <optional>

#include "foundations/names.hpp"
#include "platform/png/disk_data_directory.hpp"
#include "platform/sdl/sdl_sharing.hpp"
#include "platform/ui/ui_layout.hpp"
#include "shell/screenshot.hpp"
#include "tests/game/cli_fixture.hpp"
#include "tests/window/game_window.hpp"

using namespace tessaro;

namespace {

// Counts pixels, not channels: a pixel with two channels off adds one. Pictures of different sizes
// give -1, so a check against 0 fails for them too and the loop does not index past the smaller
// one.
int differing(const Image24& a, const Image24& b) {
    if (a.w != b.w || a.h != b.h)
        return -1;
    int n = 0;
    for (size_t i = 0; i < a.rgb.size(); i += 3)
        n += a.rgb[i] != b.rgb[i] || a.rgb[i + 1] != b.rgb[i + 1] || a.rgb[i + 2] != b.rgb[i + 2];
    return n;
}

TEST(ShareWindow, TheCaptureIsTheFrameThePreviewShowsItAndSharingUsesTheClipboard) {
    tessaro::testing::XvfbDisplay x;
    if (!x.ok())
        GTEST_SKIP() << "no X server for the window test: " << x.whyNot();
    setenv("DISPLAY", x.name().c_str(), 1);
    auto dir = std::filesystem::temp_directory_path() / ("tessaro_share_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    DiskDataDirectory files(dir);
    sdl::ClipboardShare share;
    std::optional<sdl::WindowScreen> screen;
    {
        // A returning player without a name or a best yet; the renderer's clock held still, each frame
        // read back (what --screenshot-at would write of it).
        tessaro::testing::GameWindow game;
        game.name = "";
        game.highScore = 0;
        game.stillClock = true;
        game.readBack = true;
        std::string err;
        ASSERT_TRUE(game.openWindow(1280, 720, &err)) << err;
        screen.emplace(*game.window);
        game.services.files = &files;
        game.services.screen = &*screen;
        game.services.share = &share;
        ASSERT_TRUE(game.start(&err)) << err;
        Runtime& rt = *game.rt;
        Image24& drawn = game.frame;
        rt.runFrames(30);
        auto* shot = rt.scene().findAny(names::object::Screenshot)->getComponent<screenshot>();

        shot->TakeScreenshotDuringGame();
        rt.frame();
        game.window->swap();
        auto saved = readPng((dir / "screenshot.png").string(), &err);
        ASSERT_TRUE(saved) << err;
        EXPECT_EQ(differing(*saved, drawn), 0);
        EXPECT_EQ(saved->w, 1280);

        // The game-over SHARE button's way: frozen, captured, then the preview with the picture.
        shot->shareScreen();
        rt.runFrames(2);
        EXPECT_EQ(rt.time().timeScale(), 0.f);
        GameObject* panel = rt.scene().findAny(names::object::HUD_Share);
        ASSERT_TRUE(panel->activeInHierarchy());
        auto* preview = rt.scene().findAny(names::object::SharePreview)->getComponent<Image>();
        EXPECT_FLOAT_EQ(preview->rect.size.x, 1280 / 1.2f);
        // The preview's middle shows the capture's middle: the red cube of the menu.
        auto captured = readPng((dir / "screenshot.png").string(), &err);
        ASSERT_TRUE(captured) << err;
        rt.runFrames(35); // the panel has faded in (the screen it opens over fades out first)
        Vec2 c = widgetRect(*preview, 1280, 720).center();
        auto at = [](const Image24& img, int px, int py) {
            return &img.rgb[(static_cast<size_t>(py) * static_cast<size_t>(img.w) + static_cast<size_t>(px)) *
                            3];
        };
        const uint8_t* shown = at(drawn, static_cast<int>(c.x), 720 - static_cast<int>(c.y));
        const uint8_t* source = at(*captured, 640, 360);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(shown[k], source[k], 30) << k;

        shot->ShareImage();
        rt.runFrames(3);
        char* clip = SDL_GetClipboardText();
        EXPECT_EQ(std::string(clip ? clip : ""), shot->filePath);
        SDL_free(clip);
        Text* notice = rt.scene().findAny(names::object::ShareNotice)->getComponent<Text>();
        EXPECT_TRUE(notice->enabled());
        EXPECT_NE(notice->text.find("clipboard"), std::string::npos) << notice->text;
        shot->closePreview();
        EXPECT_EQ(rt.time().timeScale(), 1.f);
    }
    SDL_Quit();
    std::filesystem::remove_all(dir);
}

// Runs without a display, as the option is refused in headless mode with status 2 and a message on
// the error stream.
TEST(ShareWindow, CaptureAtNeedsAWindow) {
    auto dir = std::filesystem::temp_directory_path() / ("tessaro_capture_" + std::to_string(::getpid()));
    tessaro::test::Result r =
        tessaro::test::runIn(dir, "--headless --capture-at 10 --data-dir " + (dir / "d").string());
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("--capture-at needs a window"), std::string::npos) << r.err;
    std::filesystem::remove_all(dir);
}

} // namespace

namespace {

TEST(ShareWindow, CaptureAtPressesTheControlAndTheFileIsThatFrame) {
    tessaro::testing::XvfbDisplay x;
    if (!x.ok())
        GTEST_SKIP() << "no X server for the window test: " << x.whyNot();
    // The environment is set up before the program is run below; the dummy audio driver spares it
    // a sound device.
    setenv("DISPLAY", x.name().c_str(), 1);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    auto dir = std::filesystem::temp_directory_path() / ("tessaro_capture_at_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::string data = "--data-dir " + (dir / "d").string();
    tessaro::test::runIn(dir, "--headless --frames 1 " + data); // a store that has seen the game
    // The press lands at frame 300 and is released (clicks) at 301, whose end the capture reads.
    std::string frame = (dir / "frame301.png").string();
    // 320 frames leave room for the press at 300 and the screenshot at 301. Both runs share one
    // data directory, so this one finds the store the first left.
    tessaro::test::Result r = tessaro::test::runIn(
        dir,
        "--simulated-clock --start --frames 320 --capture-at 300 --screenshot-at 301 " + frame + " " + data);
    ASSERT_EQ(r.status, 0) << r.err;
    std::string file = (dir / "d" / "screenshot.png").string();
    EXPECT_NE(r.out.find("{\"screenshot\":\"" + file + "\",\"width\":1280,\"height\":720}"),
              std::string::npos)
        << r.out;
    // The two files come from separate requests, the game's own control and the command line, so
    // equal bytes show that both took the same frame.
    EXPECT_EQ(tessaro::test::slurp(file), tessaro::test::slurp(frame)); // the same PNG, byte for byte
    std::filesystem::remove_all(dir);
}

} // namespace
