#pragma once
// The game in a real window of a given size, on the simulated clock (10 ms a frame), with a returning
// player's saved progress (no direction screen, no tutorial). The display is the caller's (a private
// Xvfb in DISPLAY). Each frame is drawn, unless `drawing` says otherwise (a 4K frame costs a software
// renderer a while); `widgetsOnly` draws without the 3D world, which moves on by itself.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "content/sample_scene.hpp"
#include "foundations/keys.hpp"
#include "foundations/names.hpp"
#include "platform/bullet/bullet_physics.hpp"
#include "platform/image.hpp"
#include "platform/input_events.hpp"
#include "platform/runtime.hpp"
#include "platform/sdl/gl_renderer.hpp"
#include "platform/sdl/sdl_window.hpp"
#include "platform/widgets.hpp"
#include "run/deplacemennt.hpp"

namespace tessaro::testing {

struct GameWindow {
    int w = 0, h = 0;
    std::unique_ptr<sdl::Window> window;
    std::unique_ptr<sdl::Renderer> renderer;
    Log rendererLog;
    MemoryPreferencesStorage storage;
    Preferences prefs{&storage};
    EventInput events;
    RecordingAudio audio; // room made for what it keeps of the plays: a run's frames take no memory
    std::unique_ptr<Runtime> rt;
    bool drawing = true;
    bool widgetsOnly = false;
    std::vector<sdl::DrawnWidget> drawn; // the last drawn frame's widgets

    // False (and why in err) without a window.
    bool open(int width, int height, std::string* err) {
        w = width;
        h = height;
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        window = sdl::Window::open("tessaro test", w, h, err);
        if (!window)
            return false;
        renderer = std::make_unique<sdl::Renderer>(rendererLog);
        if (!renderer->init(err))
            return false;
        drawn.reserve(2048); // no frame grows it
        renderer->recordWidgets(&drawn);
        prefs.setInt(keys::Tuto, 1);
        prefs.setInt(keys::reverse, 1);
        prefs.setString(keys::Name, "runner01");
        prefs.setInt(keys::HighScore, 5);
        audio.played.reserve(4096);
        Runtime::Services s;
        s.prefs = &prefs;
        s.audio = &audio;
        s.input = &events;
        s.physics = [] { return makeBulletPhysicsWorld(); };
        rt = std::make_unique<Runtime>(s);
        rt->input().setScreenSize(w, h);
        rt->onFrameDrawn = [this] {
            if (drawing)
                draw();
        };
        content::registerScenes(*rt);
        rt->loadScene(names::SampleScene);
        return true;
    }
    ~GameWindow() {
        rt.reset();
        renderer.reset();
        window.reset();
    }
    void draw() {
        Camera* cam = nullptr;
        for (Camera* c : rt->scene().drawables().cameras)
            if (widgetsOnly && c->isActiveAndEnabled())
                cam = c;
        if (cam)
            cam->setEnabled(false); // the renderer draws no world without a camera
        renderer->draw(rt->scene(), w, h, rt->time().deltaTime(), rt->time().realTimePrecise());
        if (cam)
            cam->setEnabled(true);
    }
    // The last drawn frame, also written as a PNG of that name in the temporary directory.
    Image24 shot(const std::string& name) {
        Image24 img = window->readPixels();
        std::string why;
        writePng((std::filesystem::temp_directory_path() / name).string(), img, &why);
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

} // namespace tessaro::testing
