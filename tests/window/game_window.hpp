#pragma once
// The game in a real window of a given size, on the simulated clock (10 ms a frame), with a returning
// player's saved progress (no direction screen, no tutorial). The display is the caller's (a private
// Xvfb in DISPLAY, as a WindowTest sets it). Each frame is drawn, unless `drawing` says otherwise (a 4K
// frame costs a software renderer a while); `widgetsOnly` draws without the 3D world, which moves on by
// itself. open() is openWindow() then start(): between the two a test may add services of its own.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "content/sample_scene.hpp"
#include "foundations/keys.hpp"
#include "foundations/names.hpp"
#include "platform/bullet/bullet_physics.hpp"
#include "platform/headless/memory_preferences_storage.hpp"
#include "platform/headless/recording_audio.hpp"
#include "platform/image.hpp"
#include "platform/input_events.hpp"
#include "platform/runtime/runtime.hpp"
#include "platform/sdl/gl_renderer.hpp"
#include "platform/sdl/sdl_window.hpp"
#include "platform/sdl/window_input.hpp"
#include "platform/ui/widgets.hpp"
#include "run/deplacemennt.hpp"
#include "tests/window/xvfb_display.hpp"

namespace tessaro::testing {

// A real window and the renderer that draws into it (software OpenGL).
struct GlWindow {
    int w = 0, h = 0;
    std::unique_ptr<sdl::Window> window;
    std::unique_ptr<sdl::Renderer> renderer;
    Log rendererLog;

    // False (and why in err) without a window.
    bool open(int width, int height, std::string* err) {
        w = width;
        h = height;
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        window = sdl::Window::open("tessaro test", w, h, err);
        if (!window)
            return false;
        renderer = std::make_unique<sdl::Renderer>(rendererLog);
        return renderer->init(err);
    }
    ~GlWindow() { close(); }
    void close() {
        renderer.reset();
        window.reset();
    }
};

struct GameWindow : GlWindow {
    MemoryPreferencesStorage storage;
    Preferences prefs{&storage};
    EventInput events;
    RecordingAudio audio; // room made for what it keeps of the plays: a run's frames take no memory
    std::unique_ptr<Runtime> rt;
    bool drawing = true;
    bool widgetsOnly = false;
    // The renderer's clock held at 0 (its screen fades and shader time stand still) instead of the game's.
    bool stillClock = false;
    // Each drawn frame read back into `frame`, as --screenshot-at would write it.
    bool readBack = false;
    Image24 frame;
    std::vector<sdl::DrawnWidget> drawn; // the last drawn frame's widgets
    // The game takes SDL's own events (mouse, keys, controllers, resizes), with `events` queued among them.
    bool sdlInput = false;
    std::unique_ptr<sdl::WindowInput> windowInput;
    // The saved player's name and best (none where empty or 0).
    std::string name = "runner01";
    int highScore = 5;
    // A fresh store's first game: the steering question, then the tutorial (else both are done).
    bool firstGame = false;
    Runtime::Services services; // what start() gives the runtime, beside its own
    // Called once the runtime exists, before its scene is loaded (hooks a test needs from the start).
    std::function<void(Runtime&)> beforeLoad;

    // False (and why in err) without a window.
    bool open(int width, int height, std::string* err) {
        return openWindow(width, height, err) && start(err);
    }
    bool openWindow(int width, int height, std::string* err) {
        if (!GlWindow::open(width, height, err))
            return false;
        drawn.reserve(2048); // no frame grows it
        renderer->recordWidgets(&drawn);
        return true;
    }
    // False (and why in err) when the game's scene does not load.
    bool start(std::string* err) {
        if (!firstGame) {
            prefs.setInt(keys::Tuto, 1);
            prefs.setInt(keys::reverse, 1);
        }
        if (!name.empty())
            prefs.setString(keys::Name, name);
        if (highScore > 0)
            prefs.setInt(keys::HighScore, highScore);
        audio.played.reserve(4096);
        services.prefs = &prefs;
        services.audio = &audio;
        services.input = &events;
        services.physics = [] { return makeBulletPhysicsWorld(); };
        rt = std::make_unique<Runtime>(services);
        rt->input().setScreenSize(w, h);
        if (sdlInput) {
            windowInput = std::make_unique<sdl::WindowInput>(*window, events);
            rt->setInputSource(windowInput.get());
        }
        rt->onFrameDrawn = [this] {
            if (!drawing)
                return;
            draw();
            if (readBack)
                frame = window->readPixels();
        };
        content::registerScenes(*rt);
        if (beforeLoad)
            beforeLoad(*rt);
        if (!rt->loadScene(names::SampleScene)) {
            *err = "the game's scene does not load";
            return false;
        }
        return true;
    }
    ~GameWindow() { close(); }
    // The game, then its window, gone (a test may close the window before SDL goes).
    void close() {
        rt.reset();
        windowInput.reset();
        GlWindow::close();
    }
    void draw() {
        Camera* cam = nullptr;
        for (Camera* c : rt->scene().drawables().cameras)
            if (widgetsOnly && c->isActiveAndEnabled())
                cam = c;
        if (cam)
            cam->setEnabled(false); // the renderer draws no world without a camera
        renderer->draw(rt->scene(), w, h, rt->time().deltaTime(),
                       stillClock ? 0 : rt->time().realTimePrecise());
        if (cam)
            cam->setEnabled(true);
    }
    // The last drawn frame, also written as a PNG of that name in the temporary directory.
    Image24 shot(const std::string& file) {
        Image24 img = window->readPixels();
        std::string why;
        writePng((std::filesystem::temp_directory_path() / file).string(), img, &why);
        window->swap();
        return img;
    }
    Deplacemennt& player() { return *content::player(rt->scene()); }
    // Presses Play and runs until the cube runs.
    bool startRun() {
        rt->scene().find(names::object::Play)->getComponent<Button>()->click();
        for (int i = 0; i < 1000 && !player().Strt; ++i)
            rt->frame();
        return player().Strt;
    }
};

// A test under its own Xvfb (of the screen given), skipped where there is none.
struct WindowTest : ::testing::Test {
    explicit WindowTest(const char* screen = "1280x720x24") : x(screen) {}
    XvfbDisplay x;
    void SetUp() override {
        if (!x.ok())
            GTEST_SKIP() << "no X server for the window test: " << x.whyNot();
        setenv("DISPLAY", x.name().c_str(), 1);
    }
};

// The game in a window (1280x720 unless given) under its own Xvfb; SDL goes after the window.
struct GameWindowTest : WindowTest {
    explicit GameWindowTest(int w = 1280, int h = 720, const char* screen = "1280x720x24")
        : WindowTest(screen), width(w), height(h) {}
    int width, height;
    GameWindow game;
    void SetUp() override {
        WindowTest::SetUp();
        if (IsSkipped())
            return;
        std::string err;
        ASSERT_TRUE(game.open(width, height, &err)) << err;
    }
    void TearDown() override {
        game.close();
        SDL_Quit();
    }
};

// The game taking SDL's own events (mouse, keys, controllers, resizes), nothing drawn; it shuts down as
// the player's quit does.
struct SdlEventsGameTest : GameWindowTest {
    using GameWindowTest::GameWindowTest;
    void SetUp() override {
        game.sdlInput = true;
        game.drawing = false;
        GameWindowTest::SetUp();
    }
    void TearDown() override {
        if (game.rt)
            game.rt->shutdown();
        GameWindowTest::TearDown();
    }
};

} // namespace tessaro::testing
