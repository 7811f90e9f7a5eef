// Launch to the first drawn frame: the game (tessaro in a 1280x720 window, a returning player's store, one
// frame) against a bare SDL2 + OpenGL program opening the same window (bench/support/bare_window.cpp),
// both started as processes under the same private Xvfb with the software renderer, taking turns. The
// time runs from the start of the process to its word that the first frame is shown: the game's log line
// (on stderr with --verbose), the reference's own line; the peak memory is the process's whole life.
// Both share a fresh cache folder, warmed by a first launch of each (a returning player's machine has
// the game's shaders cached: the driver's, and the game's own linked programs). Both have a sound device,
// SDL's dummy driver (a machine without a sound card has none, and a game without one makes no clips):
// the game plays music from its first screen, so its sound is part of what a player's launch costs, and
// the reference opens the same device once its frame shows, as the game does. Each launch is checked: it
// exited normally and said it showed its frame; the game's frame drew the menu (its widgets and meshes)
// and the game said its clips and its menu's music track were made; the reference said its device was
// open. Without Xvfb or the window back end it says so, measures nothing and fails.
#include <benchmark/benchmark.h>

#include <cstdio>

#ifdef TESSARO_HAS_WINDOW
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/window/xvfb_display.hpp"

namespace fs = std::filesystem;

namespace {

constexpr const char* kMarker = "first frame drawn";
constexpr const char* kMusicMade = " made when first played ("; // the game's line once its music is made

struct Launch {
    double firstFrameSeconds = 0;
    long peakKb = 0;
    std::string line; // the line that said the frame was shown
    std::string said; // all it wrote on stderr
    std::string why;  // empty: the launch went as it should
};

// Runs the program with that environment to its end; stderr is read as it comes, for the marker's line
// (none: no line is waited for). With closeAt, a line holding it closes the program as a player closing
// its window would (SIGTERM, which SDL hands the game as its window's close).
Launch launch(const std::vector<std::string>& argv, const std::vector<std::string>& env,
              const char* marker = kMarker, const char* closeAt = nullptr) {
    Launch out;
    int fds[2];
    if (pipe(fds) != 0) {
        out.why = "no pipe";
        return out;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    std::vector<char*> args, envp;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (const std::string& e : env)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    pid_t pid = 0;
    auto started = std::chrono::steady_clock::now();
    int rc = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        out.why = "cannot start " + argv[0] + ": " + std::strerror(rc);
        return out;
    }
    std::string pending;
    bool seen = false;
    auto until = started + std::chrono::seconds(60);
    for (;;) {
        pollfd p{fds[0], POLLIN, 0};
        if (std::chrono::steady_clock::now() > until) {
            kill(pid, SIGKILL);
            out.why = argv[0] + " did not end within a minute";
            break;
        }
        if (poll(&p, 1, 100) <= 0)
            continue;
        char buffer[4096];
        ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        auto now = std::chrono::steady_clock::now();
        pending.append(buffer, static_cast<size_t>(n));
        out.said.append(buffer, static_cast<size_t>(n));
        for (size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1)) {
            std::string line = pending.substr(0, end);
            if (!seen && marker && line.find(marker) != std::string::npos) {
                seen = true;
                out.firstFrameSeconds = std::chrono::duration<double>(now - started).count();
                out.line = line;
            }
            if (closeAt && line.find(closeAt) != std::string::npos) {
                kill(pid, SIGTERM);
                closeAt = nullptr;
            }
        }
    }
    close(fds[0]);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    out.peakKb = usage.ru_maxrss;
    if (out.why.empty() && !(WIFEXITED(status) && WEXITSTATUS(status) == 0))
        out.why = argv[0] + " did not exit normally (status " + std::to_string(status) + ")";
    if (out.why.empty() && marker && !seen)
        out.why = argv[0] + " never said its first frame was drawn";
    return out;
}

// The count before a word in the game's line, as in "(18 widgets, 12 meshes)"; -1 when absent.
int countBefore(const std::string& line, const std::string& word) {
    size_t at = line.find(" " + word);
    if (at == std::string::npos)
        return -1;
    size_t start = line.find_last_of(" (", at - 1);
    return std::atoi(line.c_str() + (start == std::string::npos ? 0 : start + 1));
}

struct Bench {
    std::unique_ptr<tessaro::testing::XvfbDisplay> x;
    fs::path root;
    std::vector<std::string> env;
    std::string why;

