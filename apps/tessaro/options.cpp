#include "apps/tessaro/options.hpp"

#include <charconv>
#include <string_view>

#include "platform/headless/headless_video.hpp"

namespace tessaro::app {

namespace {
template <class T> bool toNumber(std::string_view s, T& out) {
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}
// The options of the game's panels: how many arguments it took (1 or 2), 0 if `a` is none of them, -1
// after an error.
int parsePanelOption(std::string_view a, const char* next, Options& o, std::string& error) {
    if (a == "--tutorial") {
        o.tutorial = true;
        return 1;
    }
    if (a == "--trailer") {
        o.trailer = true;
        return 1;
    }
    if (a == "--dev-tools") {
        o.devTools = true;
        return 1;
    }
    if (a == "--screens") {
        o.screens = true;
        return 1;
    }
    if (a != "--settings" && a != "--capture-at")
        return 0;
    if (!next) {
        error = std::string("option ") + std::string(a) + " needs a value";
        return -1;
    }
    if (a == "--capture-at") {
        int64_t f = 0;
        if (!toNumber(std::string_view(next), f) || f < 1) {
            error = "--capture-at takes a frame number (1 or more)";
            return -1;
        }
        o.captureAt = f;
        return 2;
    }
    auto request = parseSettingsRequest(next, error);
    if (!request)
        return -1;
    o.settings = *request;
    return 2;
}
} // namespace

std::optional<SettingsRequest> parseSettingsRequest(std::string_view text, std::string& error) {
    SettingsRequest r;
    while (!text.empty()) {
        size_t comma = text.find(',');
        std::string_view item = text.substr(0, comma);
        text = comma == std::string_view::npos ? std::string_view{} : text.substr(comma + 1);
        size_t eq = item.find('=');
        std::string_view key = item.substr(0, eq),
                         value = eq == std::string_view::npos ? "" : item.substr(eq + 1);
        int flag = -1;
        if (key == "sensivity") {
            float s = 0;
            if (!toNumber(value, s) || !(s >= 1 && s <= 6)) {
                error = "--settings: sensivity takes a number from 1 to 6";
                return std::nullopt;
            }
            r.sensivity = s;
        } else if (key == "reverse") {
            if (!toNumber(value, flag) || (flag != 1 && flag != 2)) {
                error = "--settings: reverse takes 1 (normal) or 2 (inverted)";
                return std::nullopt;
            }
            r.reverse = flag;
        } else if (key == "sound" || key == "pausefinger" || key == "showfps") {
            if (!toNumber(value, flag) || (flag != 0 && flag != 1)) {
                error = "--settings: " + std::string(key) + " takes 0 or 1";
                return std::nullopt;
            }
            (key == "sound" ? r.sound : key == "pausefinger" ? r.pausefinger : r.showfps) = flag == 1;
        } else {
            error = "--settings: unknown setting \"" + std::string(key) +
                    "\" (sensivity, sound, pausefinger, reverse, showfps)";
            return std::nullopt;
        }
    }
    if (r.empty()) {
        error = "--settings needs at least one setting, e.g. sound=0";
        return std::nullopt;
    }
    return r;
}

const char* usageText() {
    return "Usage: tessaro [options]\n"
           "  --headless            run without a window, on the simulated clock, as fast as possible; "
           "stops\n"
           "                        after 1000 frames unless --frames or --games says otherwise\n"
           "  --data-dir DIR        where the saved progress lives (default: $XDG_DATA_HOME/tessaro)\n"
           "  --seed N              random seed, 0 to 18446744073709551615 (default 1, or the seed of an\n"
           "                        --input file)\n"
           "  --frames N            stop after N frames\n"
           "  --start               press the start control at the first frame\n"
           "  --input FILE          play a scripted input file (FRAME key down|up KEY, FRAME touch "
           "began|moved|ended X Y);\n"
           "                        keys as SDL names them in lower case: return, escape, space, p, tab, up\n"
           "  --autopilot           steer by itself (and press start in every scene)\n"
           "  --record FILE         write the seed and every input event, for --input\n"
           "  --games N             with --autopilot: play N games (game over, restart) and exit\n"
           "  --clock \"YYYY-MM-DD HH:MM:SS\"  the local time the game sees at start (default: the\n"
           "                        system clock)\n"
           "  --advance-hours H     move the game's clock H hours forward (or back) at every scene load\n"
           "  --buy decor|upgrades  with --autopilot: spend the gems on the next decor or upgrade steps\n"
           "                        in the menu, before each game and after the last\n"
           "  --draws N             with --autopilot: buy up to N roulette draws in the menu, wearing each\n"
           "                        skin won, before each game and after the last\n"
           "  --video OUTCOME       rewarded video: rewarded, skipped, failed or none (default none, or the\n"
           "                        --input file's)\n"
           "  --server HOST[:PORT]  leaderboard server (default 127.0.0.1:4444)\n"
           "  --pseudo NAME         type NAME into the pseudo prompt when it shows\n"
           "  --keys FILE           key settings (default: $XDG_CONFIG_HOME/tessaro/keys.conf)\n"
           "  --friend NAME         after the games, add NAME as a friend from the leaderboard screen "
           "(repeatable)\n"
           "  --sort N              after the games, press the N-th column header of the leaderboard screen: "
           "1 "
           "A-Z,\n"
           "                        2 Z-A, 3 best, 4 average, 5 points (repeatable, pressed in order)\n"
           "  --search TEXT         after the games, type TEXT into the leaderboard screen's search\n"
           "  --screenshot-at FRAME FILE  write the rendered frame as PNG (window only; repeatable)\n"
           "  --size WxH            window size (default: as the window was left, else 1280x720)\n"
           "  --vsync               draw at the display's refresh rate (the game still steps every 10 ms)\n"
           "  --simulated-clock     window runs advance one simulated frame at a time (replays, tests)\n"
           "  --log FILE            the debug log into FILE (default: $XDG_STATE_HOME/tessaro/tessaro.log)\n"
           "  --log-level LEVEL     the lowest level of the lines logged: debug, info, warning or error\n"
           "                        (default info, or debug with --verbose)\n"
           "  --verbose             also print the log on stderr, debug lines included\n"
           "  --settings LIST       before the first game, set through the settings screen, e.g.\n"
           "                        \"sensivity=2.5,sound=0,pausefinger=1,reverse=2\" (sensivity 1 to 6 by\n"
           "                        tenths; sound, pausefinger, showfps 0 or 1; reverse 1 normal,\n"
           "                        2 inverted)\n"

           "  --tutorial            on a fresh store the bot plays the whole tutorial (else it skips it)\n"
           "  --trailer             filming: the show of skins and decors plays in every scene\n"
           "  --dev-tools           the developer's colour tool (DEV in the main menu) and the\n"
           "                        frame-rate readout\n"
           "  --capture-at FRAME    the bot presses the capture control at that frame (window only): the\n"
           "                        screen goes to screenshot.png in the data folder\n"
           "  --screens             also print {\"screen\":NAME,\"frame\":F} each time another screen\n"
           "                        comes to answer the keys (where a script's presses land)\n"
           "  --verify FILE         replay a run's proof (FILE, or - for standard input) in memory and "
           "print\n"
           "                        {\"verify\":\"ok\",\"score\":S,\"frames\":F} (exit 0), else\n"
           "                        {\"verify\":\"refused\",\"reason\":\"...\"} (exit 1)\n"
           "  --watch-file FILE     play a run's proof in the window (the back control or a click ends it)\n"
           "  --watch NAME          download NAME's verified run from --server and play it; with\n"
           "                        --headless, replay it and print "
           "{\"watch\":\"NAME\",\"score\":S,\"verified\":true}\n"
           "  --version             the game's version\n"
           "  --help                this text\n";
}

std::optional<Options> parseOptions(int argc, char** argv, std::string& error) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        auto value = [&](std::string_view& out) {
            if (i + 1 >= argc) {
                error = std::string("option ") + std::string(a) + " needs a value";
                return false;
            }
            out = argv[++i];
            return true;
        };
        std::string_view v;
        if (a == "--headless")
            o.headless = true;
        else if (a == "--start")
            o.start = true;
        else if (a == "--autopilot")
            o.autopilot = true;
        else if (a == "--verbose")
            o.verbose = true;
        else if (a == "--simulated-clock")
            o.simulatedClock = true;
        else if (a == "--vsync")
            o.vsync = true;
        else if (a == "--help" || a == "-h")
            o.help = true;
        else if (a == "--version")
            o.version = true;
        else if (a == "--data-dir") {
            if (!value(v))
                return std::nullopt;
            o.dataDir = v;
        } else if (a == "--verify") {
            if (!value(v))
                return std::nullopt;
            o.verifyFile = std::string(v);
        } else if (a == "--watch-file") {
            if (!value(v))
                return std::nullopt;
            o.watchFile = v;
        } else if (a == "--watch") {
            if (!value(v))
                return std::nullopt;
            if (v.empty()) {
                error = "--watch needs a pseudo";
                return std::nullopt;
            }
            o.watchName = v;
        } else if (a == "--input") {
            if (!value(v))
                return std::nullopt;
            o.inputFile = v;
        } else if (a == "--record") {
            if (!value(v))
                return std::nullopt;
            o.recordFile = v;
        } else if (a == "--server") {
            if (!value(v))
                return std::nullopt;
            if (v.empty()) {
                error = "--server needs a host, e.g. --server 127.0.0.1:4444";
                return std::nullopt;
            }
            o.server = v;
        } else if (a == "--pseudo") {
            if (!value(v))
                return std::nullopt;
            o.pseudo = v;
        } else if (a == "--log") {
            if (!value(v))
                return std::nullopt;
            o.logFile = v;
        } else if (a == "--log-level") {
            LogLevel level;
            if (!value(v))
                return std::nullopt;
            if (!parseLogLevel(v, level)) {
                error = "--log-level takes debug, info, warning or error";
                return std::nullopt;
            }
            o.logLevel = level;
        } else if (a == "--keys") {
            if (!value(v))
                return std::nullopt;
            o.keysFile = v;
        } else if (a == "--friend") {
            if (!value(v))
                return std::nullopt;
            if (v.empty()) {
                error = "--friend needs a pseudo";
                return std::nullopt;
            }
            o.friends.emplace_back(v);
        } else if (a == "--sort") {
            int n;
            if (!value(v))
                return std::nullopt;
            if (!toNumber(v, n) || n < 1 || n > kTableHeaders) {
                error = "--sort takes a column header from 1 to " + std::to_string(kTableHeaders) +
                        " (1 A-Z, 2 Z-A, 3 best, 4 average, 5 points)";
                return std::nullopt;
            }
            o.sorts.push_back(n);
        } else if (a == "--search") {
            if (!value(v))
                return std::nullopt;
            o.search = std::string(v);
        } else if (a == "--seed") {
            uint64_t s;
            if (!value(v))
                return std::nullopt;
            if (!toNumber(v, s)) {
                error = "--seed needs a whole number from 0 to 18446744073709551615";
                return std::nullopt;
            }
            o.seed = s;
        } else if (a == "--frames") {
            int64_t n;
            if (!value(v))
                return std::nullopt;
            if (!toNumber(v, n) || n < 0) {
                error = "--frames needs a non-negative integer";
                return std::nullopt;
            }
            o.frames = n;
        } else if (a == "--games") {
            int n;
            if (!value(v))
                return std::nullopt;
            if (!toNumber(v, n) || n < 1) {
                error = "--games needs a positive integer";
                return std::nullopt;
            }
            o.games = n;
        } else if (a == "--draws") {
            int n;
            if (!value(v))
                return std::nullopt;
            if (!toNumber(v, n) || n < 0) {
                error = "--draws needs a non-negative integer";
                return std::nullopt;
            }
            o.draws = n;
        } else if (a == "--video") {
            VideoOutcome out;
            if (!value(v))
                return std::nullopt;
            if (!parseVideoOutcome(v, out)) {
                error = "--video takes rewarded, skipped, failed or none";
                return std::nullopt;
            }
            o.video = v;
        } else if (a == "--clock") {
            if (!value(v))
                return std::nullopt;
            o.clock = parseDateTime(v, kIsoTimePattern);
            if (!o.clock) {
                error = "--clock takes a local date and time as \"YYYY-MM-DD HH:MM:SS\"";
                return std::nullopt;
            }
        } else if (a == "--advance-hours") {
            double h = 0;
            if (!value(v))
                return std::nullopt;
            if (!toNumber(v, h) || !(h >= -1e6 && h <= 1e6)) {
                error = "--advance-hours needs a number of hours, e.g. 13 or -2.5";
                return std::nullopt;
            }
            o.advanceHours = h;
        } else if (a == "--buy") {
            if (!value(v))
                return std::nullopt;
            if (v != "decor" && v != "upgrades") {
                error = "--buy takes decor or upgrades";
                return std::nullopt;
            }
            o.buy = v;
        } else if (a == "--size") {
            if (!value(v))
                return std::nullopt;
            size_t x = v.find('x');
            if (x == std::string_view::npos || !toNumber(v.substr(0, x), o.width) ||
                !toNumber(v.substr(x + 1), o.height) || o.width < 64 || o.height < 64) {
                error = "--size takes WIDTHxHEIGHT, e.g. 1280x720";
                return std::nullopt;
            }
            o.sizeGiven = true;
        } else if (a == "--screenshot-at") {
            int64_t f;
            if (i + 2 >= argc || !toNumber(std::string_view(argv[i + 1]), f) || f < 1) {
                error = "--screenshot-at takes a frame number (1 or more) and a file name";
                return std::nullopt;
            }
            o.screenshots.emplace_back(f, argv[i + 2]);
            i += 2;
        } else if (int used = parsePanelOption(a, i + 1 < argc ? argv[i + 1] : nullptr, o, error); used > 0) {
            i += used - 1;
        } else {
            if (used == 0)
                error = "unknown option: " + std::string(a);
            return std::nullopt;
        }
    }
    if (o.headless && !o.screenshots.empty()) {
        error = "--screenshot-at needs a window: it cannot be used with --headless";
        return std::nullopt;
    }
    if (o.draws > 0 && !o.autopilot) {
        error = "--draws needs --autopilot to press the roulette's controls";
        return std::nullopt;
    }
    if (!o.buy.empty() && !o.autopilot) {
        error = "--buy needs --autopilot: the bot does the buying";
        return std::nullopt;
    }
    if (o.headless && o.captureAt) {
        error = "--capture-at needs a window: headless there is no screen to read";
        return std::nullopt;
    }
    if (!o.watchFile.empty() && !o.watchName.empty()) {
        error = "--watch-file and --watch: one run at a time";
        return std::nullopt;
    }
    if (!o.watchFile.empty() && o.headless) {
        error = "--watch-file plays in the window: without one, check the proof with --verify";
        return std::nullopt;
    }
    if (o.games && !o.autopilot && o.inputFile.empty()) {
        error = "--games needs --autopilot (or an --input script) to play the games";
        return std::nullopt;
    }
    return o;
}

} // namespace tessaro::app
