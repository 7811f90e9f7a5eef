/*
 * Turns the command line into a ServerSettings and writes the --help text, both from one static
 * table of options. parseArguments finds an option in the table and passes its value to that
 * option's reader, which stores the checked value or sets an error and returns false. helpText
 * walks the same table and takes the defaults from a fresh ServerSettings, so a new option needs a
 * table entry and no change to either function. Two further functions derive defaults from the
 * machine: the verifier's path and the number of event loops.
 */
#include "server/settings.hpp"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <filesystem>
#include <thread>
#include <type_traits>
#include <unistd.h>

#include "platform/net.hpp"

namespace tessaro::server {

namespace {

// Takes a whole decimal number within low and high, both included; out is left alone on failure,
// so a caller's value survives a refusal.
bool readNumber(const std::string& text, int64_t low, int64_t high, int64_t& out) {
    int64_t value = 0;
    auto r = std::from_chars(text.data(), text.data() + text.size(), value);
    // The end pointer must reach the end of the text, so "80x" is refused although from_chars
    // reads 80 from it. An empty text, a leading space or a "+" gives an error code, and so does a
    // number too large for 64 bits.
    if (r.ec != std::errc() || r.ptr != text.data() + text.size() || value < low || value > high)
        return false;
    out = value;
    return true;
}

// "127.0.0.1:9100" or "[::1]:9100".
bool readEndpoint(const std::string& text, std::string& address, uint16_t& port) {
    // The last colon parts address from port: "[::1]:9100" gives "[::1]" and "9100". In "[::1]",
    // with no port, the last colon lies inside the brackets; the host becomes "[:", which still
    // holds a colon without being bracketed and is refused.
    size_t colon = text.rfind(':');
    if (colon == std::string::npos)
        return false;
    std::string host = text.substr(0, colon);
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    else if (host.find(':') != std::string::npos)
        return false; // an IPv6 address needs its brackets
    int64_t n = 0;
    // Port 0 passes here, as it does for --port.
    if (!readNumber(text.substr(colon + 1), 0, 65535, n) || !NetAddress::parse(host))
        return false;
    // Both results are written after all the checks, so a refused endpoint changes neither
    // setting.
    address = host;
    port = static_cast<uint16_t>(n);
    return true;
}

// "VERSION=PATH", or a PATH for every other version: a path holds a "/" before any "=" of its own.
bool readVerifier(const std::string& text, VerifierChoice& out) {
    // "1.2=/opt/tessaro" has its "=" at 3 and its "/" at 4, so it names version 1.2.
    // "/opt/a=b/tessaro" has its "/" first and is a path as a whole. A relative path with "=" in
    // its first part needs "./" before it to be read as a path.
    const size_t equals = text.find('=');
    const size_t slash = text.find('/');
    if (equals != std::string::npos && (slash == std::string::npos || equals < slash)) {
        out.version = text.substr(0, equals);
        out.path = text.substr(equals + 1);
        // An empty version is how the plain PATH form is marked, so "=PATH" must not pass as a
        // version of its own.
        if (out.version.empty() || out.version.size() > 64)
            return false;
        // Printable ASCII without the space, 0x21 to 0x7E.
        for (char c : out.version)
            if (c < 0x21 || c > 0x7E)
                return false;
    } else {
        out.version.clear();
        out.path = text;
    }
    if (out.path.empty())
        return false;
    // Run by its path, never looked up in PATH: a relative one is taken from where the server starts.
    std::error_code ec;
    // Resolved while the arguments are read, so a later change of working directory does not move
    // it. On an error the path stays as given. The normal form drops "." and ".." by text alone,
    // without following links: "bin/../tessaro" read in /srv becomes /srv/tessaro.
    auto absolute = std::filesystem::absolute(out.path, ec);
    if (!ec)
        out.path = absolute.lexically_normal().string();
    return true;
}

} // namespace

// Finds the running executable through the /proc link, not through the name it was started by;
// where that link can't be read, the bare name is all that is left.
std::string defaultVerifierPath() {
    std::error_code ec;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec)
        return "tessaro";
    const auto beside = self.parent_path() / "tessaro";
    // For /build/server/tessaro-server this gives /build/apps/tessaro.
    const auto built = (self.parent_path() / ".." / "apps" / "tessaro").lexically_normal();
    // The build tree's program is chosen when it can be executed and the one beside can't. If
    // neither can, the path beside is returned all the same, so the result is no proof that a
    // program is there.
    if (::access(beside.c_str(), X_OK) != 0 && ::access(built.c_str(), X_OK) == 0)
        return built.string();
    return beside.string();
}

