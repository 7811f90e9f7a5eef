// Opening addresses on a desktop: xdg-open started without a shell with the address as its one
// argument, only for web addresses; the review service of a desktop opens the game's page.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/desktop/url_review_service.hpp"
#include "platform/desktop/xdg_url_opener.hpp"
#include "platform/headless/recording_url_opener.hpp"
#include "tests/support/capture_log.hpp"

using namespace tessaro;

namespace {

// Puts a shell script in the place of xdg-open and checks what reaches it: the script writes its
// arguments to a file beside itself, and received() reads that file back. The opener runs as a
// separate process, so waitForOpeners() has to come before the file is read or its absence is
// checked. The review service's test needs no process: it records the addresses and moves the
// service on by hand with deliverEvents().
struct FakeOpener : ::testing::Test {
    std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                ("tessaro-opener-" + std::to_string(::getpid()) + "-" +
                                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Built from dir, so dir has to stay declared above it: members are initialised in the order
    // of their declaration.
    std::filesystem::path program = dir / "fake-xdg-open";
    Log log;
    test::CaptureLog capture{log};

    void SetUp() override {
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        // Writes how many arguments it got, then each one on a line of its own.
        std::ofstream(program)
            << "#!/bin/sh\nout=\"$(dirname \"$0\")/args\"\nprintf '%s\\n' \"$#\" > \"$out\"\n"
               "for a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$out\"; done\n";
        ::chmod(program.c_str(), 0755);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    // Gives an empty string when the program never ran, since there is no file to read then.
    std::string received() {
        std::ifstream in(dir / "args");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

TEST_F(FakeOpener, TheAddressIsOneArgumentAndNothingInItRuns) {
    XdgUrlOpener opener(log, program.string());
    std::string sneaky = "https://example.com/?q=$(touch%20" + (dir / "ran").string() + ")&x=`id`;rm";
    opener.open(sneaky);
    opener.waitForOpeners();
    // The count comes first, so an address split in two would start with "2" and fail even if its
    // pieces looked right.
    EXPECT_EQ(received(), "1\n" + sneaky + "\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "ran"));
}

TEST_F(FakeOpener, OnlyWebAddressesAreOpened) {
    XdgUrlOpener opener(log, program.string());
    for (const char* bad : {"file:///etc/passwd", "--help", "javascript:alert(1)", "https://a.b/ space",
                            "https://a.b/\nline", ""}) {
        opener.open(bad);
        opener.waitForOpeners();
        // The script creates this file as soon as it runs, so its absence shows that no program
        // was started.
        EXPECT_FALSE(std::filesystem::exists(dir / "args")) << bad;
    }
    EXPECT_TRUE(capture.contains("not opened (only http and https addresses are)"));
    EXPECT_TRUE(XdgUrlOpener::acceptable("http://example.com/page"));
}

// There is no wait here: the failure has to be in the log by the time open() returns.
TEST_F(FakeOpener, AnOpenerThatCannotStartIsLoggedAndTheGameGoesOn) {
    XdgUrlOpener opener(log, (dir / "no-such-program").string());
    opener.open("https://example.com");
    EXPECT_TRUE(capture.contains("cannot open https://example.com"));
}

TEST(UrlReviewService, TheReviewFlowOpensTheGamesPage) {
    RecordingUrlOpener urls;
    UrlReviewService service(urls, "https://store.example/tessaro");
    auto manager = service.create();
    bool requested = false, launched = false;
    manager->RequestReviewFlow([&](std::optional<ReviewInfo> info) {
        requested = info.has_value();
        // The launch is asked for inside the first completion, so its own completion takes a
        // second deliverEvents().
        manager->LaunchReviewFlow(*info, [&] { launched = true; });
    });
    EXPECT_FALSE(requested); // completions come with the frames
    service.deliverEvents();
    EXPECT_TRUE(requested);
    EXPECT_EQ(urls.opened, std::vector<std::string>{"https://store.example/tessaro"});
    service.deliverEvents();
    EXPECT_TRUE(launched);
}

} // namespace
