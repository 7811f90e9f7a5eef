// tessaro: the game. Headless (--headless) it runs on the simulated clock as fast as the CPU allows and
// prints JSON lines; otherwise it opens a window.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>

#include "apps/tessaro/bot_input.hpp"
#include "apps/tessaro/game_calendar.hpp"
#include "apps/tessaro/game_report.hpp"
#include "apps/tessaro/options.hpp"
#include "apps/tessaro/proof_commands.hpp"
#include "apps/tessaro/proof_recorder.hpp"
#include "apps/tessaro/window_run.hpp"
#include "content/sample_scene.hpp"
#include "foundations/names.hpp"
#include "platform/bullet/bullet_physics.hpp"
#include "platform/freedesktop/freedesktop_notifications.hpp"
#include "platform/headless/headless_video.hpp"
#include "platform/headless/recording_notifications.hpp"
#include "platform/headless/simulated_clock.hpp"
#include "platform/key_bindings.hpp"
#include "platform/png/disk_data_directory.hpp"
#include "platform/posix/heap_reserve.hpp"
#include "platform/posix/posix_net.hpp"
#include "platform/recording_header.hpp"
#include "platform/sqlite/sqlite_preferences.hpp"
#include "platform/threads/frame_synced_workers.hpp"
#include "platform/threads/thread_workers.hpp"
#include "platform/util/log_file.hpp"
#include "platform/util/user_dirs.hpp"

using namespace tessaro;

namespace {

// The terminal shows only what the player must see (alerts), or the whole log with --verbose.
class TerminalSink : public LogSink {
  public:
    explicit TerminalSink(bool verbose) : verbose_(verbose) {}
    void write(LogLevel level, std::string_view line) override {
        if (verbose_)
            std::fprintf(stderr, "[%s] %.*s\n", levelName(level), static_cast<int>(line.size()), line.data());
    }
    void alert(std::string_view line) override {
        if (verbose_)
            write(LogLevel::Error, line);
        else
            std::fprintf(stderr, "tessaro: %.*s\n", static_cast<int>(line.size()), line.data());
    }

  private:
    bool verbose_;
};

// The options, or the exit code of a launch that ends with them: refused, --help, --version.
std::optional<int> readOptions(int argc, char** argv, app::Options& opt) {
    std::string error;
    auto parsed = app::parseOptions(argc, argv, error);
    if (!parsed) {
        std::fprintf(stderr, "tessaro: %s\n%s", error.c_str(), app::usageText().c_str());
        return 2;
    }
    opt = *parsed;
    if (opt.help) {
        std::fputs(app::usageText().c_str(), stdout);
        return 0;
    }
    if (opt.version) {
        std::printf("tessaro %s\n", TESSARO_VERSION);
        return 0;
    }
    return std::nullopt;
}

// The game's log: the terminal's sink, and the debug log's file (the one named, or the state folder's,
// the last launch's kept aside). It outlives everything that writes to it, on every way out of main.
class GameLog {
  public:
    explicit GameLog(const app::Options& opt)
        : level_(opt.logLevel.value_or(opt.verbose ? LogLevel::Debug : LogLevel::Info)),
          terminal_(opt.verbose) {
        // The designers' debug lines are left out unless asked for: they come at every frame.
        log.addSink(&terminal_, opt.verbose ? level_ : LogLevel::Error); // else it shows only the alerts
    }
    ~GameLog() {
        log.removeSink(&terminal_);
        log.removeSink(file_.get());
    }
    // False, after a message, when the file named cannot be written.
    bool openFile(const std::string& named) {
        std::string why;
        if (!named.empty()) {
            file_ = LogFile::open(named, LogFile::Start::Fresh, &why);
            if (!file_) {
                std::fprintf(stderr, "tessaro: cannot write the log file %s (%s)\n", named.c_str(),
                             why.c_str());
                return false;
            }
        } else if (auto dir = userStateDir(); !dir.empty()) {
            file_ = LogFile::open(dir / "tessaro.log", LogFile::Start::KeepPrevious, &why);
            if (!file_)
                std::fprintf(stderr, "tessaro: no debug log this time: %s cannot be written (%s)\n",
                             (dir / "tessaro.log").c_str(), why.c_str());
        }
        if (file_)
            log.addSink(file_.get(), level_);
        return true;
    }

