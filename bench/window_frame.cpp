// Frames in the window under a private Xvfb with the software renderer, at 1280x720 and at 3840x2160:
// a whole frame (the runtime's frame and its drawing, finished by GL) in the menu and in a run with its
// HUD, with the allocations each frame makes; the logic and the drawing apart; and how closely the real
// clock paces frames to the game's 10 ms. Without Xvfb or the window back end it says so and measures
// nothing.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "bench/alloc_counter.hpp"

#ifdef TESSARO_HAS_WINDOW
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

#include "apps/tessaro/bot_input.hpp"
#include "content/sample_scene.hpp"
#include "foundations/names.hpp"
#include "platform/bullet/bullet_physics.hpp"
#include "platform/sdl/gl_renderer.hpp"
#include "platform/sdl/real_clock.hpp"
#include "platform/sdl/sdl_window.hpp"
#include "platform/widgets.hpp"
#include "run/deplacemennt.hpp"
#include "tests/window/xvfb_display.hpp"

using namespace tessaro;

namespace {

struct WindowGame {
    std::unique_ptr<tessaro::testing::XvfbDisplay> x;
    std::unique_ptr<sdl::Window> window;
    std::unique_ptr<sdl::Renderer> renderer;
    MemoryPreferencesStorage storage;
    Preferences prefs{&storage};
    Log log;
    std::unique_ptr<Runtime> rt;
    std::unique_ptr<app::BotInput> bot;
    std::string why;
    bool draw = true;
    bool swap = true;
    bool running = false;
    int width = 1280, height = 720;

    WindowGame() {
        x = std::make_unique<tessaro::testing::XvfbDisplay>("3840x2160x24");
        if (!x->ok()) {
            why = x->whyNot();
            return;
        }
        setenv("DISPLAY", x->name().c_str(), 1);
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        std::string err;
        window = sdl::Window::open("bench", width, height, &err);
        if (!window) {
            why = err;
            return;
        }
        renderer = std::make_unique<sdl::Renderer>(log);
        if (!renderer->init(&err)) {
            why = err;
            window.reset();
            return;
        }
        Runtime::Services s;
        s.prefs = &prefs;
        s.log = &log;
        s.physics = [] { return makeBulletPhysicsWorld(); };
        s.seed = 5;
        rt = std::make_unique<Runtime>(s);
        bot = std::make_unique<app::BotInput>(*rt, app::BotInput::Config{});
        rt->setInputSource(bot.get());
        rt->onFrameDrawn = [this] {
            if (!draw)
                return;
            renderer->draw(rt->scene(), width, height, rt->time().deltaTime(), rt->time().realTimePrecise());
            glFinish(); // count the software renderer's work in this frame, not in a later one
            if (swap)
                window->swap(); // also where GL takes a new size of the window
        };
        content::registerScenes(*rt);
        rt->loadScene(names::SampleScene);
        rt->runFrames(300); // the menu's entrance is over
    }
    ~WindowGame() {
        rt.reset();
        renderer.reset();
        window.reset();
        SDL_Quit();
    }
    bool ok() const { return rt != nullptr; }

    // The window at that size (its drawable follows within a few event pumps).
    bool resize(int w, int h) {
        SDL_SetWindowSize(window->handle(), w, h);
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        int dw = 0, dh = 0;
        while (std::chrono::steady_clock::now() < until) {
            SDL_PumpEvents();
            window->drawableSize(dw, dh);
            if (dw == w && dh == h)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        window->swap(); // GL takes the new size of the window at a swap
        width = dw;
        height = dh;
        rt->input().setScreenSize(dw, dh);
        return dw == w && dh == h;
    }

    // From the menu into a run that never ends: the cube runs above the obstacles (as the game-frame
    // benchmark does), and the pools have placed each of their copies once.
    void startRun() {
        if (running)
            return;
        running = true;
        draw = false;
        for (auto& o : rt->scene().objects())
            if (o->name() == "Play")
                if (auto* b = o->getComponent<Button>())
                    b->click();
        Deplacemennt* p = content::player(rt->scene());
        for (int i = 0; i < 2000 && p && !p->Strt; ++i)
            rt->frame();
        if (p) {
            Transform& t = p->transform();
            t.setPosition({t.position().x, 6, 0});
        }
        rt->runFrames(1500);
        draw = true;
    }
};

WindowGame& game() {
    static WindowGame g;
    return g;
}

bool skipIfNoWindow(benchmark::State& state) {
    if (game().ok())
        return false;
    std::fprintf(stderr, "window_frame: no window to measure (%s); skipped\n", game().why.c_str());
    state.SkipWithError("no X display (Xvfb) for the window benchmark");
    return true;
}

// A whole frame at the benchmark's size, swap included, in the menu (range 2 = 0) or running (1):
// counters say the allocations per frame and what was drawn.
void wholeFrames(benchmark::State& state) {
    if (skipIfNoWindow(state))
        return;
    WindowGame& g = game();
    if (state.range(2))
        g.startRun();
    if (!g.resize(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)))) {
        state.SkipWithError("the window could not take that size");
        return;
    }
    g.rt->runFrames(20); // text textures of the new size
    uint64_t misses = g.renderer->texts().misses();
    state.counters["allocs_per_frame"] = bench::allocationsPerIteration(state, [&] { g.rt->frame(); });
    state.counters["text_misses_per_frame"] =
        static_cast<double>(g.renderer->texts().misses() - misses) / static_cast<double>(state.iterations());
    state.counters["widgets"] = g.renderer->stats().widgets;
    state.counters["meshes"] = g.renderer->stats().meshes;
}

} // namespace