    Bench() {
        x = std::make_unique<tessaro::testing::XvfbDisplay>("1920x1080x24");
        if (!x->ok()) {
            why = x->whyNot();
            return;
        }
        root = fs::temp_directory_path() / ("tessaro-first-frame-" + std::to_string(getpid()));
        fs::remove_all(root);
        for (const char* d : {"cache", "state", "config", "data", "store"})
            fs::create_directories(root / d);
        // The machine's environment, with the display, the software renderer and folders of its own: no
        // window place, key settings or shader cache of the user's is read.
        for (char** e = environ; *e; ++e) {
            std::string v = *e;
            if (v.rfind("DISPLAY=", 0) && v.rfind("XDG_", 0) && v.rfind("LIBGL_ALWAYS_SOFTWARE=", 0) &&
                v.rfind("SDL_AUDIODRIVER=", 0))
                env.push_back(v);
        }
        env.push_back("DISPLAY=" + x->name());
        env.push_back("SDL_AUDIODRIVER=dummy");
        env.push_back("LIBGL_ALWAYS_SOFTWARE=1");
        env.push_back("XDG_CACHE_HOME=" + (root / "cache").string());
        env.push_back("XDG_STATE_HOME=" + (root / "state").string());
        env.push_back("XDG_CONFIG_HOME=" + (root / "config").string());
        env.push_back("XDG_DATA_HOME=" + (root / "data").string());
        // A returning player: one game played and a pseudo, so the first frame is the menu itself.
        Launch made = launch({TESSARO_BIN, "--headless", "--autopilot", "--games", "1", "--seed", "1",
                              "--pseudo", "runner01", "--data-dir", (root / "store").string(), "--log",
                              (root / "store.log").string()},
                             env, nullptr);
        if (!made.why.empty())
            why = "the returning player's store could not be made: " + made.why;
    }
    ~Bench() {
        x.reset();
        if (!root.empty())
            fs::remove_all(root);
    }

    Launch game() {
        fs::path dir = root / "launch";
        fs::remove_all(dir);
        fs::copy(root / "store", dir, fs::copy_options::recursive);
        // Played until the menu's music is made (half a minute at most), then closed: the sound is made after
        // the first frame, and a game closed sooner would never make it.
        Launch l = launch({TESSARO_BIN, "--frames", "3000", "--size", "1280x720", "--seed", "1", "--data-dir",
                           dir.string(), "--log", (dir / "log").string(), "--verbose", "--log-level", "info"},
                          env, kMarker, kMusicMade);
        // The menu drawn: its widgets and the world behind it.
        if (l.why.empty() && (countBefore(l.line, "widgets") < 10 || countBefore(l.line, "meshes") < 5))
            l.why = "the game's first frame did not draw the menu: " + l.line;
        // Its sound made: the effects, and the one music track the menu plays.
        if (l.why.empty() && (l.said.find("] sound: ") == std::string::npos ||
                              l.said.find(" clips made (") == std::string::npos ||
                              l.said.find(kMusicMade) == std::string::npos ||
                              l.said.find("window closed") == std::string::npos))
            l.why = "the game did not make its sound (its clips and the menu's music) and close: " + l.said;
        return l;
    }
    Launch reference() {
        Launch l = launch({BARE_WINDOW_BIN}, env);
        if (l.why.empty() && l.said.find("audio open (") == std::string::npos)
            l.why = "the reference did not open its sound device: " + l.said;
        return l;
    }
};

} // namespace

static void BM_FirstFrameOverBareWindow(benchmark::State& state) {
    Bench b;
    if (!b.why.empty()) {
        std::fprintf(stderr, "first_frame: %s\n", b.why.c_str());
        return state.SkipWithError(b.why.c_str());
    }
    // The shader cache filled by a first launch of each.
    for (Launch warm : {b.game(), b.reference()})
        if (!warm.why.empty())
            return state.SkipWithError(warm.why.c_str());
    double gameSeconds = 0, referenceSeconds = 0;
    long gamePeak = 0, referencePeak = 0;
    bool gameFirst = true; // taking turns at going first
    for (auto _ : state) {
        Launch first = gameFirst ? b.game() : b.reference();
        Launch second = gameFirst ? b.reference() : b.game();
        const Launch& g = gameFirst ? first : second;
        const Launch& r = gameFirst ? second : first;
        for (const Launch* l : {&g, &r})
            if (!l->why.empty())
                return state.SkipWithError(l->why.c_str());
        gameSeconds += g.firstFrameSeconds;
        referenceSeconds += r.firstFrameSeconds;
        gamePeak = std::max(gamePeak, g.peakKb);
        referencePeak = std::max(referencePeak, r.peakKb);
        gameFirst = !gameFirst;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["first_frame_ms"] = gameSeconds * 1e3 / n;
    state.counters["reference_ms"] = referenceSeconds * 1e3 / n;
    state.counters["first_frame_over_reference"] = gameSeconds / referenceSeconds;
    state.counters["peak_mb"] = static_cast<double>(gamePeak) / 1024;
    state.counters["reference_peak_mb"] = static_cast<double>(referencePeak) / 1024;
    state.counters["peak_over_reference"] =
        static_cast<double>(gamePeak) / static_cast<double>(referencePeak);
}
BENCHMARK(BM_FirstFrameOverBareWindow)->Unit(benchmark::kMillisecond)->Iterations(8)->UseRealTime();

#else
static void BM_FirstFrameUnavailable(benchmark::State& state) {
    std::fprintf(stderr, "first_frame: this build has no window back end (SDL2); nothing to measure\n");
    for (auto _ : state) {
    }
    state.SkipWithError("no window back end in this build");
}
BENCHMARK(BM_FirstFrameUnavailable);
#endif
