// tessaro in a desktop window: the same scene, options, bot input and report as a headless run, on the
// real clock paced to the game's frame rate (or to the display's with --vsync), drawn with OpenGL after
// every frame. The window opens where it was left.
#ifdef TESSARO_HAS_WINDOW
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>

#include "apps/tessaro/window_run.hpp"
#include "apps/tessaro/window_session.hpp"
#include "apps/tessaro/window_watch.hpp"
#include "content/sounds.hpp"
#include "leaderboard/connexion_server.hpp"
#include "platform/desktop/url_review_service.hpp"
#include "platform/desktop/xdg_url_opener.hpp"
#include "platform/image.hpp"
#include "platform/key_bindings.hpp"
#include "platform/sdl/gl_renderer.hpp"
#include "platform/sdl/library_noise.hpp"
#include "platform/sdl/real_clock.hpp"
#include "platform/sdl/sdl_audio.hpp"
#include "platform/sdl/sdl_sharing.hpp"
#include "platform/sdl/sdl_window.hpp"
#include "platform/sdl/window_input.hpp"
#include "platform/util/user_dirs.hpp"

namespace tessaro::app {

namespace {
// When the program started (its static objects are made before main runs).
const std::chrono::steady_clock::time_point kLaunched = std::chrono::steady_clock::now();

// Where the window's shader programs are kept from one launch to the next (none without a cache folder).
std::filesystem::path programsDir() {
    std::filesystem::path dir = userCacheDir();
    return dir.empty() ? dir : dir / "shaders";
}
} // namespace

void WindowSessionDeleter::operator()(WindowSession* w) const {
    if (!w)
        return;
    if (w->window && !w->placementFile.empty()) {
        std::string why;
        if (!saveWindowPlacement(w->placementFile, w->window->placement(), &why) && w->log)
            w->log->warning(LogLine() << "the window's place is not kept: " << w->placementFile.string()
                                      << " (" << why << ")");
    }
    w->audio.reset();
    w->window.reset();
    delete w;
    SDL_Quit();
    sdl::routeSdlLog(nullptr);
}

WindowHandle openWindow(const Options& options, Log& log, Runtime::Services& services) {
    std::string err;
    sdl::routeSdlLog(&log);
    sdl::StderrCapture noise; // driver notes while the GL context is made
    // As the window was left last time; --size sets the size for this launch.
    std::filesystem::path placementFile = userStateDir().empty() ? "" : userStateDir() / "window.conf";
    WindowPlacement placement = loadWindowPlacement(placementFile).value_or(WindowPlacement{});
    if (options.sizeGiven) {
        placement.width = options.width;
        placement.height = options.height;
    }
    auto window = sdl::Window::open("Tessaro", placement, &err);
    noise.finish(log, "video");
    if (!window) {
        std::fprintf(stderr,
                     "tessaro: cannot open the game window: %s.\n"
                     "tessaro: a desktop session (DISPLAY or WAYLAND_DISPLAY) is needed; without one, run "
                     "with --headless.\n",
                     err.c_str());
        SDL_Quit();
        sdl::routeSdlLog(nullptr);
        return nullptr;
    }
    // Controllers SDL does not know yet can be described in the config folder, as SDL's tools write them.
    std::filesystem::path mappings = userConfigDir() / "gamecontrollerdb.txt";
    std::error_code ec;
    if (!mappings.parent_path().empty() && std::filesystem::exists(mappings, ec)) {
        int added = SDL_GameControllerAddMappingsFromFile(mappings.c_str());
        if (added < 0)
            log.alert(LogLine() << mappings.string() << " cannot be read: " << SDL_GetError());
        else
            log.info(LogLine() << added << " game controller mappings from " << mappings.string());
    }
    WindowHandle session(new WindowSession());
    session->placementFile = placementFile;
    session->log = &log;
    if (options.vsync) {
        if (window->setVsync(true)) {
            session->clock.followDisplay(window->refreshRate());
            log.info(LogLine() << "frames follow the display at " << window->refreshRate() << " Hz");
        } else {
            log.alert(LogLine() << "--vsync: the display driver cannot wait for the refresh ("
                                << SDL_GetError() << "); frames keep the game's 100 a second");
        }
    }
    session->window = std::move(window);
    session->audio = std::make_unique<sdl::SdlAudio>(log); // its device opens once the game shows
    if (options.simulatedClock)
        services.clock = &session->simulated;
    else
        services.clock = &session->clock;
    services.audio = session->audio.get();
    session->urls = std::make_unique<XdgUrlOpener>(log);
    session->review =
        std::make_unique<UrlReviewService>(*session->urls, ConnexionServer::storePageOf(services.settings));
    session->screen = std::make_unique<sdl::WindowScreen>(*session->window);
    services.urls = session->urls.get();
    services.review = session->review.get();
    services.share = &session->share;
    services.screen = session->screen.get();
    services.viewer = &session->viewer;
    return session;
}

int runWindow(Runtime& rt, GameReport& report, const RunLimits& limits, const Options& options,
              EventInput& events, WindowSession& session) {
    Log& log = rt.log();
    sdl::Window& window = *session.window;
    sdl::Renderer renderer(log, programsDir());
    std::string err;
    if (!renderer.init(&err)) {
        std::fprintf(stderr, "tessaro: cannot draw in the window: %s\n", err.c_str());
        return 1;
    }

    log.info(LogLine() << "window open (" << SDL_GetCurrentVideoDriver() << "), OpenGL "
                       << reinterpret_cast<const char*>(glGetString(GL_VERSION)) << " on "
                       << reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    const sdl::ProgramCache& programs = renderer.programs();
    if (!programs.dir().empty())
        log.info(LogLine() << "shader programs: " << programs.loaded() << " loaded from "
                           << programs.dir().string() << ", " << programs.compiled() << " compiled");

    sdl::WindowInput input(window, events, &log);
    rt.setInputSource(&input);

    auto shots = options.screenshots;
    std::stable_sort(shots.begin(), shots.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    size_t nextShot = 0;
    rt.onFrameDrawn = [&] {
        int w = 0, h = 0;
        window.drawableSize(w, h);
        renderer.draw(rt.scene(), w, h, rt.time().deltaTime(), rt.time().realTimePrecise());
        int64_t frame = rt.time().frameCount();
        for (; nextShot < shots.size() && shots[nextShot].first <= frame; ++nextShot) {
            if (shots[nextShot].first != frame)
                continue;
            std::string why;
            if (writePng(shots[nextShot].second, window.readPixels(), &why))
                log.info(LogLine() << "screenshot of frame " << frame << " written to "
                                   << shots[nextShot].second);
            else
                log.alert(LogLine() << "screenshot of frame " << frame << " not written: " << why);
        }
    };

    bool suspended = false, cursorShown = true, screenSaverOff = false;
    int64_t loadsAtLastGame = -1;
    for (int64_t f = 0; f < limits.frames; ++f) {
        rt.frame();

        // After the frame's end: what reads the screen at the end of a frame (a capture) reads it drawn.
        window.swap();
        if (f == 0) { // how long the player waits for the game to show, and what it showed
            auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                            kLaunched);
            const sdl::DrawStats& drawn = renderer.stats();
            log.info(LogLine() << "first frame drawn " << static_cast<int64_t>(ms.count())
                               << " ms after the launch (" << drawn.widgets << " widgets, " << drawn.meshes
                               << " meshes)");
            // The sound now: the device opens and the clips are made aside, the music comes in once made.
            session.audio->start([](AudioDevice& device) { content::addGameSounds(device); });
        }
        if (limits.settle)
            limits.settle();
        report.afterFrame();
        if (limits.afterFrame)
            limits.afterFrame();
        // WATCH brought a run: it plays in the window, the game standing still until it is over.
        if (std::optional<WindowViewer::Request> watch = session.viewer.take()) {
            SDL_ShowCursor(SDL_ENABLE); // a click ends it
            cursorShown = true;
            WatchEnd watched = watchRun(*session.window, renderer, input, events, rt.time().frameCount(),
                                        watch->proof, watch->whose, rt.input().bindings(), log);
            if (watched.quit) {
                log.info("window closed");
                rt.shutdown();
                break;
            }
        }
        sdl::WindowSignals s = input.takeSignals();
        if (rt.input().getKeyDown(control::Fullscreen)) // F11, from the keyboard or a script
            window.toggleFullscreen();
        if (s.suspend >= 0 && (s.suspend == 1) != suspended) {
            suspended = s.suspend == 1;
            rt.setSuspended(suspended);
        }
        // The game hides the pointer for play; on a desktop it comes back as soon as the mouse moves.
        bool wantCursor = rt.display().cursorVisible || SDL_GetTicks() - input.lastPointerTicks() < 2000;
        if (wantCursor != cursorShown) {
            SDL_ShowCursor(wantCursor ? SDL_ENABLE : SDL_DISABLE);
            cursorShown = wantCursor;
        }
        if (rt.display().keepScreenAwake != screenSaverOff) {
            screenSaverOff = rt.display().keepScreenAwake;
            if (screenSaverOff)
                SDL_DisableScreenSaver();
            else
                SDL_EnableScreenSaver();
        }
        if (s.quit || rt.quitRequested()) {
            if (s.quit)
                log.info("window closed");
            rt.shutdown();
            break;
        }
        if (limits.games > 0 && report.gamesFinished() >= limits.games) {
            // As headless: play on until the restart has reloaded the scene, so the last game is saved.
            if (loadsAtLastGame < 0)
                loadsAtLastGame = rt.sceneLoads();
            else if (rt.sceneLoads() != loadsAtLastGame && !(limits.busy && limits.busy()))
                break;
        }
    }
    rt.onFrameDrawn = nullptr;
    rt.setInputSource(&events);
    return 0;
}

int watchInWindow(WindowSession& session, const std::string& proof, const std::string& whose,
                  const KeyBindings& keys, Log& log) {
    sdl::Renderer renderer(log, programsDir());
    std::string err;
    if (!renderer.init(&err)) {
        std::fprintf(stderr, "tessaro: cannot draw in the window: %s\n", err.c_str());
        return 1;
    }
    EventInput none; // no game to hand the window back to
    sdl::WindowInput input(*session.window, none, &log);
    SDL_ShowCursor(SDL_ENABLE);
    WatchEnd end = watchRun(*session.window, renderer, input, none, 0, proof, whose, keys, log);
    return end.played ? 0 : 1;
}

} // namespace tessaro::app
#endif
