// tessaro: the game. Headless (--headless) it runs on the simulated clock as fast as the CPU allows and
// prints JSON lines; otherwise it opens a window.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>

#include "apps/tessaro/bot_input.hpp"
#include "apps/tessaro/game_calendar.hpp"
#include "apps/tessaro/game_report.hpp"
#include "apps/tessaro/options.hpp"
#include "apps/tessaro/proof_recorder.hpp"
#include "apps/tessaro/proof_replay.hpp"
#include "apps/tessaro/window_run.hpp"
#include "content/sample_scene.hpp"
#include "foundations/names.hpp"
#include "leaderboard/protocol.hpp"
#include "leaderboard/table_text.hpp"
#include "platform/bullet/bullet_physics.hpp"
#include "platform/freedesktop/freedesktop_notifications.hpp"
#include "platform/headless/headless_video.hpp"
#include "platform/headless/recording_notifications.hpp"
#include "platform/headless/simulated_clock.hpp"
#include "platform/key_bindings.hpp"
#include "platform/png/disk_data_directory.hpp"
#include "platform/posix/posix_net.hpp"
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

// --verify: the proof from a file or standard input, at most one byte past the bound read; one JSON line.
int verify(const std::string& file) {
    std::string text;
    std::FILE* in = file == "-" ? stdin : std::fopen(file.c_str(), "rb");
    bool readable = in != nullptr;
    if (in) {
        char buf[65536];
        size_t n = 0;
        while (text.size() <= app::kMaxProofBytes && (n = std::fread(buf, 1, sizeof buf, in)) > 0)
            text.append(buf, std::min(n, app::kMaxProofBytes + 1 - text.size()));
        readable = !std::ferror(in);
        if (in != stdin)
            std::fclose(in);
    }
    app::ReplayResult r =
        readable ? app::verifyProof(text, TESSARO_VERSION) : app::ReplayResult{false, "unreadable", 0, 0};
    if (r.ok)
        std::printf("{\"verify\":\"ok\",\"score\":%d,\"frames\":%lld}\n", r.score,
                    static_cast<long long>(r.frames));
    else
        std::printf("{\"verify\":\"refused\",\"reason\":\"%s\"}\n", r.reason.c_str());
    return r.ok ? 0 : 1;
}

bool parseServer(const std::string& text, AppSettings& s, std::string& error);