// hardware_concurrency() may return 0 when the count is unknown; the lower bound turns that, and a
// single thread, into 1. Six threads give 3, sixteen give 8 and are cut to 4.
int defaultIoThreads() {
    return std::clamp(static_cast<int>(std::thread::hardware_concurrency()) / 2, 1, 4);
}

namespace {

// The readers and defaults most options share: a number within bounds, a setting's value as --help shows it.
template <auto Member, int64_t Low, int64_t High>
bool readBounded(std::string_view option, const std::string& value, ParsedArguments& p) {
    // Read as 64 bits and checked against the bounds before the cast below, so the bounds in the
    // table must fit the member's own type: 65535 is the most that the 16-bit port can take.
    int64_t n = 0;
    if (!readNumber(value, Low, High, n)) {
        p.error = std::string(option) + " wants a number from " + std::to_string(Low) + " to " +
                  std::to_string(High);
        return false;
    }
    p.settings.*Member = static_cast<std::remove_reference_t<decltype(p.settings.*Member)>>(n);
    return true;
}
// A template over the member, so that each instance is a plain function whose address fits the
// table's shownDefault pointer.
template <auto Member> std::string shownNumber(const ServerSettings& d) {
    return std::to_string(d.*Member);
}
// The text counterpart of shownNumber, for settings that are strings already.
template <auto Member> std::string shownText(const ServerSettings& d) {
    return d.*Member;
}
// For options whose default is no value at all: an endpoint that isn't served, or a flag that
// isn't given.
std::string shownOff(const ServerSettings&) {
    return "off";
}

// Lets a reader refuse its value in one return statement. The text must not be empty, since an
// empty error means that the arguments can be used.
bool fails(ParsedArguments& p, std::string why) {
    p.error = std::move(why);
    return false;
}

// Every option, in the order --help lists them.
const ServerOption kOptions[] = {
    {.name = "--bind",
     .argument = "ADDRESS",
     .help = "numeric IPv4 or IPv6 address to listen on",
     .shownDefault = shownText<&ServerSettings::bind>,
     .read =
         [](std::string_view, const std::string& value, ParsedArguments& p) {
             // Parsed as a check and kept as text; a host name such as "localhost" is not numeric.
             if (!NetAddress::parse(value))
                 return fails(p, "--bind wants a numeric address, not " + value);
             p.settings.bind = value;
             return true;
         }},
    {.name = "--port",
     .argument = "N",
     .help = "TCP port, 0 for any free port",
     .shownDefault = shownNumber<&ServerSettings::port>,
     .read = readBounded<&ServerSettings::port, 0, 65535>},
    {.name = "--db",
     .argument = "FILE|URI",
     .help = "SQLite file holding the scores, or a postgresql:// URI",
     .shownDefault = shownText<&ServerSettings::db>,
     .read =
         [](std::string_view, const std::string& value, ParsedArguments& p) {
             // Nothing but emptiness is checked here; whether the file or URI can be opened shows
             // when the store is opened.
             if (value.empty())
                 return fails(p, "--db wants a file name");
             p.settings.db = value;
             return true;
         }},
    {.name = "--version-text",
     .argument = "TEXT",
     .help = "the reply to \"v\": the current game version",
     .shownDefault = shownText<&ServerSettings::versionText>,
     .read =
         [](std::string_view, const std::string& value, ParsedArguments& p) {
             // The limit counts bytes, not characters, so a text outside ASCII reaches it sooner.
             if (value.empty() || value.size() > 64)
                 return fails(p, "--version-text wants 1 to 64 bytes");
             p.settings.versionText = value;
             return true;
         }},
    {.name = "--table-size",
     .argument = "N",
     .help = "rows in the reply to \"s\", 1 to 10000, within 1 MiB",
     .shownDefault = shownNumber<&ServerSettings::tableSize>,
     .read = readBounded<&ServerSettings::tableSize, 1, 10000>},
    {.name = "--max-connections",
     .argument = "N",
     .help = "connections served at once; more are closed",
     .shownDefault = shownNumber<&ServerSettings::maxConnections>,
     .read = readBounded<&ServerSettings::maxConnections, 1, 100000>},
    {.name = "--max-connections-per-address",
     .argument = "N",
     .help = "connections one address (an IPv6 /64) may hold at once; more are closed",
     .shownDefault = shownNumber<&ServerSettings::maxConnectionsPerAddress>,
     .read = readBounded<&ServerSettings::maxConnectionsPerAddress, 1, 100000>},
    {.name = "--read-timeout-ms",
     .argument = "N",
     .help = "time a client has to send a whole request or take a reply",
     .shownDefault = shownNumber<&ServerSettings::readTimeoutMs>,
     .read = readBounded<&ServerSettings::readTimeoutMs, 10, 600000>},
    {.name = "--upload-rate",
     .argument = "N",
     .help = "uploads, proofs and watches per address (an IPv6 /64) per minute; more close the connection",
     .shownDefault = shownNumber<&ServerSettings::uploadRate>,
     .read = readBounded<&ServerSettings::uploadRate, 1, 1000000>},
    {.name = "--max-score",
     .argument = "N",
     .help = "best scores and averages above this are refused",
     .shownDefault = shownNumber<&ServerSettings::maxScore>,
     .read = readBounded<&ServerSettings::maxScore, 1, INT32_MAX>},
    {.name = "--resend-window-s",
     .argument = "N",
     .help = "seconds in which a first upload sent again from its address gets the id it was given, 0: never",
     .shownDefault = shownNumber<&ServerSettings::resendWindowS>,
     .read = readBounded<&ServerSettings::resendWindowS, 0, 86400>},
    {.name = "--metrics",
     .argument = "ADDRESS:PORT",
     .help = "serve Prometheus text at /metrics ([::1]:9100 for IPv6)",
     .shownDefault = shownOff,
     .read =
         [](std::string_view, const std::string& value, ParsedArguments& p) {
             // readEndpoint writes straight into the settings, which is sound because it writes
             // nothing when it refuses.
             if (!readEndpoint(value, p.settings.metricsBind, p.settings.metricsPort))
                 return fails(
                     p, "--metrics wants ADDRESS:PORT with a numeric address ([::1]:9100 for IPv6), not " +
                            value);
             return true;
         }},
    {.name = "--table-refresh-ms",
     .argument = "N",
     .help = "how often the table is read again from the store",
     .shownDefault = shownNumber<&ServerSettings::tableRefreshMs>,
     .read = readBounded<&ServerSettings::tableRefreshMs, 10, 3'600'000>},
    {.name = "--max-batch",
     .argument = "N",
     .help = "uploads committed in one transaction at most",
     .shownDefault = shownNumber<&ServerSettings::maxBatch>,
     .read = readBounded<&ServerSettings::maxBatch, 1, 1024>},
    {.name = "--io-threads",
     .argument = "N",
     .help = "event loops serving the connections, 1 to 64 (on PostgreSQL, each with a database connection)",
     .shownDefault = shownNumber<&ServerSettings::ioThreads>,
     .read = readBounded<&ServerSettings::ioThreads, 1, 64>},
    {.name = "--proofs",
     .argument = "off|verify|require",
     .help = "run proofs: refused; verified and marked in the \"t\" table; or only verified rows listed",
     .shownDefault = [](const ServerSettings& d) { return std::string(describe(d.proofs)); },
     .read =
         [](std::string_view, const std::string& value, ParsedArguments& p) {
             // An unknown word yields no mode, and the default stays in place.
             auto mode = readProofMode(value);
             if (!mode)
                 return fails(p, "--proofs wants off, verify or require, not " + value);
             p.settings.proofs = *mode;
             return true;
         }},
    {.name = "--verifier",
     .argument = "[VERSION=]PATH",
     .help =
         "the program replaying proofs (PATH --verify -), for that game version or every other; repeatable",
     .shownDefault = [](const ServerSettings&) { return std::string("tessaro beside tessaro-server"); },
     .read =
         [](std::string_view, const std::string& value, ParsedArguments& p) {
             VerifierChoice choice;
             if (!readVerifier(value, choice))
                 return fails(p, "--verifier wants PATH or VERSION=PATH, not " + value);
             // Other options given twice keep the last value, but verifiers add up, so two for one
             // version would leave the choice open. The empty version takes part in the
             // comparison: two plain PATHs clash, while "1.0=/a" and "/b" stand side by side.
             for (const VerifierChoice& c : p.settings.verifiers)
                 if (c.version == choice.version)
                     return fails(p, choice.version.empty()
                                         ? "--verifier PATH (for every other version) is given twice"
                                         : "--verifier " + choice.version + "=... is given twice");
             p.settings.verifiers.push_back(std::move(choice));
             return true;
         }},
    {.name = "--verify-workers",
     .argument = "N",
     .help = "verifier processes at once, 1 to 64",
     .shownDefault = shownNumber<&ServerSettings::verifyWorkers>,
     .read = readBounded<&ServerSettings::verifyWorkers, 1, 64>},
    {.name = "--verify-queue",
     .argument = "N",
     .help = "proofs waiting for a verifier; more are answered busy",
     .shownDefault = shownNumber<&ServerSettings::verifyQueue>,
     .read = readBounded<&ServerSettings::verifyQueue, 0, 10000>},
    {.name = "--verify-timeout-ms",
     .argument = "N",
     .help = "a verifier's wall-clock time, and its CPU time rounded up",
     .shownDefault = shownNumber<&ServerSettings::verifyTimeoutMs>,
     .read = readBounded<&ServerSettings::verifyTimeoutMs, 100, 3'600'000>},
    {.name = "--verify-memory-mib",
     .argument = "N",
     .help = "a verifier's address space in MiB, 0 for no limit",
     .shownDefault = shownNumber<&ServerSettings::verifyMemoryMiB>,
     .read = readBounded<&ServerSettings::verifyMemoryMiB, 0, 1'048'576>},
    {.name = "--version",
     .takesValue = false,
     .help = "print the server's version and stop",
     .shownDefault = shownOff,
     .read = [](std::string_view, const std::string&, ParsedArguments& p) { return p.version = true; }},
    {.name = "--help",
     .alias = "-h",
     .takesValue = false,
     .help = "this text",
     .shownDefault = shownOff,
     .read = [](std::string_view, const std::string&, ParsedArguments& p) { return p.help = true; }},
};

// Exact names only: neither "--por" nor "--port=80" matches "--port". The test for an empty alias
// keeps an empty argument from matching the first option that has none. The pointer returned is
// into the static table and stays valid.
const ServerOption* findOption(const std::string& name) {
    for (const ServerOption& o : kOptions)
        if (name == o.name || (!o.alias.empty() && name == o.alias))
            return &o;
    return nullptr;
}

// Where a help text starts, unless the name and argument before it are longer.
constexpr size_t kHelpColumn = 26;

} // namespace