    Log log;

  private:
    LogLevel level_;
    TerminalSink terminal_;
    std::unique_ptr<LogFile> file_;
};

void warnOfTheDefaultLength(const app::Options& opt) {
    if (opt.headless && !opt.frames && !opt.games && opt.inputFile.empty() && opt.watchName.empty())
        std::fprintf(stderr, "tessaro: --headless without --frames or --games stops after %lld frames\n",
                     static_cast<long long>(app::kDefaultHeadlessFrames));
}

bool parseServer(const std::string& text, AppSettings& s, std::string& error) {
    if (text.empty())
        return true;
    size_t colon = text.rfind(':');
    if (colon != std::string::npos && text.find(']') == std::string::npos && text.find(':') == colon) {
        int port = 0;
        try {
            size_t used = 0;
            port = std::stoi(text.substr(colon + 1), &used);
            if (used != text.size() - colon - 1)
                throw std::invalid_argument("port");
        } catch (...) {
            port = -1;
        }
        if (port < 1 || port > 65535) {
            error = "--server: the port must be a number from 1 to 65535";
            return false;
        }
        s.leaderboardHost = text.substr(0, colon);
        s.leaderboardPort = port;
    } else {
        s.leaderboardHost = text;
    }
    if (s.leaderboardHost.empty()) {
        error = "--server: the host is empty";
        return false;
    }
    return true;
}

// --server HOST[:PORT] into the settings; false after a message.
bool readServer(const app::Options& opt, AppSettings& settings) {
    std::string error;
    if (parseServer(opt.server, settings, error))
        return true;
    std::fprintf(stderr, "tessaro: %s\n", error.c_str());
    return false;
}

// --input FILE: its events and how its run was set up; false, after a message, when it cannot be read.
bool readInputScript(const app::Options& opt, Log& log, InputScript& script) {
    if (opt.inputFile.empty())
        return true;
    std::ifstream in(opt.inputFile, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "tessaro: cannot read the input file %s\n", opt.inputFile.c_str());
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    script = parseInputScript(text.str());
    for (auto& e : script.errors)
        log.alert(LogLine() << opt.inputFile << ": " << e);
    return true;
}

// The player's keys: --keys FILE, else keys.conf in the config folder when there is one; false, after a
// message, when the file named cannot be read.
bool readKeys(const app::Options& opt, Log& log, KeyBindings& keys) {
    std::filesystem::path file = opt.keysFile;
    if (file.empty() && !userConfigDir().empty())
        file = userConfigDir() / "keys.conf";
    std::ifstream in;
    if (!file.empty())
        in.open(file, std::ios::binary);
    if (!in && !opt.keysFile.empty()) {
        std::fprintf(stderr, "tessaro: cannot read the key settings %s\n", opt.keysFile.c_str());
        return false;
    }
    if (in) {
        std::stringstream text;
        text << in.rdbuf();
        std::vector<std::string> problems;
        keys.apply(text.str(), problems);
        for (auto& p : problems)
            log.alert(LogLine() << file.string() << ": " << p << " (the line is left out)");
        log.info(LogLine() << "keys from " << file.string());
    }
    return true;
}

// How the run is set up: from the options, else from the --input script (a recording says it all).
struct RunSetup {
    uint64_t seed = 1;
    // The revive video's outcome, like the clock, is part of how the run was set up.
    std::string videoName;
    VideoOutcome outcome = VideoOutcome::NeverLoads;
    // The game's local time at start: from --clock (or the script's), and headless from the moment the
    // run starts, it runs with the game's clock so replays see the same times; none: the system's.
    std::optional<LocalDateTime> clockStart;
    double advanceHours = 0;
    bool simulatedClock = false;
};

RunSetup runSetup(const app::Options& opt, const InputScript& script) {
    RunSetup s;
    s.seed = opt.seed ? *opt.seed : (script.seed ? *script.seed : 1);
    s.videoName = opt.video.value_or(script.video.value_or("none"));
    parseVideoOutcome(s.videoName, s.outcome);
    s.clockStart = opt.clock ? opt.clock : script.clock;
    if (!s.clockStart && opt.headless)
        s.clockStart = SystemCalendar().now();
    s.advanceHours = opt.advanceHours.value_or(script.advanceHours.value_or(0));
    s.simulatedClock = opt.headless || opt.simulatedClock;
    return s;
}

// What the runtime's services stand on, in the order they must go: the leaderboard's jobs use the
// network, so the workers go first on every way out (declared after it). Stopping them drops the jobs
// still waiting and joins the running ones, at most one per kind, each within its exchange's deadline.
struct GameServices {
    GameServices(const app::Options& opt, const RunSetup& setup, Log& log)
        : dataDir(opt.dataDir.empty() ? defaultDataDir() : std::filesystem::path(opt.dataDir)),
          storage(openPreferencesStorage(dataDir, &log)), prefs(storage.get(), &log), files(dataDir),
          video(setup.outcome), frameSynced(threads),
          workers(setup.simulatedClock ? static_cast<Workers&>(frameSynced) : threads),
          calendar(setup.clockStart) {
        // Reminders: a window run hands them to the desktop; a headless one keeps them in memory.
        if (!opt.headless)
            desktopReminders = std::make_unique<FreedesktopNotifications>(log, calendar);
    }

