// A game played in a real window on the real clock (frames as long as the drawing and the machine make
// them, paced as the display would) keeps a proof that replays headless, in memory, to the same score in
// the same frames.
#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

#include "apps/tessaro/game_calendar.hpp"
#include "apps/tessaro/proof_recorder.hpp"
#include "apps/tessaro/proof_replay.hpp"
#include "apps/tessaro/window_watch.hpp"
#include "platform/data_directory.hpp"
#include "platform/headless/memory_data_directory.hpp"
#include "platform/sdl/real_clock.hpp"
#include "run/game_over.hpp"
#include "tests/window/game_window.hpp"
#include "tests/window/virtual_pad.hpp"

using namespace tessaro;

namespace {

void push(SDL_Event e) {
    SDL_PushEvent(&e);
}

void key(SDL_Keycode k, bool down, SDL_Window* w) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.windowID = SDL_GetWindowID(w);
    e.key.keysym.sym = k;
    push(e);
}

void mouseTo(int x, int y, SDL_Window* w) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = SDL_GetWindowID(w);
    e.motion.x = x;
    e.motion.y = y;
    push(e);
}

struct ProofWindowTest : tessaro::testing::WindowTest {
    void TearDown() override { SDL_Quit(); }
};

} // namespace

TEST_F(ProofWindowTest, AWindowGamesProofReplaysHeadlessToTheSameScore) {
    for (int displayHz : {0, 60}) {
        SCOPED_TRACE(displayHz ? "frames following a 60 Hz display"
                               : "frames paced to the game's 100 a second");
        auto window = std::make_unique<tessaro::testing::GameWindow>();
        tessaro::testing::GameWindow& game = *window;
        std::string err;
        ASSERT_TRUE(game.openWindow(640, 360, &err)) << err; // small: its frames drawn at a lively pace
        sdl::RealClock clock;
        clock.followDisplay(displayHz);
        app::ProofRecorder proofs({"1.0", "none", nullptr, true}, clock);
        app::GameCalendar calendar(LocalDateTime{2027, 1, 3, 9, 12, 0});
        MemoryDataDirectory files;
        game.highScore = 0; // any score is a new best
        game.sdlInput = true;
        game.services.clock = &proofs.clock();
        game.services.journal = &proofs.journal();
        game.services.calendar = &calendar;
        game.services.files = &files;
        game.beforeLoad = [&](Runtime& rt) {
            calendar.follow(&rt.time());
            proofs.attach(rt, game.events, calendar, files, nullptr);
        };
        ASSERT_TRUE(game.start(&err)) << err;
        SDL_Window* w = game.window->handle();

        // The player moves the mouse about the menu, starts with the keys, nudges the cube once and runs
        // on until an obstacle stops it.
        int64_t frame = 0, running = 0;
        for (; frame < 4000 && proofs.proofsWritten() == 0; ++frame) {
            if (frame < 100 && frame % 7 == 0)
                mouseTo(static_cast<int>(300 + frame * 3), static_cast<int>(200 + frame), w);
            if (frame % 50 == 20 && !game.player().Strt && !game.player().gameOverRan())
                key(SDLK_RETURN, true, w), key(SDLK_RETURN, false, w);
            running += game.player().Strt;
            if (running == 30)
                key(SDLK_q, true, w);
            if (running == 33)
                key(SDLK_q, false, w);
            game.rt->frame();
            game.window->swap();
            proofs.afterFrame();
        }
        ASSERT_EQ(proofs.proofsWritten(), 1) << "no game over in " << frame << " frames";
        const std::string proof = proofs.lastProof();
        EXPECT_EQ(files.texts.count(std::string(app::kProofFile)), 1u);

        // The real clock's frames are there, and the window's own size and mouse.
        std::string reason;
        std::optional<app::Proof> parsed = app::parseProof(proof, reason, "1.0");
        ASSERT_TRUE(parsed) << reason;
        EXPECT_GT(
            std::count_if(parsed->times.begin(), parsed->times.end(), [](uint16_t t) { return t != 10; }), 0);
        EXPECT_NE(proof.find(" screen 640 360\n"), std::string::npos);
        EXPECT_NE(proof.find(" pointer "), std::string::npos);

        app::ReplayResult r = app::verifyProof(proof, "1.0");
        EXPECT_TRUE(r.ok) << r.reason;
        EXPECT_EQ(r.score, game.player().gameObject().getComponent<HighScore>()->endScore());
        EXPECT_EQ(r.frames, parsed->frames);
    }
}