// The span views the static table, so it may be kept for as long as the program runs.
std::span<const ServerOption> optionTable() {
    return kOptions;
}

std::string helpText() {
    // Default-constructed, so the help shows the defaults in ServerSettings itself and not what
    // the command line has set.
    const ServerSettings d;
    std::string out = "Usage: tessaro-server [options]\n"
                      "The Tessaro leaderboard score server. Logs go to standard error.\n\nOptions:\n";
    for (const ServerOption& o : kOptions) {
        std::string head = "  " + std::string(o.name);
        if (!o.argument.empty())
            head += " " + std::string(o.argument);
        // "  --port N" is 10 characters and is padded to column 26. "
        // --max-connections-per-address N" is 33, past the column, so it becomes 34: at least one
        // space always parts it from its help.
        head.resize(std::max(kHelpColumn, head.size() + 1), ' ');
        out += head + std::string(o.help) + " (default " + o.shownDefault(d) + ")\n";
    }
    return out;
}

// Expects the arguments without the program's name, as the first is already looked up as an
// option. Stops at the first error, with the settings read so far left in the result, so error
// must be checked before they are used. --help and --version just set their flags, and the
// arguments after them are still checked.
ParsedArguments parseArguments(const std::vector<std::string>& arguments) {
    ParsedArguments parsed;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& name = arguments[i];
        const ServerOption* option = findOption(name);
        if (!option) {
            parsed.error = (name.rfind("--", 0) == 0 ? "unknown option " : "unknown argument ") + name;
            return parsed;
        }
        // Tested before the index moves on, so the last argument can't be read past the end.
        // Whatever follows is the value, even with a dash in front: "-5" reaches the option's
        // reader, which refuses it by its bounds.
        if (option->takesValue && i + 1 >= arguments.size()) {
            parsed.error = name + " needs a value";
            return parsed;
        }
        // Both sides of the choice below are then existing strings, and the reader's reference
        // binds to one of them without a copy.
        static const std::string none;
        // The index advances only for an option that takes a value. The table's name is passed on,
        // not the one typed, and the reader has already set the error when it returns false.
        if (!option->read(option->name, option->takesValue ? arguments[++i] : none, parsed))
            return parsed;
    }
    return parsed;
}

} // namespace tessaro::server
