// A running frame in the window at 1280x720 under a private Xvfb with the software renderer: the logic
// (the runtime's frame without drawing) and the drawing apart, and how closely the real clock paces
// frames to the game's 10 ms. Without Xvfb or the window back end it says so and measures nothing.
#include <benchmark/benchmark.h>

#include <cstdio>

#ifdef TESSARO_HAS_WINDOW
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "apps/tessaro/bot_input.hpp"
#include "content/sample_scene.hpp"
#include "foundations/names.hpp"
#include "platform/bullet/bullet_physics.hpp"
#include "platform/sdl/gl_renderer.hpp"
#include "platform/sdl/real_clock.hpp"
#include "platform/sdl/sdl_window.hpp"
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

    WindowGame() {
        x = std::make_unique<tessaro::testing::XvfbDisplay>();
        if (!x->ok()) {
            why = x->whyNot();
            return;
        }
        setenv("DISPLAY", x->name().c_str(), 1);
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        std::string err;
        window = sdl::Window::open("bench", 1280, 720, &err);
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
        bot = std::make_unique<app::BotInput>(*rt, app::BotInput::Config{.pressStartOnce = true});
        rt->setInputSource(bot.get());
        rt->onFrameDrawn = [this] {
            if (!draw)
                return;
            renderer->draw(rt->scene(), 1280, 720, rt->time().deltaTime(), rt->time().realTimePrecise());
            glFinish(); // count the software renderer's work in this frame, not in a later one
        };
        content::registerScenes(*rt);
        rt->loadScene(names::SampleScene);
        rt->frame(); // the bot reads the screen size the window gives
        Deplacemennt* p = content::player(rt->scene());
        for (int i = 0; i < 2000 && p && !p->Strt; ++i)
            rt->frame();
        // Run above the obstacles (as the game-frame benchmark does) so the run never ends.
        if (p) {
            Transform& t = p->transform();
            t.setPosition({t.position().x, 6, 0});
        }
        rt->runFrames(1500);
    }
    ~WindowGame() {
        rt.reset();
        renderer.reset();
        window.reset();
        SDL_Quit();
    }
    bool ok() const { return rt != nullptr; }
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

} // namespace

// The runtime's frame alone: physics, components, animation, the gui pass.
static void BM_WindowLogic(benchmark::State& state) {
    if (skipIfNoWindow(state))
        return;
    WindowGame& g = game();
    g.draw = false;
    for (auto _ : state)
        g.rt->frame();
    g.draw = true;
}
BENCHMARK(BM_WindowLogic)->Unit(benchmark::kMicrosecond);

// Drawing one running frame of the same scene: meshes, texts, particles and widgets, finished by GL.
static void BM_WindowDraw(benchmark::State& state) {
    if (skipIfNoWindow(state))
        return;
    WindowGame& g = game();
    g.draw = false;
    g.rt->frame();
    for (auto _ : state) {
        g.renderer->draw(g.rt->scene(), 1280, 720, 0.01f, 0);
        glFinish();
    }
    state.counters["meshes"] = g.renderer->stats().meshes;
    state.counters["widgets"] = g.renderer->stats().widgets;
    state.counters["text_misses"] = static_cast<double>(g.renderer->texts().misses());
    g.draw = true;
}
BENCHMARK(BM_WindowDraw)->Unit(benchmark::kMicrosecond);

// A whole frame with drawing and swap, paced by the real clock: how far each frame's length strays
// from the 10 ms target.
static void BM_WindowPacing(benchmark::State& state) {
    if (skipIfNoWindow(state))
        return;
    WindowGame& g = game();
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
