// The window's shader programs kept between launches, in a real window under a private Xvfb: a renderer
// given a folder compiles its programs once and keeps them there, the next one loads them all and draws
// the menu pixel for pixel as a renderer that compiles them; a kept program that is damaged or that the
// driver refuses is compiled again and kept anew; a folder that cannot be written costs a compile at each
// start, said once, and draws the same.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/capture_log.hpp"
#include "tests/window/game_window.hpp"

using namespace tessaro;
namespace fs = std::filesystem;

namespace {

constexpr int kPrograms =
    7; // the world's mesh, surface, sky and shadow, the widgets', the particles', the blur

struct ProgramCacheWindow : tessaro::testing::GameWindowTest {
    ProgramCacheWindow() : GameWindowTest(640, 360) {
        game.stillClock = true;
        game.drawing = false; // each frame compared is drawn by the test, from the same scene
    }
    fs::path dir = fs::temp_directory_path() / ("tessaro-programs-" + std::to_string(::getpid()));
    Log log;
    tessaro::test::CaptureLog lines{log};

    void SetUp() override {
        GameWindowTest::SetUp();
        if (IsSkipped())
            return;
        fs::remove_all(dir);
        game.rt->runFrames(300); // the menu and the track ahead of the standing cube
    }
    void TearDown() override {
        fs::remove_all(dir);
        GameWindowTest::TearDown();
    }

    // The scene as it stands, drawn by a fresh renderer keeping its programs in `in` (empty: none kept).
    Image24 drawnBy(const fs::path& in, sdl::ProgramCache* counts = nullptr) {
        game.renderer = std::make_unique<sdl::Renderer>(log, in);
        std::string err;
        EXPECT_TRUE(game.renderer->init(&err)) << err;
        if (counts)
            *counts = game.renderer->programs();
        game.draw();
        return game.window->readPixels();
    }
    std::vector<fs::path> kept() const {
        std::vector<fs::path> files;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(dir, ec))
            files.push_back(e.path());
        return files;
    }
};

TEST_F(ProgramCacheWindow, ProgramsAreCompiledOnceThenLoadedAndDrawTheSame) {
    Image24 compiledEachTime = drawnBy({});

    sdl::ProgramCache first, second;
    Image24 keeping = drawnBy(dir, &first);
    EXPECT_EQ(first.compiled(), kPrograms);
    EXPECT_EQ(first.loaded(), 0);
    EXPECT_EQ(kept().size(), static_cast<size_t>(kPrograms)); // nothing left half written aside

    Image24 loading = drawnBy(dir, &second);
    EXPECT_EQ(second.loaded(), kPrograms);
    EXPECT_EQ(second.compiled(), 0);

    EXPECT_TRUE(compiledEachTime.rgb == keeping.rgb);
    EXPECT_TRUE(compiledEachTime.rgb == loading.rgb);
}

TEST_F(ProgramCacheWindow, AProgramKeptDamagedOrRefusedIsCompiledAgainAndKeptAnew) {
    Image24 compiledEachTime = drawnBy({});
    struct Damage {
        const char* what;
        std::function<void(std::string&)> apply;
    };
    const Damage damages[] = {
        {"cut short", [](std::string& b) { b.resize(b.size() / 2); }},
        {"no program of ours", [](std::string& b) { b.assign("GIF89a not a program"); }},
        {"empty", [](std::string& b) { b.clear(); }},
        {"a format the driver does not know", [](std::string& b) { b[8] = static_cast<char>(b[8] ^ 0x5a); }},
        {"bytes the driver refuses",
         [](std::string& b) {
             for (size_t i = 16; i < b.size(); ++i)
                 b[i] = static_cast<char>(0xa5);
         }},
        {"a byte too many", [](std::string& b) { b.push_back('x'); }},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.what);
        fs::remove_all(dir);
        drawnBy(dir);
        std::vector<fs::path> files = kept();
        ASSERT_EQ(files.size(), static_cast<size_t>(kPrograms));
        std::string bytes;
        {
            std::ifstream in(files[0], std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), {});
        }
        d.apply(bytes);
        std::ofstream(files[0], std::ios::binary | std::ios::trunc) << bytes;

        sdl::ProgramCache mended, after;
        Image24 picture = drawnBy(dir, &mended);
        EXPECT_EQ(mended.loaded(), kPrograms - 1);
        EXPECT_EQ(mended.compiled(), 1);
        EXPECT_TRUE(picture.rgb == compiledEachTime.rgb);
        drawnBy(dir, &after); // kept anew
        EXPECT_EQ(after.loaded(), kPrograms);
    }
}

TEST_F(ProgramCacheWindow, AFolderThatCannotBeWrittenCostsACompileAtEachStartSaidOnce) {
    Image24 compiledEachTime = drawnBy({});
    std::ofstream(dir) << "a file where the folder should be";
    for (int start = 0; start < 2; ++start) {
        lines.clear();
        sdl::ProgramCache counts;
        Image24 picture = drawnBy(dir, &counts);
        EXPECT_EQ(counts.compiled(), kPrograms);
        EXPECT_EQ(counts.loaded(), 0);
        EXPECT_TRUE(picture.rgb == compiledEachTime.rgb);
        size_t said = 0;
        for (const auto& l : lines.lines)
            said += l.text.find("shader programs are not kept in " + dir.string()) != std::string::npos;
        EXPECT_EQ(said, 1u);
    }
}

} // namespace
