// Screenshot sharing: the capture of the screen into the data folder's file, the shares of the file and of
// a text, the preview's size, and the freeze.
#include <gtest/gtest.h>

#include "foundations/time_scale.hpp"
#include "platform/headless/memory_data_directory.hpp"
#include "platform/headless/recording_share_service.hpp"
#include "platform/runtime/runtime.hpp"
#include "shell/screenshot.hpp"
#include "tests/support/capture_log.hpp"

using namespace tessaro;

namespace {

// A screen of a given size whose pixels say which capture they are.
struct FakeScreen : ScreenReader {
    // Each capture fills the picture with its own number, raised before use: the first capture is
    // all 1s and the second all 2s, so one byte of the saved file tells which capture it holds.
    int w = 1200, h = 600, reads = 0;
    std::optional<Image24> readScreen() override {
        Image24 img{w, h,
                    std::vector<uint8_t>(static_cast<size_t>(w) * h * 3, static_cast<uint8_t>(++reads))};
        return img;
    }
};

struct Sharing : ::testing::Test {
    FakeScreen screen;
    MemoryDataDirectory files;
    RecordingShareService share;
    // The runtime is given the addresses of the three members above it. Members die in reverse
    // order, so the fakes outlive it; keep them declared first.
    Runtime rt{Runtime::Services{.share = &share, .screen = &screen, .files = &files}};
    test::CaptureLog log{rt.log()};
    screenshot* shot = nullptr;
    Image* preview = nullptr;

    // The scene's builder fills shot and preview, so neither may be used before the scene is
    // loaded. The preview image serves both as the picture to fill and as the rectangle to resize.
    void SetUp() override {
        rt.registerScene("T", [this](Scene& s) {
            GameObject& canvas = s.create("Canvas");
            canvas.addComponent<Canvas>();
            preview = &s.create("Preview", &canvas).addComponent<Image>();
            shot = &s.create("Screenshot").addComponent<screenshot>();
            shot->image = preview;
            shot->rectTransfrom = preview;
        });
        rt.loadScene("T");
        rt.frame();
    }
    // at() throws when no capture was written, so a missing file fails the test instead of passing
    // as an empty picture.
    const Image24& file() { return files.files.at(screenshot::kFileName); }
};

TEST_F(Sharing, ACaptureWritesTheScreenAtTheEndOfTheFrameAndTheNextReplacesIt) {
    EXPECT_EQ(shot->filePath, "(memory)/screenshot.png");
    shot->TakeScreenshotDuringGame();
    EXPECT_EQ(screen.reads, 0); // not before everything is drawn
    rt.frame();
    ASSERT_EQ(screen.reads, 1);
    EXPECT_EQ(file().w, 1200);
    EXPECT_EQ(file().h, 600);
    EXPECT_EQ(file().rgb.size(), 1200u * 600 * 3); // 24-bit, no alpha
    EXPECT_EQ(shot->captures(), 1);
    shot->TakeScreenshotDuringGame();
    rt.frame();
    EXPECT_EQ(file().rgb[0], 2); // the second picture
    EXPECT_EQ(shot->captures(), 2);
}

TEST_F(Sharing, NoScreenNoCaptureAndSharingNothingSharesNothing) {
    // This second runtime has no screen but uses the fixture's share service and files. The
    // fixture's own component captures nothing in this test, so the empty checks below speak for
    // this runtime alone.
    Runtime headless{Runtime::Services{.share = &share, .files = &files}};
    test::CaptureLog quiet{headless.log()};
    headless.registerScene("T", [](Scene& s) { s.create("Screenshot").addComponent<screenshot>(); });
    headless.loadScene("T");
    headless.frame();
    auto* alone = headless.scene().findAny("Screenshot")->getComponent<screenshot>();
    alone->TakeScreenshotDuringGame();
    alone->ShareImage();
    headless.runFrames(2);
    EXPECT_TRUE(files.files.empty());
    EXPECT_TRUE(share.requests.empty());
    EXPECT_TRUE(quiet.contains("no screen to read"));
    EXPECT_TRUE(quiet.contains("nothing to share"));
}

TEST_F(Sharing, TheFileIsSharedAsCapturedAndTheTextWithItsSubject) {
    shot->TakeScreenshotDuringGame();
    rt.frame();
    share.notice = "Picture's path copied to the clipboard";
    shot->takeScreenShot();
    // Two requests and two size lines are expected, one for each call. The 600 in the logged line
    // is the height of the capture.
    shot->ShareImage(); // the same operation: the same picture shared twice
    rt.runFrames(3);
    ASSERT_EQ(share.requests.size(), 2u);
    EXPECT_EQ(share.requests[0].files, std::vector<std::string>{shot->filePath});
    EXPECT_TRUE(share.requests[0].subject.empty());
    EXPECT_EQ(log.count("600c'est la taille "), 2u);
    // A new reading of the screen would have left 2 here, so sharing used the stored picture.
    EXPECT_EQ(file().rgb[0], 1);                // written back unchanged
    EXPECT_FALSE(log.contains("Share result")); // the file's share reports nothing
    shot->Sharelinks();
    rt.runFrames(2);
    ASSERT_EQ(share.requests.size(), 3u);
    EXPECT_EQ(share.requests[2].subject, "Tessaro");
    EXPECT_EQ(share.requests[2].text, "");
    EXPECT_TRUE(share.requests[2].files.empty());
    EXPECT_TRUE(log.has("Share result: Shared, selected app: recording"));
}

TEST_F(Sharing, ThePreviewShowsTheCaptureAtFiveSixthsWholeWhenLarge) {
    shot->shareHUD(); // nothing captured yet
    shot->shareHUD();
    EXPECT_EQ(log.count("no picture to preview: no such file"), 1u); // said once
    EXPECT_TRUE(preview->picture.empty());
    shot->TakeScreenshotDuringGame();
    rt.frame();
    shot->shareHUD();
    // Five sixths of 1200 by 600 is 1000 by 500. Just the rectangle shrinks: the registered
    // picture keeps its full width of 1200.
    EXPECT_FLOAT_EQ(preview->rect.size.x, 1000);
    EXPECT_FLOAT_EQ(preview->rect.size.y, 500);
    const Pictures::Picture* shown = rt.pictures().find(preview->picture);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->image.w, 1200);
    screen.w = 3840;
    screen.h = 2160;
    shot->TakeScreenshotDuringGame();
    rt.frame();
    shot->shareHUD();
    // Five sixths of 3840 by 2160 would be 3200 by 1800. The height is held at kPreviewMaxH
    // instead, and the width must shrink with it to keep the picture's proportions.
    EXPECT_NEAR(preview->rect.size.y, screenshot::kPreviewMaxH, 0.01);
    EXPECT_NEAR(preview->rect.size.x / preview->rect.size.y, 3840.f / 2160.f, 0.001);
}

TEST_F(Sharing, TheFreezeTogglesTheGameAndAnyOtherScaleGoesBackToOne) {
    shot->stop();
    EXPECT_EQ(rt.time().timeScale(), 0.f);
    shot->stop();
    EXPECT_EQ(rt.time().timeScale(), 1.f);
    // A scale of 0.5 is neither frozen nor normal. The toggle takes it to 1, not to 0, so a freeze
    // from here would need a second call.
    setGameTimeScale(rt.time(), 0.5f);
    shot->stop();
    EXPECT_EQ(rt.time().timeScale(), 1.f);
}

} // namespace
