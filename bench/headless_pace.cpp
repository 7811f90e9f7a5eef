// A headless game at the pace of its loop: tessaro --headless --autopilot --games 1 (a fresh data folder,
// its SQLite store and log file, the network and the leaderboard's workers as a player's headless run has
// them) against the same game loop in this process without its store and its log: the same bot, seed,
// clock, video, network, workers and report, the store in memory, no log. They take turns, so the shared
// machine's load falls on both alike. The reference plays as many frames as the game did and is timed as the
// game's report times itself (from before the scene is built to the last frame); sim_per_wall is the game
// seconds simulated per wall-clock second. Both are checked to have played the same game (its score, distance
// and frames) and the game to have exited normally.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "apps/tessaro/bot_input.hpp"
#include "apps/tessaro/game_calendar.hpp"
#include "apps/tessaro/game_report.hpp"
#include "apps/tessaro/window_run.hpp"
#include "content/sample_scene.hpp"
#include "foundations/names.hpp"
#include "platform/bullet/bullet_physics.hpp"
#include "platform/headless/headless_video.hpp"
#include "platform/headless/memory_preferences_storage.hpp"
#include "platform/headless/recording_notifications.hpp"
#include "platform/notifications.hpp"
#include "platform/posix/posix_net.hpp"
#include "platform/threads/frame_synced_workers.hpp"
#include "platform/threads/thread_workers.hpp"
#include "run/deplacemennt.hpp"

extern char** environ;

using namespace tessaro;
namespace fs = std::filesystem;

namespace {

constexpr const char* kClock = "2027-01-03 09:00:00";

struct Played {
    double gameTime = 0, wall = 0;
    int64_t frames = 0;
    std::string game; // the game line's score, distance and frames
    std::string why;  // empty: it went as it should
};

// A number field of a JSON line ("frames":123), as its text; empty when absent.
std::string field(const std::string& line, const std::string& key) {
    size_t at = line.find("\"" + key + "\":");
    if (at == std::string::npos)
        return {};
    at += key.size() + 3;
    size_t end = line.find_first_of(",}", at);
    return line.substr(at, end - at);
}

std::string gameOf(const std::string& line) {
    return field(line, "score") + " " + field(line, "x") + " " + field(line, "frames");
}

// The game itself, to its end; its lines read from stdout.
Played theGame(uint64_t seed, const fs::path& dir) {
    Played out;
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::string seedText = std::to_string(seed), dataDir = dir.string(), logFile = (dir / "log").string();
    const char* argv[] = {TESSARO_BIN,     "--headless",     "--autopilot",   "--games", "1",
                          "--seed",        seedText.c_str(), "--clock",       kClock,    "--data-dir",
                          dataDir.c_str(), "--log",          logFile.c_str(), nullptr};
    int fds[2];
    if (pipe(fds) != 0) {
        out.why = "no pipe";
        return out;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    pid_t pid = 0;
    int rc = posix_spawn(&pid, argv[0], &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        out.why = std::string("cannot start the game: ") + std::strerror(rc);
        return out;
    }
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        out.why = "the game did not exit normally (status " + std::to_string(status) + ")";
        return out;
    }
    std::string lastScene;
    for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        std::string line = text.substr(start, end - start);
        if (line.rfind("{\"game\":", 0) == 0)
            out.game = gameOf(line);
        else if (line.rfind("{\"scene\":", 0) == 0)
            lastScene = line;
    }
    out.gameTime = std::atof(field(lastScene, "total_game_time").c_str());
    out.wall = std::atof(field(lastScene, "wall_seconds").c_str());
    out.frames = std::atoll(field(lastScene, "total_frames").c_str());
    if (out.game.empty() || out.frames <= 0 || out.wall <= 0)
        out.why = "the game printed no game line or no scene line";
    return out;
}