static void BM_WindowMenuFrame(benchmark::State& state) {
    wholeFrames(state);
}
BENCHMARK(BM_WindowMenuFrame)->Args({1280, 720, 0})->Args({3840, 2160, 0})->Unit(benchmark::kMillisecond);

static void BM_WindowRunFrame(benchmark::State& state) {
    wholeFrames(state);
}
BENCHMARK(BM_WindowRunFrame)->Args({1280, 720, 1})->Args({3840, 2160, 1})->Unit(benchmark::kMillisecond);

// The runtime's frame alone in a run: physics, components, animation, the gui pass.
static void BM_WindowLogic(benchmark::State& state) {
    if (skipIfNoWindow(state))
        return;
    WindowGame& g = game();
    g.startRun();
    g.draw = false;
    for (auto _ : state)
        g.rt->frame();
    g.draw = true;
}
BENCHMARK(BM_WindowLogic)->Unit(benchmark::kMicrosecond);

// Drawing one running frame of the same scene at 1280x720: meshes, texts, particles and widgets,
// finished by GL.
static void BM_WindowDraw(benchmark::State& state) {
    if (skipIfNoWindow(state))
        return;
    WindowGame& g = game();
    g.startRun();
    if (!g.resize(1280, 720)) {
        state.SkipWithError("the window could not take that size");
        return;
    }
    g.draw = false;
    g.rt->frame();
    for (auto _ : state) {
        g.renderer->draw(g.rt->scene(), g.width, g.height, 0.01f, 0);
        glFinish();
    }
    state.counters["meshes"] = g.renderer->stats().meshes;
    state.counters["widgets"] = g.renderer->stats().widgets;
    state.counters["text_misses"] = static_cast<double>(g.renderer->texts().misses());
    g.draw = true;
}
BENCHMARK(BM_WindowDraw)->Unit(benchmark::kMicrosecond);

// A whole running frame with drawing and swap at 1280x720, paced by the real clock: how far each
// frame's length strays from the 10 ms target.
static void BM_WindowPacing(benchmark::State& state) {
    if (skipIfNoWindow(state))
        return;
    WindowGame& g = game();
    g.startRun();
    if (!g.resize(1280, 720)) {
        state.SkipWithError("the window could not take that size");
        return;
    }
    g.swap = false;
    sdl::RealClock clock;
    std::vector<double> lengths;
    lengths.reserve(4096);
    double last = -1;
    for (auto _ : state) {
        clock.beginFrame(100);
        double now = clock.now();
        if (last >= 0)
            lengths.push_back(now - last);
        last = now;
        g.rt->frame();
        g.window->swap();
    }
    g.swap = true;
    if (lengths.empty())
        return;
    double sum = 0, worst = 0, dev = 0;
    for (double l : lengths) {
        sum += l;
        worst = std::max(worst, std::fabs(l - 0.01));
        dev += (l - 0.01) * (l - 0.01);
    }
    std::sort(lengths.begin(), lengths.end());
    state.counters["mean_ms"] = sum / static_cast<double>(lengths.size()) * 1000;
    state.counters["jitter_rms_ms"] = std::sqrt(dev / static_cast<double>(lengths.size())) * 1000;
    state.counters["worst_ms_off"] = worst * 1000;
    state.counters["p99_ms"] = lengths[lengths.size() * 99 / 100] * 1000;
}
BENCHMARK(BM_WindowPacing)->Unit(benchmark::kMillisecond)->Iterations(500);

#else
static void BM_WindowUnavailable(benchmark::State& state) {
    std::fprintf(stderr, "window_frame: this build has no window back end (SDL2); nothing to measure\n");
    for (auto _ : state) {
    }
    state.SkipWithError("no window back end in this build");
}
BENCHMARK(BM_WindowUnavailable);
#endif

BENCHMARK_MAIN();