std::string jsonQuoted(std::string_view s) {
    std::string out = "\"";
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char b[8];
            std::snprintf(b, sizeof b, "\\u%04x", c);
            out += b;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

// --watch-file, --watch: a run's proof from a file, or the named player's verified one from the server;
// played in the window, or headless replayed and told in one JSON line.
int watch(const app::Options& opt, const AppSettings& settings, const KeyBindings& keys, Log& log) {
    std::string proof, whose = opt.watchName;
    auto refuse = [&](const std::string& reason) {
        if (opt.headless)
            std::printf("{\"watch\":%s,\"verified\":false,\"reason\":%s}\n", jsonQuoted(whose).c_str(),
                        jsonQuoted(reason).c_str());
        else
            std::fprintf(stderr, "tessaro: %s\n", reason.c_str());
        return 1;
    };
    if (!opt.watchFile.empty()) {
        std::ifstream in(opt.watchFile, std::ios::binary);
        if (!in)
            return refuse("cannot read the proof " + opt.watchFile);
        std::string text(app::kMaxProofBytes + 1, '\0');
        in.read(text.data(), static_cast<std::streamsize>(text.size()));
        text.resize(static_cast<size_t>(in.gcount()));
        if (text.size() > app::kMaxProofBytes)
            return refuse(opt.watchFile + " is larger than a proof may be");
        proof = std::move(text);
        std::string reason;
        if (auto parsed = app::parseProof(proof, reason))
            whose = parsed->pseudo;
    } else {
        PosixNetwork network;
        std::optional<NetAddress> address = NetAddress::parse(settings.leaderboardHost);
        if (!address) {
            ResolveResult r = network.resolve(settings.leaderboardHost);
            if (!r.ok())
                return refuse("the server " + settings.leaderboardHost + " cannot be found");
            address = r.addresses.front();
        }
        protocol::ClientSettings limits;
        limits.exchangeTimeout = std::chrono::seconds(30); // up to a megabyte
        protocol::WatchOutcome got = protocol::downloadProof(
            network, *address, static_cast<uint16_t>(settings.leaderboardPort), whose, limits);
        if (got.none)
            return refuse("no verified run");
        if (!got.ok)
            return refuse(got.closedSilently ? "the server has no runs to watch" : "unreachable");
        log.info(LogLine() << "the run of " << leaderboard::plainText(whose) << " is downloaded ("
                           << static_cast<int64_t>(got.proof.size()) << " bytes)");
        proof = std::move(got.proof);
    }
    if (opt.headless) {
        app::ReplayResult r = app::verifyProof(proof, TESSARO_VERSION);
        if (!r.ok)
            return refuse(r.reason);
        std::printf("{\"watch\":%s,\"score\":%d,\"verified\":true}\n", jsonQuoted(whose).c_str(), r.score);
        return 0;
    }
    Runtime::Services services;
    app::WindowHandle window = app::openWindow(opt, log, services);
    if (!window)
        return 1;
    return app::watchInWindow(*window, proof, whose, keys, log);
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

} // namespace

int main(int argc, char** argv) {
    std::string error;
    auto parsed = app::parseOptions(argc, argv, error);
    if (!parsed) {
        std::fprintf(stderr, "tessaro: %s\n%s", error.c_str(), app::usageText().c_str());
        return 2;
    }
    app::Options opt = *parsed;
    if (opt.help) {
        std::fputs(app::usageText().c_str(), stdout);
        return 0;
    }

    if (opt.version) {
        std::printf("tessaro %s\n", TESSARO_VERSION);
        return 0;
    }
    // A check in memory: no log, no data folder, no network.
    if (opt.verifyFile)
        return verify(*opt.verifyFile);

    // The designers' debug lines are left out unless asked for: they come at every frame.
    const LogLevel level = opt.logLevel.value_or(opt.verbose ? LogLevel::Debug : LogLevel::Info);
    Log log;
    TerminalSink terminal(opt.verbose);
    log.addSink(&terminal, opt.verbose ? level : LogLevel::Error); // else it shows only the alerts
    // The debug log goes to a file: the one named, or the state folder's (the last launch's kept aside).
    std::unique_ptr<LogFile> logFile;
    {
        std::string why;
        if (!opt.logFile.empty()) {
            logFile = LogFile::open(opt.logFile, LogFile::Start::Fresh, &why);
            if (!logFile) {
                std::fprintf(stderr, "tessaro: cannot write the log file %s (%s)\n", opt.logFile.c_str(),
                             why.c_str());
                return 2;
            }
        } else if (auto dir = userStateDir(); !dir.empty()) {
            logFile = LogFile::open(dir / "tessaro.log", LogFile::Start::KeepPrevious, &why);
            if (!logFile)
                std::fprintf(stderr, "tessaro: no debug log this time: %s cannot be written (%s)\n",
                             (dir / "tessaro.log").c_str(), why.c_str());
        }
        if (logFile)
            log.addSink(logFile.get(), level);
    }
    struct SinksOff { // the log outlives nothing that writes to it, on every way out of main
        Log& log;
        LogSink* a;
        LogSink* b;
        ~SinksOff() {
            log.removeSink(a);
            log.removeSink(b);
        }
    } sinksOff{log, &terminal, logFile.get()};
    log.info(LogLine() << "tessaro " << TESSARO_VERSION << " started");
    if (opt.headless && !opt.frames && !opt.games && opt.inputFile.empty() && opt.watchName.empty())
        std::fprintf(stderr, "tessaro: --headless without --frames or --games stops after %lld frames\n",
                     static_cast<long long>(app::kDefaultHeadlessFrames));

    AppSettings settings;
    if (!parseServer(opt.server, settings, error)) {
        std::fprintf(stderr, "tessaro: %s\n", error.c_str());
        return 2;
    }

    InputScript script;
    if (!opt.inputFile.empty()) {
        std::ifstream in(opt.inputFile, std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "tessaro: cannot read the input file %s\n", opt.inputFile.c_str());
            return 2;
        }
        std::stringstream text;
        text << in.rdbuf();
        script = parseInputScript(text.str());
        for (auto& e : script.errors)
            log.alert(LogLine() << opt.inputFile << ": " << e);
    }
    uint64_t seed = opt.seed ? *opt.seed : (script.seed ? *script.seed : 1);

    // The player's keys: --keys FILE, else keys.conf in the config folder when there is one.
    KeyBindings keys;
    {
        std::filesystem::path file = opt.keysFile;
        if (file.empty() && !userConfigDir().empty())
            file = userConfigDir() / "keys.conf";
        std::ifstream in;
        if (!file.empty())
            in.open(file, std::ios::binary);
        if (!in && !opt.keysFile.empty()) {
            std::fprintf(stderr, "tessaro: cannot read the key settings %s\n", opt.keysFile.c_str());
            return 2;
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
    }

    // Watching a run touches nothing of the player's: no saved progress, no data folder.
    if (!opt.watchFile.empty() || !opt.watchName.empty())
        return watch(opt, settings, keys, log);

    std::filesystem::path dataDir =
        opt.dataDir.empty() ? defaultDataDir() : std::filesystem::path(opt.dataDir);
    auto storage = openPreferencesStorage(dataDir, &log);
    Preferences prefs(storage.get(), &log);
    DiskDataDirectory files(dataDir); // the screenshot's folder

    // The revive video's outcome, like the clock, is part of how the run was set up: a recording says it.
    VideoOutcome outcome = VideoOutcome::NeverLoads;
    const std::string videoName = opt.video.value_or(script.video.value_or("none"));
    parseVideoOutcome(videoName, outcome);
    HeadlessRewardedVideoService video(outcome);
    // The leaderboard's jobs use the network, so the workers go first on every way out of main: they
    // are declared after it. Stopping them drops the jobs still waiting and joins the running ones, at
    // most one per kind, each within its exchange's deadline.
    PosixNetwork network;
    ThreadWorkers threads;
    // On the simulated clock a job starts once the frame that asked for it is over, and the next frame
    // waits for it: its results reach the same frame in every run, whatever the machine's speed.
    FrameSyncedWorkers frameSynced(threads);
    const bool simulatedClock = opt.headless || opt.simulatedClock;
    Workers& workers = simulatedClock ? static_cast<Workers&>(frameSynced) : threads;
    // The game's local time: from --clock (or the script's), and headless from the moment the run
    // starts, it runs with the game's clock so replays see the same times; in a window, the system's.
    std::optional<LocalDateTime> clockStart = opt.clock ? opt.clock : script.clock;
    if (!clockStart && opt.headless)
        clockStart = SystemCalendar().now();
    app::GameCalendar calendar(clockStart);
    const double advanceHours = opt.advanceHours.value_or(script.advanceHours.value_or(0));
    // Reminders: a window run hands them to the desktop; a headless one keeps them in memory.
    RecordingNotifications recordedReminders;
    std::unique_ptr<FreedesktopNotifications> desktopReminders;
    if (!opt.headless)
        desktopReminders = std::make_unique<FreedesktopNotifications>(log, calendar);

    Runtime::Services services;
    services.log = &log;
    services.prefs = &prefs;
    services.video = &video;
    services.network = &network;
    services.workers = &workers;
    services.calendar = &calendar;
    if (desktopReminders)
        services.notifications = desktopReminders.get();
    else
        services.notifications = &recordedReminders;
    services.files = &files;
    services.keys = &keys;
    services.physics = [] { return makeBulletPhysicsWorld(); };
    settings.trailer = opt.trailer;
    settings.devTools = settings.devTools || opt.devTools;
    services.settings = settings;
    services.seed = seed;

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
    app::ProofRecorder proofs({TESSARO_VERSION, videoName, &keys, !settings.trailer && !settings.devTools},
                              frames);
    services.clock = &proofs.clock();
    services.journal = &proofs.journal();

    app::BotInput::Config bot;
    bot.pressStartOnce = opt.start;
    bot.pressStartEachScene = opt.autopilot && opt.inputFile.empty();
    bot.steer = opt.autopilot && opt.inputFile.empty();
    bot.pressRevive = opt.autopilot && opt.inputFile.empty() && outcome != VideoOutcome::NeverLoads;
    bot.pseudo = opt.inputFile.empty() ? opt.pseudo : std::string(); // a recording carries its typing
    if (opt.inputFile.empty())                                       // and its presses
        bot.settings = opt.settings;
    if (opt.inputFile.empty()) { // and its work on the leaderboard screen
        bot.friends = opt.friends;
        bot.sorts = opt.sorts;
        bot.search = opt.search;
        bot.tableAfterGames = opt.games.value_or(0);
    }
    bot.playTutorial = opt.tutorial;
    bot.menuChores = opt.autopilot && opt.inputFile.empty();
    bot.draws = opt.inputFile.empty() ? opt.draws : 0;
    bot.buy = opt.buy == "decor"
                  ? app::BotInput::Buy::Decor
                  : (opt.buy == "upgrades" ? app::BotInput::Buy::Upgrades : app::BotInput::Buy::Nothing);
    if (opt.inputFile.empty()) // a recording carries the press
        bot.captureAt = opt.captureAt;

    std::unique_ptr<std::ofstream> record;
    if (!opt.recordFile.empty()) {
        record = std::make_unique<std::ofstream>(opt.recordFile, std::ios::trunc);
        if (!*record) {
            std::fprintf(stderr, "tessaro: cannot write the record file %s\n", opt.recordFile.c_str());
            return 2;
        }
        *record << "seed " << seed << "\n";
        // The clock the run started from, so a replay sees the same days.
        *record << "clock " << formatDateTime(calendar.now(), kIsoTimePattern) << "\n";
        if (advanceHours != 0)
            *record << "advance-hours " << advanceHours << "\n";
        if (outcome != VideoOutcome::NeverLoads)
            *record << "video " << videoName << "\n";
    }

    int rc = 0;
    int64_t framesPlayed = 0;
    {
        std::unique_ptr<app::BotInput> input;
        services.input = nullptr;
        Runtime rt(services);
        calendar.follow(&rt.time());
        input = std::make_unique<app::BotInput>(rt, bot);
        // A window without --clock sees the system's time as each scene is built, then the game's real
        // time from there: within a scene the local time follows the frames, so a replay sees the same.
        if (!clockStart)
            rt.onSceneBuilding = [&] {
                calendar.rebase(SystemCalendar().now().plusSeconds(
                    -static_cast<int64_t>(std::floor(rt.time().realTimePrecise()))));
            };
        for (auto& e : script.events)
            input->push(e);
        if (record)
            input->recorder = [&](const InputEvent& e) { *record << formatInputEvent(e) << "\n"; };
        proofs.attach(rt, *input, calendar, files, &workers);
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
            calendar.advanceHours(advanceHours);
        };
        rt.onSceneLoaded = [&](Scene&) { report.sceneStarted(); };
        content::registerScenes(rt);
        if (!rt.loadScene(names::SampleScene))
            return 1;

        // A recording says how many frames its run played: a replay plays as many, and ends there
        // whatever --games says (the run's last chores in the menu need no counting then).
        const bool recordedLength = !opt.frames && script.frames;
        int64_t frameLimit =
            opt.frames
                ? *opt.frames
                : (recordedLength
                       ? *script.frames
                       : (opt.games ? INT64_MAX : (opt.headless ? app::kDefaultHeadlessFrames : INT64_MAX)));
        // After the games the run goes on while the bot works in the menu (the leaderboard, the daily
        // panel, a claim, the purchases) or events wait.
        app::RunLimits limits{frameLimit, opt.games && !recordedLength ? *opt.games : 0, [&] {
                                  return input->tableWorkPending() || !input->menuChoresDone() ||
                                         input->pending() || input->collectionBusy();
                              }};
        limits.afterFrame = [&] { proofs.afterFrame(); };
        if (simulatedClock)
            limits.settle = [&] {
                frameSynced.startHeld();
                app::waitForExchanges(workers);
            };
        if (opt.headless) {
            rc = app::runHeadless(rt, report, limits);
        } else {
            rc = app::runWindow(rt, report, limits, opt, *input, *window);
        }
        report.sceneEnded();
        framesPlayed = rt.time().frameCount();
        rt.onSceneUnloading = nullptr;
        rt.onSceneLoaded = nullptr;
        rt.shutdown();
    }
    if (record) {
        *record << "frames " << framesPlayed << "\n";
        record->flush();
    }
    // Everything is saved and written by now; the wait for the last exchanges comes last.
    workers.stop();
    return rc;
}
