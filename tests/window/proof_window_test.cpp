// A game played in a real window on the real clock (frames as long as the drawing and the machine make
// them, paced as the display would) keeps a proof that replays headless, in memory, to the same score in
// the same frames.
#include <gtest/gtest.h>

#include <SDL.h>

#include "apps/tessaro/game_calendar.hpp"
#include "apps/tessaro/proof_recorder.hpp"
#include "apps/tessaro/proof_replay.hpp"
#include "platform/data_directory.hpp"
#include "platform/sdl/real_clock.hpp"
#include "run/game_over.hpp"
#include "tests/window/game_window.hpp"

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