namespace {

// A short run's proof, as the game writes it: a returning player starts and steers off the track.
std::string shortRunProof(const std::filesystem::path& dir) {
    std::filesystem::create_directories(dir);
    const std::string data = (dir / "data").string(), script = (dir / "steer.txt").string();
    std::ofstream(script) << "700 key down d\n";
    const std::string env =
        "XDG_STATE_HOME=" + (dir / "state").string() + " XDG_CONFIG_HOME=" + (dir / "config").string() + " ";
    const std::string game = env + TESSARO_BIN + std::string(" --headless --data-dir ") + data;
    if (std::system((game + " --frames 1 > /dev/null").c_str()) != 0 ||
        std::system((game + " --start --frames 1500 --input " + script + " > /dev/null").c_str()) != 0)
        return {};
    std::ifstream in(dir / "data" / std::string(app::kProofFile));
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::map<std::string, std::string> filesIn(const std::filesystem::path& dir) {
    std::map<std::string, std::string> out;
    for (const auto& f : std::filesystem::recursive_directory_iterator(dir))
        if (f.is_regular_file()) {
            std::ifstream in(f.path(), std::ios::binary);
            out[f.path().string()] = {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        }
    return out;
}

} // namespace

// WATCH's run plays in the game's window while the game stands still: the player's saved values, files
// and frames are as they were, and the back control ends it at once; played to its end, the run reaches
// the score its proof claims.
TEST_F(ProofWindowTest, AWatchedRunPlaysInTheWindowAndLeavesThePlayersGameAsItWas) {
    const auto dir = std::filesystem::temp_directory_path() / ("tessaro-watch-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    const std::string proof = shortRunProof(dir);
    ASSERT_FALSE(proof.empty());
    tessaro::testing::GameWindow game;
    MemoryDataDirectory files;
    game.services.files = &files;
    std::string err;
    ASSERT_TRUE(game.openWindow(640, 360, &err)) << err;
    ASSERT_TRUE(game.start(&err)) << err;
    game.rt->runFrames(30);
    game.prefs.flush();
    const auto saved = game.storage.saved;
    const auto values = game.prefs.snapshot();
    const int commits = game.storage.commits;
    const int64_t frames = game.rt->time().frameCount();
    sdl::WindowInput input(*game.window, game.events);
    Log log;

    // Escape a second in: back at once, the game as it was.
    std::thread backSoon([w = SDL_GetWindowID(game.window->handle())] {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.windowID = w;
        e.key.keysym.sym = SDLK_ESCAPE;
        SDL_PushEvent(&e);
    });
    app::WatchEnd back = app::watchRun(*game.window, *game.renderer, input, game.events, frames, proof,
                                       "runner01", KeyBindings::defaults(), log);
    backSoon.join();
    EXPECT_TRUE(back.played);
    EXPECT_FALSE(back.ended);
    EXPECT_FALSE(back.quit);
    EXPECT_EQ(game.prefs.snapshot(), values);
    EXPECT_EQ(game.storage.saved, saved);
    EXPECT_EQ(game.storage.commits, commits);
    EXPECT_EQ(files.writes, 0);
    EXPECT_EQ(game.rt->time().frameCount(), frames);

    // A pad's B too: pressed as the watch begins, it ends it at once.
    tessaro::testing::VirtualPad pad;
    ASSERT_TRUE(pad.plug()) << SDL_GetError();
    input.pump(frames, game.events); // the window's input meets the pad
    pad.button(SDL_CONTROLLER_BUTTON_B, true);
    app::WatchEnd padBack = app::watchRun(*game.window, *game.renderer, input, game.events, frames, proof,
                                          "runner01", KeyBindings::defaults(), log);
    pad.button(SDL_CONTROLLER_BUTTON_B, false);
    EXPECT_TRUE(padBack.played);
    EXPECT_FALSE(padBack.ended);
    pad.unplug();

    // To its end: the proof's score, in its frames.
    app::WatchEnd whole = app::watchRun(*game.window, *game.renderer, input, game.events, frames, proof,
                                        "runner01", KeyBindings::defaults(), log);
    EXPECT_TRUE(whole.ended);
    EXPECT_TRUE(whole.result.ok) << whole.result.reason;
    EXPECT_EQ(whole.result.score, 1);
    EXPECT_EQ(game.prefs.snapshot(), values);
    EXPECT_EQ(files.writes, 0);
    // And the game goes on from where it stood.
    game.rt->runFrames(10);
    EXPECT_EQ(game.rt->time().frameCount(), frames + 10);

    // --watch-file in a window of its own reads the proof and nothing else of the player's folders.
    const auto before = filesIn(dir);
    const std::string env =
        "DISPLAY=" + x.name() +
        " LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=dummy XDG_STATE_HOME=" + (dir / "watch-state").string() +
        " XDG_CONFIG_HOME=" + (dir / "config").string() + " ";
    const std::string run = env + "timeout 120 " + TESSARO_BIN + " --size 640x360 --data-dir " +
                            (dir / "data").string() + " --watch-file " +
                            (dir / "data" / std::string(app::kProofFile)).string() + " > /dev/null 2>&1";
    EXPECT_EQ(std::system(run.c_str()), 0);
    auto after = filesIn(dir);
    std::string watchLog;
    for (auto it = after.begin(); it != after.end();)
        if (it->first.find("/watch-state/") != std::string::npos) {
            watchLog += it->second;
            it = after.erase(it);
        } else {
            ++it;
        }
    EXPECT_EQ(after, before);
    EXPECT_NE(watchLog.find("the watched run ends with 1 after"), std::string::npos) << watchLog;
    std::filesystem::remove_all(dir);
}
