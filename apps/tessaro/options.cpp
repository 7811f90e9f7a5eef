/*
 * Turns the command line into one Options value and builds the help text from the same table.
 * parseOptions looks each option up in kOptions, checks that its values are there and hands them
 * to the row's reader, which writes into Options or sets an error. Once the arguments are read,
 * kRules refuses the combinations that cannot go together. The first problem ends the parse with
 * an empty result and a message, which main prints ahead of the usage text. The tables are
 * constant and the parse keeps no state between calls, apart from the help text, which is built
 * once.
 */
#include "apps/tessaro/options.hpp"

#include <algorithm>
#include <charconv>

#include "platform/headless/headless_video.hpp"

namespace tessaro::app {

namespace {

// Strict reading: the whole text must be the number, so "12x", " 12", "+12" and an empty text all
// fail, and so does a value too large for T. An unsigned T refuses a minus sign too. On failure
// out is left as it was, so callers may only read an uninitialised variable after a true result.
template <class T> bool toNumber(std::string_view s, T& out) {
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

using Values = const std::string_view*;

// The readers most options share: a flag set, a text kept as given.
template <bool Options::*Flag> bool setFlag(Options& o, Values, std::string&) {
    o.*Flag = true;
    return true;
}
// The view is copied into the option's own string. An empty text is accepted, and giving the
// option again replaces the earlier text.
template <std::string Options::*Text> bool setText(Options& o, Values v, std::string&) {
    o.*Text = v[0];
    return true;
}

// The result is false whatever the message, so a reader can set its error and refuse in a single
// return, or at the end of an || chain.
bool fails(std::string& error, std::string why) {
    error = std::move(why);
    return false;
}

// Every option, in the order --help lists them. A help text's "\n" starts a line under the one before.
const OptionSpec kOptions[] = {
    {.name = "--headless",
     .help = "run without a window, on the simulated clock, as fast as possible; stops\n"
             "after 1000 frames unless --frames or --games says otherwise",
     .read = setFlag<&Options::headless>},
    {.name = "--data-dir",
     .argument = "DIR",
     .values = 1,
     .help = "where the saved progress lives (default: $XDG_DATA_HOME/tessaro)",
     .read = setText<&Options::dataDir>},
    {.name = "--seed",
     .argument = "N",
     .values = 1,
     .help = "random seed, 0 to 18446744073709551615 (default 1, or the seed of an\n"
             "--input file)",
     .read =
         [](Options& o, Values v, std::string& error) {
             uint64_t s;
             // The type does the range check: -1 is refused because an unsigned number takes no
             // sign, and 18446744073709551616 because it overflows.
             if (!toNumber(v[0], s))
                 return fails(error, "--seed needs a whole number from 0 to 18446744073709551615");
             o.seed = s;
             return true;
         }},
    {.name = "--frames",
     .argument = "N",
     .values = 1,
     .help = "stop after N frames",
     .read =
         [](Options& o, Values v, std::string& error) {
             int64_t n;
             // The sign is looked at only after a successful read, since n has no value before. 0
             // is accepted and differs from leaving the option out: a headless run then plays no
             // frame at all.
             if (!toNumber(v[0], n) || n < 0)
                 return fails(error, "--frames needs a non-negative integer");
             o.frames = n;
             return true;
         }},
    {.name = "--start",
     .help = "press the start control at the first frame",
     .read = setFlag<&Options::start>},
    {.name = "--input",
     .argument = "FILE",
     .values = 1,
     .help = "play a scripted input file (FRAME key down|up KEY, FRAME touch began|moved|ended X Y);\n"
             "keys as SDL names them in lower case: return, escape, space, p, tab, up",
     .read = setText<&Options::inputFile>},
    {.name = "--autopilot",
     .help = "steer by itself (and press start in every scene)",
     .read = setFlag<&Options::autopilot>},
    {.name = "--record",
     .argument = "FILE",
     .values = 1,
     .help = "write the seed and every input event, for --input",
     .read = setText<&Options::recordFile>},
    {.name = "--games",
     .argument = "N",
     .values = 1,
     .help = "with --autopilot: play N games (game over, restart) and exit",
     .read =
         [](Options& o, Values v, std::string& error) {
             int n;
             // 0 has to be refused here because the run's limits use a games count of 0 for "no
             // limit".
             if (!toNumber(v[0], n) || n < 1)
                 return fails(error, "--games needs a positive integer");
             o.games = n;
             return true;
         }},
    {.name = "--clock",
     .argument = "\"YYYY-MM-DD HH:MM:SS\"",
     .values = 1,
     .help = "the local time the game sees at start (default: the\n"
             "system clock)",
     .read =
         [](Options& o, Values v, std::string& error) {
             // A text that does not match the pattern leaves the clock empty, and the || then goes
             // on to set the message and return false.
             o.clock = parseDateTime(v[0], kIsoTimePattern);
             return o.clock || fails(error, "--clock takes a local date and time as \"YYYY-MM-DD HH:MM:SS\"");
         }},
    {.name = "--advance-hours",
     .argument = "H",
     .values = 1,
     .help = "move the game's clock H hours forward (or back) at every scene load",
     .read =
         [](Options& o, Values v, std::string& error) {
             double h = 0;
             // The range is written as a negated "inside" test so that NaN is refused as well:
             // from_chars reads "nan" as a number, and both comparisons are false for it. "inf"
             // falls outside the bounds.
             if (!toNumber(v[0], h) || !(h >= -1e6 && h <= 1e6))
                 return fails(error, "--advance-hours needs a number of hours, e.g. 13 or -2.5");
             o.advanceHours = h;
             return true;
         }},
    {.name = "--buy",
     .argument = "decor|upgrades",
     .values = 1,
     .help = "with --autopilot: spend the gems on the next decor or upgrade steps\n"
             "in the menu, before each game and after the last",
     .read =
         [](Options& o, Values v, std::string& error) {
             // The word is kept as text, and main compares it with the same two words to set up
             // the bot. An empty text stands for no buying, both there and in the rules below, so
             // it must not get through here.
             if (v[0] != "decor" && v[0] != "upgrades")
                 return fails(error, "--buy takes decor or upgrades");
             o.buy = v[0];
             return true;
         }},
    {.name = "--draws",
     .argument = "N",
     .values = 1,
     .help = "with --autopilot: buy up to N roulette draws in the menu, wearing each\n"
             "skin won, before each game and after the last",
     .read =
         [](Options& o, Values v, std::string& error) {
             int n;
             // 0 is accepted, and it passes without --autopilot because the rule below looks only
             // at counts above 0.
             if (!toNumber(v[0], n) || n < 0)
                 return fails(error, "--draws needs a non-negative integer");
             o.draws = n;
             return true;
         }},
    {.name = "--video",
     .argument = "OUTCOME",
     .values = 1,
     .help = "rewarded video: rewarded, skipped, failed or none (default none, or the\n"
             "--input file's)",
     .read =
         [](Options& o, Values v, std::string& error) {
             VideoOutcome out;
             // The parse serves only as a check and its outcome is dropped. The name is what is
             // kept: the run's setup parses it again, and a recording's header may write it out.
             if (!parseVideoOutcome(v[0], out))
                 return fails(error, "--video takes rewarded, skipped, failed or none");
             o.video = v[0];
             return true;
         }},
    {.name = "--server",
     .argument = "HOST[:PORT]",
     .values = 1,
     .help = "leaderboard server (default 127.0.0.1:4444)",
     .read =
         [](Options& o, Values v, std::string& error) {
             // Only an empty text is refused here, because main takes an empty server text to mean
             // that the option was not given. The host and the port are split and checked later,
             // when main reads the settings.
             if (v[0].empty())
                 return fails(error, "--server needs a host, e.g. --server 127.0.0.1:4444");
             o.server = v[0];
             return true;
         }},
    {.name = "--pseudo",
     .argument = "NAME",
     .values = 1,
     .help = "type NAME into the pseudo prompt when it shows",
     .read = setText<&Options::pseudo>},
    {.name = "--keys",
     .argument = "FILE",
     .values = 1,
     .help = "key settings (default: $XDG_CONFIG_HOME/tessaro/keys.conf)",
     .read = setText<&Options::keysFile>},
    {.name = "--friend",
     .argument = "NAME",
     .values = 1,
     .help = "after the games, add NAME as a friend from the leaderboard screen (repeatable)",
     .read =
         [](Options& o, Values v, std::string& error) {
             if (v[0].empty())
                 return fails(error, "--friend needs a pseudo");
             // Repeats add up in the order given, where most options keep just the last value.
             o.friends.emplace_back(v[0]);
             return true;
         }},
    {.name = "--sort",
     .argument = "N",
     .values = 1,
     .help = "after the games, press the N-th column header of the leaderboard screen: 1 A-Z,\n"
             "2 Z-A, 3 best, 4 average, 5 points (repeatable, pressed in order)",
     .read =
         [](Options& o, Values v, std::string& error) {
             int n;
             // Headers count from 1. The upper bound in the message comes from the constant, but
             // the list of names after it is written by hand and must follow any change to the
             // columns.
             if (!toNumber(v[0], n) || n < 1 || n > kTableHeaders)
                 return fails(error, "--sort takes a column header from 1 to " +
                                         std::to_string(kTableHeaders) +
                                         " (1 A-Z, 2 Z-A, 3 best, 4 average, 5 points)");
             o.sorts.push_back(n);
             return true;
         }},
    {.name = "--search",
     .argument = "TEXT",
     .values = 1,
     .help = "after the games, type TEXT into the leaderboard screen's search",
     .read =
         [](Options& o, Values v, std::string&) {
             o.search = std::string(v[0]);
             return true;
         }},
    {.name = "--screenshot-at",
     .argument = "FRAME FILE",
     .values = 2,
     .help = "write the rendered frame as PNG (window only; repeatable)",
     .read =
         [](Options& o, Values v, std::string& error) {
             int64_t f;
             // v[0] is the frame and v[1] the file name, which is not checked here. Frames count
             // from 1, so 0 is refused. Each use adds one more pair to the list.
             if (!toNumber(v[0], f) || f < 1)
                 return fails(error, "--screenshot-at takes a frame number (1 or more) and a file name");
             o.screenshots.emplace_back(f, v[1]);
             return true;
         },
     .missing = "--screenshot-at takes a frame number (1 or more) and a file name"},
    {.name = "--size",
     .argument = "WxH",
     .values = 1,
     .help = "window size (default: as the window was left, else 1280x720)",
     .read =
         [](Options& o, Values v, std::string& error) {
             // The text is cut at the first x: "1280x720" gives 1280 and 720, while "1280x720x2"
             // leaves "720x2" for the height and is refused. The numbers go straight into the
             // options, so a refusal can leave the width already changed; that does no harm
             // because parseOptions then returns no Options at all.
             size_t x = v[0].find('x');
             if (x == std::string_view::npos || !toNumber(v[0].substr(0, x), o.width) ||
                 !toNumber(v[0].substr(x + 1), o.height) || o.width < 64 || o.height < 64)
                 return fails(error, "--size takes WIDTHxHEIGHT, e.g. 1280x720");
             o.sizeGiven = true;
             return true;
         }},
    {.name = "--vsync",
     .help = "draw at the display's refresh rate (the game still steps every 10 ms)",
     .read = setFlag<&Options::vsync>},
    {.name = "--simulated-clock",
     .help = "window runs advance one simulated frame at a time (replays, tests)",
     .read = setFlag<&Options::simulatedClock>},
    {.name = "--log",
     .argument = "FILE",
     .values = 1,
     .help = "the debug log into FILE (default: $XDG_STATE_HOME/tessaro/tessaro.log)",
     .read = setText<&Options::logFile>},
    {.name = "--log-level",
     .argument = "LEVEL",
     .values = 1,
     .help = "the lowest level of the lines logged: debug, info, warning or error\n"
             "(default info, or debug with --verbose)",
     .read =
         [](Options& o, Values v, std::string& error) {
             LogLevel level;
             if (!parseLogLevel(v[0], level))
                 return fails(error, "--log-level takes debug, info, warning or error");
             // Left unset, the level is chosen when the log is made: debug with --verbose, else
             // info.
             o.logLevel = level;
             return true;
         }},
    {.name = "--verbose",
     .help = "also print the log on stderr, debug lines included",
     .read = setFlag<&Options::verbose>},
    {.name = "--settings",
     .argument = "LIST",
     .values = 1,
     .help = "before the first game, set through the settings screen, e.g.\n"
             "\"sensivity=2.5,sound=0,pausefinger=1,reverse=2\" (sensivity 1 to 6 by\n"
             "tenths; sound, pausefinger, showfps 0 or 1; reverse 1 normal,\n"
             "2 inverted)",
     .read =
         [](Options& o, Values v, std::string& error) {
             // The parser sets its own message on failure, so there is no call to fails here. The
             // options are touched only when the whole list was good.
             auto request = parseSettingsRequest(v[0], error);
             if (request)
                 o.settings = *request;
             return request.has_value();
         }},
    {.name = "--tutorial",
     .help = "on a fresh store the bot plays the whole tutorial (else it skips it)",
     .read = setFlag<&Options::tutorial>},
    {.name = "--trailer",
     .help = "filming: the show of skins and decors plays in every scene",
     .read = setFlag<&Options::trailer>},
    {.name = "--dev-tools",
     .help = "the developer's colour tool (DEV in the main menu) and the\n"
             "frame-rate readout",
     .read = setFlag<&Options::devTools>},
    {.name = "--capture-at",
     .argument = "FRAME",
     .values = 1,
     .help = "the bot presses the capture control at that frame (window only): the\n"
             "screen goes to screenshot.png in the data folder",
     .read =
         [](Options& o, Values v, std::string& error) {
             int64_t f = 0;
             if (!toNumber(v[0], f) || f < 1)
                 return fails(error, "--capture-at takes a frame number (1 or more)");
             o.captureAt = f;
             return true;
         }},
    {.name = "--screens",
     .help = "also print {\"screen\":NAME,\"frame\":F} each time another screen\n"
             "comes to answer the keys (where a script's presses land)",
     .read = setFlag<&Options::screens>},
    {.name = "--verify",
     .argument = "FILE",
     .values = 1,
     .help = "replay a run's proof (FILE, or - for standard input) in memory and print\n"
             "{\"verify\":\"ok\",\"score\":S,\"frames\":F} (exit 0), else\n"
             "{\"verify\":\"refused\",\"reason\":\"...\"} (exit 1)",
     .read =
         [](Options& o, Values v, std::string&) {
             // The name is kept as given, "-" included. main looks at whether this is set before
             // it opens a log or a data folder.
             o.verifyFile = std::string(v[0]);
             return true;
         }},
    {.name = "--watch-file",
     .argument = "FILE",
     .values = 1,
     .help = "play a run's proof in the window (the back control or a click ends it)",
     .read = setText<&Options::watchFile>},
    {.name = "--watch",
     .argument = "NAME",
     .values = 1,
     .help = "download NAME's verified run from --server and play it; with\n"
             "--headless, replay it and print {\"watch\":\"NAME\",\"score\":S,\"verified\":true}",
     .read =
         [](Options& o, Values v, std::string& error) {
             // An empty name must be refused: main and the rules below take an empty watch name to
             // mean that no run is to be watched.
             if (v[0].empty())
                 return fails(error, "--watch needs a pseudo");
             o.watchName = v[0];
             return true;
         }},
    {.name = "--version", .help = "the game's version", .read = setFlag<&Options::version>},
    {.name = "--help", .alias = "-h", .help = "this text", .read = setFlag<&Options::help>},
};

// What options refuse together, checked in this order once every option is read.
struct OptionRule {
    // True when the options break the rule, that is, when the launch must be refused. It is a
    // plain function pointer, so a rule's lambda cannot capture anything.
    bool (*broken)(const Options&);
    const char* error;
};
// Each test sees the finished Options, so the order on the command line does not matter: "--draws
// 3 --autopilot" and "--autopilot --draws 3" both pass. When several rules are broken, only the
// first one's message is shown.
const OptionRule kRules[] = {
    {[](const Options& o) { return o.headless && !o.screenshots.empty(); },
     "--screenshot-at needs a window: it cannot be used with --headless"},
    {[](const Options& o) { return o.draws > 0 && !o.autopilot; },
     "--draws needs --autopilot to press the roulette's controls"},
    {[](const Options& o) { return !o.buy.empty() && !o.autopilot; },
     "--buy needs --autopilot: the bot does the buying"},
    {[](const Options& o) { return o.headless && o.captureAt.has_value(); },
     "--capture-at needs a window: headless there is no screen to read"},
    {[](const Options& o) { return !o.watchFile.empty() && !o.watchName.empty(); },
     "--watch-file and --watch: one run at a time"},
    {[](const Options& o) { return !o.watchFile.empty() && o.headless; },
     "--watch-file plays in the window: without one, check the proof with --verify"},
    {[](const Options& o) { return o.games && !o.autopilot && o.inputFile.empty(); },
     "--games needs --autopilot (or an --input script) to play the games"},
};

// Names must match in full: "--head" and "--seed=5" are both unknown. The alias is compared only
// when the row has one, otherwise an empty argument would match the first row without an alias.
// The pointer leads into the constant table, so it stays good for the whole run; null means no
// such option.
const OptionSpec* findOption(std::string_view name) {
    for (const OptionSpec& spec : kOptions)
        if (name == spec.name || (!spec.alias.empty() && name == spec.alias))
            return &spec;
    return nullptr;
}

// Where a help text starts: the name and argument stand in the column before it.
constexpr size_t kHelpColumn = 24;

} // namespace

// A view of the table itself, not a copy. It stays valid as long as the program runs.
std::span<const OptionSpec> optionTable() {
    return kOptions;
}

// Reads a comma-separated list of key=value items, one per pass, cutting each from the front of
// the text. The first bad item ends it with a message and no result, so a caller never gets half a
// list. A key given twice keeps its last value.
std::optional<SettingsRequest> parseSettingsRequest(std::string_view text, std::string& error) {
    SettingsRequest r;
    while (!text.empty()) {
        // With no comma left, find gives npos and substr takes the rest as the last item.
        size_t comma = text.find(',');
        std::string_view item = text.substr(0, comma);
        // The text shrinks on every pass, which is what ends the loop. A trailing comma is
        // harmless: "sound=0," leaves an empty text after its one item. A leading or doubled comma
        // makes an item with an empty key, refused below as an unknown setting.
        text = comma == std::string_view::npos ? std::string_view{} : text.substr(comma + 1);
        // An item without "=" gets an empty value, which toNumber refuses, so "sound" alone ends
        // with the message that it takes 0 or 1. Only the first "=" splits: "sound=0=1" has the
        // value "0=1" and is refused too.
        size_t eq = item.find('=');
        std::string_view key = item.substr(0, eq),
                         value = eq == std::string_view::npos ? "" : item.substr(eq + 1);
        int flag = -1;
        if (key == "sensivity") {
            float s = 0;
            // Both ends are allowed. The negated test also turns away "nan", which would slip
            // through a test for too small or too large.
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
            // One check serves the three on/off settings, then the nested conditional picks the
            // field to write: "pausefinger=1" stores true in r.pausefinger. A new on/off key needs
            // both this condition and that choice extended, or it would land in showfps.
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
    // Each pass above either sets a field or returns, so it is an empty text that ends up here.
    if (r.empty()) {
        error = "--settings needs at least one setting, e.g. sound=0";
        return std::nullopt;
    }
    return r;
}

// The text is built on the first call and kept, so the reference returned stays valid for later
// calls.
const std::string& usageText() {
    static const std::string text = [] {
        std::string out = "Usage: tessaro [options]\n";
        for (const OptionSpec& spec : kOptions) {
            std::string head = "  " + std::string(spec.name);
            if (!spec.argument.empty())
                head += " " + std::string(spec.argument);
            // Pads the head up to the help column, or by two spaces when it is too long. "  --seed
            // N" has 10 characters and gets 14 spaces; the --clock head has 31 and gets 2, so its
            // help starts at 33 while its next line goes back to 24. The max also keeps the
            // unsigned subtraction from wrapping.
            out += head + std::string(std::max(kHelpColumn, head.size() + 2) - head.size(), ' ');
            // Copies the help character by character, indenting after each line break so that a
            // continued text stays in its column.
            for (char c : spec.help)
                out += c == '\n' ? "\n" + std::string(kHelpColumn, ' ') : std::string(1, c);
            out += "\n";
        }
        return out;
    }();
    return text;
}

// On refusal the result is empty and error holds the reason; on success error is not written. The
// count starts at 1 because argv[0] is the program's own name.
std::optional<Options> parseOptions(int argc, char** argv, std::string& error) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string_view name = argv[i];
        const OptionSpec* spec = findOption(name);
        if (!spec) {
            error = "unknown option: " + std::string(name);
            return std::nullopt;
        }
        // The last value would stand at i + values, which must be below argc. "--seed 5" has argc
        // 3 and needs index 2, so it passes; "--screenshot-at 10" also has argc 3 but needs index
        // 3, and is refused. This must come before the values are read from argv.
        if (i + spec->values >= argc) {
            error = spec->missing.empty() ? "option " + std::string(name) + " needs a value"
                                          : std::string(spec->missing);
            return std::nullopt;
        }
        // Two slots are enough for the largest count in the table; an option with three values
        // needs this array made longer. A value is taken whatever it looks like, so "--pseudo
        // --help" sets the pseudo to "--help". The views point into argv, and readers copy what
        // they keep.
        std::string_view values[2];
        for (int k = 0; k < spec->values; ++k)
            values[k] = argv[i + 1 + k];
        if (!spec->read(o, values, error))
            return std::nullopt;
        // Steps over the values just read; the loop's own increment then passes the option's name.
        i += spec->values;
    }
    // The rules run before main looks at --help or --version, so "--help --draws 3" without
    // --autopilot is refused rather than answered with the help alone.
    for (const OptionRule& rule : kRules) {
        if (rule.broken(o)) {
            error = rule.error;
            return std::nullopt;
        }
    }
    return o;
}

} // namespace tessaro::app