    Runtime::Services services(Log& log, const KeyBindings& keys, const AppSettings& settings,
                               uint64_t seed) {
        Runtime::Services s;
        s.log = &log;
        s.prefs = &prefs;
        s.video = &video;
        s.network = &network;
        s.workers = &workers;
        s.calendar = &calendar;
        if (desktopReminders)
            s.notifications = desktopReminders.get();
        else
            s.notifications = &recordedReminders;
        s.files = &files;
        s.keys = &keys;
        s.physics = [] { return makeBulletPhysicsWorld(); };
        s.settings = settings;
        s.seed = seed;
        return s;
    }

    std::filesystem::path dataDir;
    std::unique_ptr<PreferencesStorage> storage;
    Preferences prefs;
    DiskDataDirectory files; // the screenshot's folder
    HeadlessRewardedVideoService video;
    PosixNetwork network;
    ThreadWorkers threads;
    // On the simulated clock a job starts once the frame that asked for it is over, and the next frame
    // waits for it: its results reach the same frame in every run, whatever the machine's speed.
    FrameSyncedWorkers frameSynced;
    Workers& workers;
    ThreadWorkers
        proofWrites; // a best's proof reaches the disk on workers of its own, which no frame waits for
    app::GameCalendar calendar;
    RecordingNotifications recordedReminders;
    std::unique_ptr<FreedesktopNotifications> desktopReminders;
};

// What the bot does. A recording carries its own typing, presses and work on the leaderboard screen.
app::BotInput::Config botConfig(const app::Options& opt, VideoOutcome outcome) {
    const bool scripted = !opt.inputFile.empty();
    app::BotInput::Config bot;
    bot.pressStartOnce = opt.start;
    bot.pressStartEachScene = opt.autopilot && !scripted;
    bot.steer = opt.autopilot && !scripted;
    bot.pressRevive = opt.autopilot && !scripted && outcome != VideoOutcome::NeverLoads;
    bot.pseudo = scripted ? std::string() : opt.pseudo;
    if (!scripted) {
        bot.settings = opt.settings;
        bot.friends = opt.friends;
        bot.sorts = opt.sorts;
        bot.search = opt.search;
        bot.tableAfterGames = opt.games.value_or(0);
    }
    bot.playTutorial = opt.tutorial;
    bot.menuChores = opt.autopilot && !scripted;
    bot.draws = scripted ? 0 : opt.draws;
    bot.buy = opt.buy == "decor"
                  ? app::BotInput::Buy::Decor
                  : (opt.buy == "upgrades" ? app::BotInput::Buy::Upgrades : app::BotInput::Buy::Nothing);
    if (!scripted)
        bot.captureAt = opt.captureAt;
    return bot;
}

// --record FILE, opened with the lines that say how the run was set up (the clock it started from, so a
// replay sees the same days); null, after a message, when it cannot be written.
std::unique_ptr<std::ofstream> openRecording(const std::string& file, const RunSetup& setup,
                                             const Calendar& calendar) {
    auto record = std::make_unique<std::ofstream>(file, std::ios::trunc);
    if (!*record) {
        std::fprintf(stderr, "tessaro: cannot write the record file %s\n", file.c_str());
        return nullptr;
    }
    RecordingSetup header{.seed = setup.seed, .clock = calendar.now()};
    if (setup.advanceHours != 0)
        header.advanceHours = setup.advanceHours;
    if (setup.outcome != VideoOutcome::NeverLoads)
        header.video = setup.videoName;
    *record << formatRecordingHeader(header);
    return record;
}

// When the run stops. A recording says how many frames its run played: a replay plays as many, and ends
// there whatever --games says (the run's last chores in the menu need no counting then).
app::RunLimits runLimits(const app::Options& opt, const InputScript& script) {
    const bool recordedLength = !opt.frames && script.frames;
    int64_t frames = opt.frames       ? *opt.frames
                     : recordedLength ? *script.frames
                     : opt.games      ? INT64_MAX
                     : opt.headless   ? app::kDefaultHeadlessFrames
                                      : INT64_MAX;
    return {frames, opt.games && !recordedLength ? *opt.games : 0, nullptr, nullptr, nullptr};
}

// The runtime and its frames, from the first scene to the end of the run. Returns the exit code, and the
// frames played when the first scene loaded.
struct Played {
    int rc = 0;
    std::optional<int64_t> frames;
};
Played runGames(const app::Options& opt, const InputScript& script, const RunSetup& setup,
                Runtime::Services services, GameServices& game, app::ProofRecorder& proofs,
                std::ofstream* record, app::WindowSession* window) {
    std::unique_ptr<app::BotInput> input; // outlives the runtime
    services.input = nullptr;
    Runtime rt(services);
    app::GameCalendar& calendar = game.calendar;
    calendar.follow(&rt.time());
    input = std::make_unique<app::BotInput>(rt, botConfig(opt, setup.outcome));
    // A window without --clock sees the system's time as each scene is built, then the game's real
    // time from there: within a scene the local time follows the frames, so a replay sees the same.
    if (!setup.clockStart)
        rt.onSceneBuilding = [&] {
            calendar.rebase(SystemCalendar().now().plusSeconds(
                -static_cast<int64_t>(std::floor(rt.time().realTimePrecise()))));
        };
    for (auto& e : script.events)
        input->push(e);
    if (record)
        input->recorder = [record](const InputEvent& e) { *record << formatInputEvent(e) << "\n"; };
    proofs.attach(rt, *input, calendar, game.files, &game.workers, &game.proofWrites);
    rt.setInputSource(input.get());

    app::GameReport report(rt, stdout);
    report.screens = opt.screens;
    report.onGame = [&](int games) {
        input->gamesFinished(games);
        if (opt.games && games >= *opt.games)
            input->gamesPlayed();
    };
    rt.onSceneUnloading = [&](Scene&) {
        report.sceneEnded();
        calendar.advanceHours(setup.advanceHours);
    };
    rt.onSceneLoaded = [&](Scene&) { report.sceneStarted(); };
    content::registerScenes(rt);
    if (!rt.loadScene(names::SampleScene))
        return {1, std::nullopt};

    app::RunLimits limits = runLimits(opt, script);
    // After the games the run goes on while the bot works in the menu (the leaderboard, the daily
    // panel, a claim, the purchases) or events wait.
    limits.busy = [&] {
        return input->tableWorkPending() || !input->menuChoresDone() || input->pending() ||
               input->collectionBusy();
    };
    limits.afterFrame = [&] { proofs.afterFrame(); };
    if (setup.simulatedClock)
        limits.settle = [&] {
            game.frameSynced.startHeld();
            app::waitForExchanges(game.workers);
        };
    Played played;
    played.rc = opt.headless ? app::runHeadless(rt, report, limits)
                             : app::runWindow(rt, report, limits, opt, *input, *window);
    report.sceneEnded();
    played.frames = rt.time().frameCount();
    rt.onSceneUnloading = nullptr;
    rt.onSceneLoaded = nullptr;
    rt.shutdown();
    return played;
}

// A game: the saved progress, the services, the window, the proofs, the recording, then the run.
int play(const app::Options& opt, AppSettings settings, const InputScript& script, const KeyBindings& keys,
         Log& log) {
    const RunSetup setup = runSetup(opt, script);
    GameServices game(opt, setup, log);
    settings.trailer = opt.trailer;
    settings.devTools = settings.devTools || opt.devTools;
    Runtime::Services services = game.services(log, keys, settings, setup.seed);

    // The window (when there is one) comes before the runtime: its clock and audio are runtime services.
    app::WindowHandle window;
    if (!opt.headless) {
        window = app::openWindow(opt, log, services);
        if (!window)
            return 1;
    }
    // The proofs of the runs: the runtime's clock goes through the recorder, which keeps it to whole
    // milliseconds, and its journal keeps what the leaderboard took from its exchanges.
    SimulatedClock simulatedFrames;
    Clock& frames = services.clock ? *services.clock : simulatedFrames;
    app::ProofRecorder proofs(
        {TESSARO_VERSION, setup.videoName, &keys, !settings.trailer && !settings.devTools}, frames);
    services.clock = &proofs.clock();
    services.journal = &proofs.journal();

    std::unique_ptr<std::ofstream> record;
    if (!opt.recordFile.empty() && !(record = openRecording(opt.recordFile, setup, game.calendar)))
        return 2;
    Played played = runGames(opt, script, setup, services, game, proofs, record.get(), window.get());
    if (!played.frames)
        return played.rc;
    if (record) {
        *record << formatRecordingEnd(*played.frames);
        record->flush();
    }
    // Everything is saved and written by now; the wait for the last exchanges comes last.
    game.workers.stop();
    return played.rc;
}

} // namespace

int main(int argc, char** argv) {
    app::Options opt;
    if (std::optional<int> done = readOptions(argc, argv, opt))
        return *done;
    // A check in memory: no log, no data folder, no network.
    if (opt.verifyFile)
        return app::verify(*opt.verifyFile);
    // The heap of a scene and its games (some 2 MB) is made now, not a page at a time in their frames.
    reserveHeap(2 << 20);

    GameLog logs(opt);
    if (!logs.openFile(opt.logFile))
        return 2;
    logs.log.info(LogLine() << "tessaro " << TESSARO_VERSION << " started");
    warnOfTheDefaultLength(opt);

    AppSettings settings;
    InputScript script;
    KeyBindings keys;
    if (!readServer(opt, settings) || !readInputScript(opt, logs.log, script) ||
        !readKeys(opt, logs.log, keys))
        return 2;
    // Watching a run touches nothing of the player's: no saved progress, no data folder.
    if (!opt.watchFile.empty() || !opt.watchName.empty())
        return app::watch(opt, settings, keys, logs.log);
    return play(opt, settings, script, keys, logs.log);
}
