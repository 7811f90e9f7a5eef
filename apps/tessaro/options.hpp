#pragma once
// Command-line options of tessaro.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "apps/tessaro/settings_request.hpp"
#include "platform/calendar.hpp"
#include "platform/util/log.hpp"

namespace tessaro::app {

struct Options {
    bool headless = false;
    std::string dataDir;
    std::optional<uint64_t> seed;
    std::optional<int64_t> frames;
    bool start = false;
    std::string inputFile;
    bool autopilot = false;
    std::string recordFile;
    std::optional<int> games;
    int draws = 0;
    std::optional<std::string> video; // not given: none, or the --input file's
    std::string server;               // HOST[:PORT]
    std::string pseudo;
    std::string logFile;
    bool verbose = false;
    std::optional<LogLevel> logLevel; // --log-level: else debug with --verbose, info without
    bool simulatedClock = false;
    std::vector<std::pair<int64_t, std::string>> screenshots;
    int width = 1280, height = 720;
    bool sizeGiven = false; // --size: else the window opens as it was left
    bool vsync = false;
    std::string keysFile; // --keys: else the key settings of the config folder
    // The leaderboard screen, after the games: friends to add, headers to press (1 to kTableHeaders, in
    // order), a search to type.
    std::vector<std::string> friends;
    std::vector<int> sorts;
    std::optional<std::string> search;
    bool help = false;
    bool version = false;
    // The game's own panels and tools.
    SettingsRequest settings; // --settings: written through the settings screen before the first game
    bool tutorial = false;    // --tutorial: the bot plays a first game through the whole tutorial
    std::optional<LocalDateTime> clock; // --clock: the local time the game sees at start
    std::optional<double> advanceHours; // --advance-hours: the clock's step between scene loads
    std::string buy;                    // --buy: what the bot spends its gems on (decor, upgrades)
    std::optional<int64_t> captureAt;   // --capture-at: the bot presses the capture control at that frame
    bool trailer = false;               // --trailer: the filming show of skins and decors plays
    bool devTools = false;              // --dev-tools: the developer's colour tool in the main menu
    bool screens = false;               // --screens: a line each time another screen answers the keys
    // A run's proof to check (a file, or "-" for standard input); one to watch from a file, or a
    // player's verified one downloaded from the server.
    std::optional<std::string> verifyFile;
    std::string watchFile;
    std::string watchName;
};

// The leaderboard screen's column headers that --sort presses, left to right.
inline constexpr int kTableHeaders = 5;

// Frames a headless run without --frames or --games plays before it stops (10 s of game time).
inline constexpr int64_t kDefaultHeadlessFrames = 1000;

// One option: its name, what follows it, its --help text and how it is read. parseOptions, usageText and
// the README's check all come from the one table of them.
struct OptionSpec {
    std::string_view name;     // "--seed"
    std::string_view alias;    // another name it answers to ("-h"), not listed
    std::string_view argument; // what --help shows after the name ("N", "FRAME FILE"); empty: a flag
    int values = 0;            // the words it takes after its name
    std::string_view help;     // a "\n" starts a line under the one before
    // Reads its values into the options; false, with the error for the user, when they cannot be used.
    bool (*read)(Options& o, const std::string_view* values, std::string& error) = nullptr;
    std::string_view missing; // the error when its values are missing; empty: "option NAME needs a value"
};
std::span<const OptionSpec> optionTable();

// Returns the options, or an error text for the user.
std::optional<Options> parseOptions(int argc, char** argv, std::string& error);
const std::string& usageText(); // every option of the table, for --help

} // namespace tessaro::app