// The same loop in this process, for that many frames: the game's services but its store and log (the
// network and the leaderboard's workers as the game has them, each frame waiting for their exchanges), the
// bot and report as main sets them up for --autopilot --games 1.
Played theLoop(uint64_t seed, int64_t frames) {
    Played out;
    MemoryPreferencesStorage storage;
    Preferences prefs(&storage);
    HeadlessRewardedVideoService video(VideoOutcome::NeverLoads);
    RecordingNotifications reminders;
    app::GameCalendar calendar(parseDateTime(kClock, kIsoTimePattern));
    PosixNetwork network;
    ThreadWorkers threads;
    FrameSyncedWorkers workers(threads);
    Runtime::Services s;
    s.network = &network;
    s.workers = &workers;
    s.prefs = &prefs;
    s.video = &video;
    s.calendar = &calendar;
    s.notifications = &reminders;
    s.physics = [] { return makeBulletPhysicsWorld(); };
    s.seed = seed;
    std::FILE* lines = std::fopen("/dev/null", "w");
    {
        Runtime rt(s);
        calendar.follow(&rt.time());
        app::BotInput::Config config;
        config.pressStartEachScene = true;
        config.steer = true;
        config.tableAfterGames = 1;
        config.menuChores = true;
        app::BotInput bot(rt, config);
        rt.setInputSource(&bot);
        app::GameReport report(rt, lines);
        report.onGame = [&](int games) {
            bot.gamesFinished(games);
            if (games >= 1)
                bot.gamesPlayed();
        };
        // What the game's line says of it, read where the report writes it: at the game over.
        Deplacemennt* player = nullptr;
        rt.onSceneUnloading = [&](Scene&) { report.sceneEnded(); };
        rt.onSceneLoaded = [&](Scene&) { report.sceneStarted(); };
        content::registerScenes(rt);
        auto t0 = std::chrono::steady_clock::now();
        if (!rt.loadScene(names::SampleScene)) {
            out.why = "the scene did not load";
            std::fclose(lines);
            return out;
        }
        int gamesSeen = 0;
        for (int64_t f = 0; f < frames; ++f) {
            rt.frame();
            workers.startHeld();
            app::waitForExchanges(workers);
            report.afterFrame();
            if (report.gamesFinished() > gamesSeen && out.game.empty() &&
                (player = content::player(rt.scene()))) {
                gamesSeen = report.gamesFinished();
                char x[32];
                std::snprintf(x, sizeof x, "%.9g", static_cast<double>(player->transform().position().x));
                // The first scene's game: its frames are the runtime's.
                out.game = std::to_string(player->scoreTotal) + " " + x + " " +
                           std::to_string(rt.time().frameCount());
            }
        }
        out.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        out.gameTime = rt.time().timePrecise();
        out.frames = rt.time().frameCount();
        rt.onSceneUnloading = nullptr;
        rt.onSceneLoaded = nullptr;
    }
    workers.stop();
    std::fclose(lines);
    return out;
}

} // namespace

static void BM_HeadlessGameOverLoop(benchmark::State& state) {
    fs::path dir = fs::temp_directory_path() / ("tessaro-headless-pace-" + std::to_string(getpid()));
    double appGame = 0, appWall = 0, loopGame = 0, loopWall = 0;
    uint64_t seed = 1;
    bool appFirst = true; // taking turns at going first
    for (auto _ : state) {
        Played a, l;
        if (appFirst) {
            a = theGame(seed, dir);
            if (a.why.empty())
                l = theLoop(seed, a.frames);
        } else {
            // The reference needs the game's frame count: a first game of this seed tells it, untimed.
            Played count = theGame(seed, dir);
            if (count.why.empty())
                l = theLoop(seed, count.frames);
            a = theGame(seed, dir);
        }
        for (const Played* p : {&a, &l})
            if (!p->why.empty()) {
                fs::remove_all(dir);
                return state.SkipWithError(p->why.c_str());
            }
        if (a.game != l.game || a.frames != l.frames) {
            fs::remove_all(dir);
            const std::string why =
                "not the same game: the game's " + a.game + " against the loop's " + l.game;
            return state.SkipWithError(why.c_str());
        }
        appGame += a.gameTime;
        appWall += a.wall;
        loopGame += l.gameTime;
        loopWall += l.wall;
        appFirst = !appFirst;
        ++seed;
    }
    fs::remove_all(dir);
    state.counters["sim_per_wall"] = appGame / appWall;
    state.counters["loop_sim_per_wall"] = loopGame / loopWall;
    state.counters["game_over_loop"] = (appGame / appWall) / (loopGame / loopWall);
}
BENCHMARK(BM_HeadlessGameOverLoop)->Unit(benchmark::kMillisecond)->Iterations(6)->UseRealTime();
