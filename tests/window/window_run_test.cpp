// tessaro in a real window under a private Xvfb: the menu, then a started and steered run, checked on
// its own PNG screenshots as a player would see them.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/image.hpp"
#include "tests/support/fake_score_server.hpp"
#include "tests/support/table_rows.hpp"
#include "tests/window/pixels.hpp"
#include "tests/window/xvfb_display.hpp"

using namespace tessaro;
using tessaro::testing::at;
using tessaro::testing::countNear;
using tessaro::testing::near;
using tessaro::testing::Rgb;

namespace {

int distinctColours(const Image24& img) {
    std::vector<bool> seen(1 << 15);
    int n = 0;
    for (size_t i = 0; i + 2 < img.rgb.size(); i += 3) {
        int key = (img.rgb[i] >> 3) << 10 | (img.rgb[i + 1] >> 3) << 5 | (img.rgb[i + 2] >> 3);
        if (!seen[static_cast<size_t>(key)])
            seen[static_cast<size_t>(key)] = true, ++n;
    }
    return n;
}

int differingPixels(const Image24& a, const Image24& b, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            n += !near(at(a, x, y), at(b, x, y), 24);
    return n;
}

// Runs tessaro with the given arguments and a display; returns its exit status (-1: did not finish).
// Its config and state folders are next to outFile; the audio is SDL's silent driver unless audio says.
int runTessaro(const std::string& display, const std::vector<std::string>& args, const std::string& outFile,
               const char* audio = "SDL_AUDIODRIVER=dummy") {
    std::string folder = std::filesystem::path(outFile).parent_path().string();
    std::vector<std::string> env = {"DISPLAY=" + display,
                                    "LIBGL_ALWAYS_SOFTWARE=1",
                                    audio,
                                    "HOME=/tmp",
                                    "PATH=/usr/bin:/bin",
                                    "XDG_CONFIG_HOME=" + folder + "/config",
                                    "XDG_STATE_HOME=" + folder + "/state"};
    std::vector<char*> argv{const_cast<char*>(TESSARO_BIN)};
    for (auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, (outFile + ".err").c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    pid_t pid = 0;
    int rc = posix_spawn(&pid, TESSARO_BIN, &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return -1;
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(180);
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > until) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string slurp(const std::string& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace

TEST(WindowRun, MenuThenARunningCubeWithAChangingScore) {
    tessaro::testing::XvfbDisplay x;
    if (!x.ok())
        GTEST_SKIP() << "no X server for the window test: " << x.whyNot();

    auto dir = std::filesystem::temp_directory_path() / ("tessaro_window_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::string input = (dir / "steer.txt").string();
    // On the simulated clock the window run is the headless run, frame for frame: seed 1 with these
    // pushes (one each way, between the two running shots) keeps the cube on the track to the end.
    std::ofstream(input) << "500 key down q\n503 key up q\n700 key down d\n703 key up d\n";
    std::string menu = (dir / "menu.png").string(), early = (dir / "run400.png").string(),
                late = (dir / "run1000.png").string();
    // Stores that have seen the game once: no direction screen nor tutorial before the run.
    for (const char* data : {"data", "data2"})
        runTessaro(x.name(), {"--headless", "--frames", "1", "--data-dir", (dir / data).string()},
                   (dir / "seen.txt").string());
    int rc = runTessaro(x.name(),
                        {"--data-dir", (dir / "data").string(), "--simulated-clock", "--seed", "1", "--start",
                         "--input", input, "--frames", "1010", "--screenshot-at", "5", menu,
                         "--screenshot-at", "400", early, "--screenshot-at", "1000", late},
                        (dir / "out.txt").string());
    ASSERT_EQ(rc, 0) << slurp((dir / "out.txt.err").string());

    std::string err;
    auto m = readPng(menu, &err);
    auto a = readPng(early, &err);
    auto b = readPng(late, &err);
    ASSERT_TRUE(m && a && b) << err;
    ASSERT_EQ(a->w, 1280);
    ASSERT_EQ(a->h, 720);

    // The menu: a real picture, not a cleared screen, and not the running view.
    EXPECT_GT(distinctColours(*m), 40);
    EXPECT_GT(differingPixels(*m, *a, 0, 0, 1280, 720), 1280 * 720 / 10);

    // Running: the sky (the camera's background colour) across the top rows, the red cube in the middle.
    const Rgb sky{120, 190, 240}, cube{230, 57, 70};
    EXPECT_GT(distinctColours(*a), 40);
    EXPECT_GT(countNear(*a, 0, 0, 1280, 8, sky, 6), 1280 * 8 * 9 / 10);
    EXPECT_GT(countNear(*a, 1280 / 4, 720 / 4, 1280 * 3 / 4, 720, cube, 12), 2000);

    // Still the first run at the end (no game over, no restart).
    std::string out = slurp((dir / "out.txt").string());
    size_t line = out.find("{\"scene\":1,");
    ASSERT_NE(line, std::string::npos) << out;
    EXPECT_NE(out.substr(line, out.find('\n', line) - line).find("\"strt\":true"), std::string::npos) << out;

    // The score label (top centre: 600x150 reference pixels at 0.9 of the height) changed between shots.
    EXPECT_GT(differingPixels(*a, *b, 440, 22, 840, 122), 200);

    // The same run headless ends in the very same place: the window changes nothing in the game.
    int hrc = runTessaro(x.name(),
                         {"--headless", "--data-dir", (dir / "data2").string(), "--seed", "1", "--start",
                          "--input", input, "--frames", "1010"},
                         (dir / "headless.txt").string());
    ASSERT_EQ(hrc, 0);
    auto field = [](const std::string& text, const char* key) {
        size_t at = text.rfind(std::string("\"") + key + "\":");
        return at == std::string::npos ? std::string() : text.substr(at, text.find(',', at) - at);
    };
    std::string headless = slurp((dir / "headless.txt").string());
    EXPECT_EQ(field(out, "x"), field(headless, "x"));
    EXPECT_EQ(field(out, "score"), field(headless, "score"));
    std::filesystem::remove_all(dir);
}

// A script's wheel line turns the wheel where it says, as a real wheel turns where the mouse is (the
// window's own mouse, never moved here, is elsewhere): on the simulated clock it scrolls the leaderboard
// three rows, so the tap that follows on the first row's add-friend button befriends the fourth player.
TEST(WindowRun, AScriptedWheelScrollsTheTableWhereItTurns) {
    // The X server's pointer stands in the middle of its screen: out of the window at the top left.
    tessaro::testing::XvfbDisplay x("2800x1600x24");
    if (!x.ok())
        GTEST_SKIP() << "no X server for the window test: " << x.whyNot();
    tessaro::testing::FakeScoreServer server(tessaro::testing::tableReply(100));
    ASSERT_NE(server.port(), 0);
    auto dir = std::filesystem::temp_directory_path() / ("tessaro_wheel_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::string data = (dir / "data").string(), out = (dir / "out.txt").string();
    // Ten games played with a pseudo: the menu offers RANKING once the table has come.
    ASSERT_EQ(runTessaro(x.name(),
                         {"--headless", "--autopilot", "--games", "10", "--seed", "3", "--pseudo", "runner01",
                          "--server", server.address(), "--data-dir", data},
                         out),
              0)
        << slurp(out + ".err");
    std::filesystem::create_directories(dir / "state" / "tessaro");
    std::ofstream(dir / "state" / "tessaro" / "window.conf")
        << "x 0\ny 0\nwidth 1280\nheight 720\nfullscreen 0\n";
    // In the 1280x720 window (origin at its bottom left): RANKING, the wheel three notches towards the
    // player over the list, then the add-friend button of the first row shown.
    std::string input = (dir / "wheel.txt").string();
    std::ofstream(input) << "100 touch began 1100 51\n102 touch ended 1100 51\n300 wheel -3 560 270\n"
                            "310 touch began 953 433\n312 touch ended 953 433\n";
    ASSERT_EQ(runTessaro(x.name(),
                         {"--data-dir", data, "--simulated-clock", "--size", "1280x720", "--server",
                          server.address(), "--input", input, "--frames", "330"},
                         out),
              0)
        << slurp(out + ".err");
    ASSERT_EQ(runTessaro(x.name(),
                         {"--headless", "--autopilot", "--frames", "200", "--search", "player00", "--server",
                          server.address(), "--data-dir", data},
                         out),
              0)
        << slurp(out + ".err");
    std::string table = slurp(out);
    EXPECT_NE(table.find("\"name\":\"player003\",\"best\":4889,\"friend\":true"), std::string::npos) << table;
    EXPECT_NE(table.find("\"name\":\"player000\",\"best\":5000,\"friend\":false"), std::string::npos)
        << table;
    std::filesystem::remove_all(dir);
}

TEST(WindowRun, NoDisplayGivesAClearMessageNotACrash) {
    auto dir = std::filesystem::temp_directory_path() / ("tessaro_nodisplay_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    int rc = runTessaro(":9999", {"--data-dir", (dir / "data").string(), "--frames", "5"},
                        (dir / "out.txt").string());
    std::string err = slurp((dir / "out.txt.err").string());
    EXPECT_EQ(rc, 1);
    EXPECT_NE(err.find("--headless"), std::string::npos) << err;
    std::filesystem::remove_all(dir);
}

TEST(WindowRun, ANormalStartLeavesTheTerminalQuietAndLogsTheLibrariesInstead) {
    tessaro::testing::XvfbDisplay x;
    if (!x.ok())
        GTEST_SKIP() << "no X server for the window test: " << x.whyNot();
    auto dir = std::filesystem::temp_directory_path() / ("tessaro_quiet_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    // SDL picks its usual sound driver: on a machine without a sound card ALSA complains on stderr.
    int rc = runTessaro(x.name(), {"--data-dir", (dir / "data").string(), "--frames", "60"},
                        (dir / "out.txt").string(), "TESSARO_SOUND=default");
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(slurp((dir / "out.txt.err").string()), "");
    std::string log = slurp((dir / "state" / "tessaro" / "tessaro.log").string());
    EXPECT_NE(log.find("[info] window open"), std::string::npos) << log;
    EXPECT_NE(log.find("[console] Le nom du joueur est : "), std::string::npos) << log;
    std::filesystem::remove_all(dir);
}

// The window opens as it was left: place, size and full screen. F11 from a script toggles it as the key
// does.
TEST(WindowRun, TheWindowOpensAsItWasLeftAndVsyncRuns) {
    tessaro::testing::XvfbDisplay x;
    if (!x.ok())
        GTEST_SKIP() << "no X server for the window test: " << x.whyNot();
    auto dir = std::filesystem::temp_directory_path() / ("tessaro_placement_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::string out = (dir / "out.txt").string(), shot = (dir / "shot.png").string();
    std::string data = (dir / "data").string();
    // Where the window was left: it opens there again (--size sets the size of this launch only).
    std::filesystem::create_directories(dir / "state" / "tessaro");
    std::ofstream(dir / "state" / "tessaro" / "window.conf")
        << "x 40\ny 30\nwidth 640\nheight 480\nfullscreen 0\n";
    ASSERT_EQ(runTessaro(x.name(), {"--data-dir", data, "--size", "800x600", "--frames", "10"}, out), 0)
        << slurp(out + ".err");
    EXPECT_EQ(slurp((dir / "state" / "tessaro" / "window.conf").string()),
              "x 40\ny 30\nwidth 800\nheight 600\nfullscreen 0\n");
    ASSERT_EQ(runTessaro(x.name(), {"--data-dir", data, "--frames", "10", "--screenshot-at", "8", shot}, out),
              0)
        << slurp(out + ".err");
    std::string err;
    auto a = readPng(shot, &err);
    ASSERT_TRUE(a) << err;
    EXPECT_EQ(a->w, 800);
    EXPECT_EQ(a->h, 600);

    // Full screen (the whole 1280x720 screen of the X server), kept with the windowed size under it. The
    // X server takes the full-screen size a little after the window opens: the shot waits a second.
    std::string f11 = (dir / "f11.txt").string();
    std::ofstream(f11) << "3 key down f11\n4 key up f11\n";
    ASSERT_EQ(runTessaro(x.name(), {"--data-dir", data, "--frames", "20", "--input", f11}, out), 0)
        << slurp(out + ".err");
    std::string conf = slurp((dir / "state" / "tessaro" / "window.conf").string());
    EXPECT_NE(conf.find("width 800\nheight 600\nfullscreen 1\n"), std::string::npos) << conf;
    ASSERT_EQ(runTessaro(x.name(),
                         {"--data-dir", data, "--frames", "120", "--vsync", "--screenshot-at", "110", shot},
                         out),
              0)
        << slurp(out + ".err");
    auto b = readPng(shot, &err);
    ASSERT_TRUE(b) << err;
    EXPECT_EQ(b->w, 1280);
    EXPECT_EQ(b->h, 720);
    std::string log = slurp((dir / "state" / "tessaro" / "tessaro.log").string());
    bool paced = log.find("frames follow the display at") != std::string::npos ||
                 log.find("cannot wait for the refresh") != std::string::npos;
    EXPECT_TRUE(paced) << log.substr(0, 3000);
    std::filesystem::remove_all(dir);
}

// QUIT in the main menu's question closes the window's game as closing the window does: the loop ends
// there, the report is written and what the run saved is found by the next launch.
TEST(WindowRun, QuitFromTheMenuClosesTheGameAndKeepsWhatItSaved) {
    tessaro::testing::XvfbDisplay x;
    if (!x.ok())
        GTEST_SKIP() << "no X server for the window test: " << x.whyNot();
    auto dir = std::filesystem::temp_directory_path() / ("tessaro_quit_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::string data = (dir / "data").string(), out = (dir / "out.txt").string(),
                log = (dir / "log.txt").string(), input = (dir / "quit.txt").string();
    ASSERT_EQ(runTessaro(x.name(), {"--headless", "--frames", "1", "--data-dir", data}, out), 0);
    // A pseudo typed and confirmed in the prompt, then Escape asks and Return quits.
    std::ofstream(input) << "5 text quitter1\n10 key down return\n11 key up return\n"
                            "60 key down escape\n61 key up escape\n100 key down return\n101 key up return\n";
    ASSERT_EQ(runTessaro(x.name(),
                         {"--data-dir", data, "--simulated-clock", "--input", input, "--frames", "100000",
                          "--log", log},
                         out),
              0)
        << slurp(out + ".err");
    EXPECT_NE(slurp(out).find("\"total_frames\":100,"), std::string::npos) << slurp(out);
    EXPECT_NE(slurp(log).find("quit from the menu"), std::string::npos);
    ASSERT_EQ(runTessaro(x.name(), {"--headless", "--frames", "3", "--data-dir", data, "--log", log}, out),
              0);
    EXPECT_NE(slurp(log).find("Le nom du joueur est : quitter1"), std::string::npos);
    std::filesystem::remove_all(dir);
}
