#include "server/settings.hpp"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <iterator>
#include <thread>
#include <unistd.h>

#include "platform/net.hpp"

namespace tessaro::server {

namespace {

bool readNumber(const std::string& text, int64_t low, int64_t high, int64_t& out) {
    int64_t value = 0;
    auto r = std::from_chars(text.data(), text.data() + text.size(), value);
    if (r.ec != std::errc() || r.ptr != text.data() + text.size() || value < low || value > high)
        return false;
    out = value;
    return true;
}

// "127.0.0.1:9100" or "[::1]:9100".
bool readEndpoint(const std::string& text, std::string& address, uint16_t& port) {
    size_t colon = text.rfind(':');
    if (colon == std::string::npos)
        return false;
    std::string host = text.substr(0, colon);
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    else if (host.find(':') != std::string::npos)
        return false; // an IPv6 address needs its brackets
    int64_t n = 0;
    if (!readNumber(text.substr(colon + 1), 0, 65535, n) || !NetAddress::parse(host))
        return false;
    address = host;
    port = static_cast<uint16_t>(n);
    return true;
}

// "VERSION=PATH", or a PATH for every other version: a path holds a "/" before any "=" of its own.
bool readVerifier(const std::string& text, VerifierChoice& out) {
    const size_t equals = text.find('=');
    const size_t slash = text.find('/');
    if (equals != std::string::npos && (slash == std::string::npos || equals < slash)) {
        out.version = text.substr(0, equals);
        out.path = text.substr(equals + 1);
        if (out.version.empty() || out.version.size() > 64)
            return false;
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
    auto absolute = std::filesystem::absolute(out.path, ec);
    if (!ec)
        out.path = absolute.lexically_normal().string();
    return true;
}

} // namespace

std::string defaultVerifierPath() {
    std::error_code ec;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec)
        return "tessaro";
    const auto beside = self.parent_path() / "tessaro";
    const auto built = (self.parent_path() / ".." / "apps" / "tessaro").lexically_normal();
    if (::access(beside.c_str(), X_OK) != 0 && ::access(built.c_str(), X_OK) == 0)
        return built.string();
    return beside.string();
}

int defaultIoThreads() {
    return std::clamp(static_cast<int>(std::thread::hardware_concurrency()) / 2, 1, 4);
}

std::string helpText() {
    ServerSettings d;
    auto line = [](const char* option, const char* what, const std::string& value) {
        std::string s = "  ";
        s += option;
        do
            s += ' ';
        while (s.size() < 26);
        return s + what + " (default " + value + ")\n";
    };
    std::string out = "Usage: tessaro-server [options]\n"
                      "The Tessaro leaderboard score server. Logs go to standard error.\n\nOptions:\n";
    out += line("--bind ADDRESS", "numeric IPv4 or IPv6 address to listen on", d.bind);
    out += line("--port N", "TCP port, 0 for any free port", std::to_string(d.port));
    out += line("--db FILE|URI", "SQLite file holding the scores, or a postgresql:// URI", d.db);
    out += line("--version-text TEXT", "the reply to \"v\": the current game version", d.versionText);
    out += line("--table-size N", "rows in the reply to \"s\", 1 to 10000, within 1 MiB",
                std::to_string(d.tableSize));
    out += line("--max-connections N", "connections served at once; more are closed",
                std::to_string(d.maxConnections));
    out += line("--max-connections-per-address N",
                "connections one address (an IPv6 /64) may hold at once; more are closed",
                std::to_string(d.maxConnectionsPerAddress));
    out += line("--read-timeout-ms N", "time a client has to send a whole request or take a reply",
                std::to_string(d.readTimeoutMs));
    out += line("--upload-rate N",
                "uploads, proofs and watches per address (an IPv6 /64) per minute; more close the connection",
                std::to_string(d.uploadRate));
    out +=
        line("--max-score N", "best scores and averages above this are refused", std::to_string(d.maxScore));
    out += line("--resend-window-s N",
                "seconds in which a first upload sent again from its address gets the id it was given, "
                "0: never",
                std::to_string(d.resendWindowS));
    out += line("--metrics ADDRESS:PORT", "serve Prometheus text at /metrics ([::1]:9100 for IPv6)", "off");
    out += line("--table-refresh-ms N", "how often the table is read again from the store",
                std::to_string(d.tableRefreshMs));
    out += line("--max-batch N", "uploads committed in one transaction at most", std::to_string(d.maxBatch));
    out +=
        line("--io-threads N",
             "event loops serving the connections, 1 to 64 (on PostgreSQL, each with a database connection)",
             std::to_string(d.ioThreads));
    out += line("--proofs off|verify|require",
                "run proofs: refused; verified and marked in the \"t\" table; or only verified rows listed",
                describe(d.proofs));
    out += line("--verifier [VERSION=]PATH",
                "the program replaying proofs (PATH --verify -), for that game version or every other; "
                "repeatable",
                "tessaro beside tessaro-server");
    out += line("--verify-workers N", "verifier processes at once, 1 to 64", std::to_string(d.verifyWorkers));
    out += line("--verify-queue N", "proofs waiting for a verifier; more are answered busy",
                std::to_string(d.verifyQueue));
    out += line("--verify-timeout-ms N", "a verifier's wall-clock time, and its CPU time rounded up",
                std::to_string(d.verifyTimeoutMs));
    out += line("--verify-memory-mib N", "a verifier's address space in MiB, 0 for no limit",
                std::to_string(d.verifyMemoryMiB));
    out += line("--version", "print the server's version and stop", "off");
    out += line("--help", "this text", "off");
    return out;
}

ParsedArguments parseArguments(const std::vector<std::string>& arguments) {
    ParsedArguments parsed;
    ServerSettings& s = parsed.settings;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& option = arguments[i];
        if (option == "--help" || option == "-h") {
            parsed.help = true;
            continue;
        }
        if (option == "--version") {
            parsed.version = true;
            continue;
        }
        static const char* const known[] = {"--bind",
                                            "--port",
                                            "--db",
                                            "--version-text",
                                            "--table-size",
                                            "--max-connections",
                                            "--max-connections-per-address",
                                            "--read-timeout-ms",
                                            "--upload-rate",
                                            "--max-score",
                                            "--resend-window-s",
                                            "--metrics",
                                            "--table-refresh-ms",
                                            "--max-batch",
                                            "--io-threads",
                                            "--proofs",
                                            "--verifier",
                                            "--verify-workers",
                                            "--verify-queue",
                                            "--verify-timeout-ms",
                                            "--verify-memory-mib"};
        if (std::find(std::begin(known), std::end(known), option) == std::end(known)) {
            parsed.error = (option.rfind("--", 0) == 0 ? "unknown option " : "unknown argument ") + option;
            return parsed;
        }
        if (i + 1 >= arguments.size()) {
            parsed.error = option + " needs a value";
            return parsed;
        }
        const std::string& value = arguments[++i];
        int64_t n = 0;
        auto number = [&](int64_t low, int64_t high) {
            if (readNumber(value, low, high, n))
                return true;
            parsed.error =
                option + " wants a number from " + std::to_string(low) + " to " + std::to_string(high);
            return false;
        };
        if (option == "--bind") {
            if (!NetAddress::parse(value)) {
                parsed.error = "--bind wants a numeric address, not " + value;
                return parsed;
            }
            s.bind = value;
        } else if (option == "--port") {
            if (!number(0, 65535))
                return parsed;
            s.port = static_cast<uint16_t>(n);
        } else if (option == "--db") {
            if (value.empty()) {
                parsed.error = "--db wants a file name";
                return parsed;
            }
            s.db = value;
        } else if (option == "--version-text") {
            if (value.empty() || value.size() > 64) {
                parsed.error = "--version-text wants 1 to 64 bytes";
                return parsed;
            }
            s.versionText = value;
        } else if (option == "--table-size") {
            if (!number(1, 10000))
                return parsed;
            s.tableSize = static_cast<int>(n);
        } else if (option == "--max-connections") {
            if (!number(1, 100000))
                return parsed;
            s.maxConnections = static_cast<int>(n);
        } else if (option == "--max-connections-per-address") {
            if (!number(1, 100000))
                return parsed;
            s.maxConnectionsPerAddress = static_cast<int>(n);
        } else if (option == "--read-timeout-ms") {
            if (!number(10, 600000))
                return parsed;
            s.readTimeoutMs = static_cast<int>(n);
        } else if (option == "--upload-rate") {
            if (!number(1, 1000000))
                return parsed;
            s.uploadRate = static_cast<int>(n);
        } else if (option == "--max-score") {
            if (!number(1, INT32_MAX))
                return parsed;
            s.maxScore = static_cast<int32_t>(n);
        } else if (option == "--resend-window-s") {
            if (!number(0, 86400))
                return parsed;
            s.resendWindowS = static_cast<int>(n);
        } else if (option == "--metrics") {
            if (!readEndpoint(value, s.metricsBind, s.metricsPort)) {
                parsed.error =
                    "--metrics wants ADDRESS:PORT with a numeric address ([::1]:9100 for IPv6), not " + value;
                return parsed;
            }
        } else if (option == "--table-refresh-ms") {
            if (!number(10, 3'600'000))
                return parsed;
            s.tableRefreshMs = static_cast<int>(n);
        } else if (option == "--max-batch") {
            if (!number(1, 1024))
                return parsed;
            s.maxBatch = static_cast<int>(n);
        } else if (option == "--io-threads") {
            if (!number(1, 64))
                return parsed;
            s.ioThreads = static_cast<int>(n);
        } else if (option == "--proofs") {
            auto mode = readProofMode(value);
            if (!mode) {
                parsed.error = "--proofs wants off, verify or require, not " + value;
                return parsed;
            }
            s.proofs = *mode;
        } else if (option == "--verifier") {
            VerifierChoice choice;
            if (!readVerifier(value, choice)) {
                parsed.error = "--verifier wants PATH or VERSION=PATH, not " + value;
                return parsed;
            }
            for (const VerifierChoice& c : s.verifiers) {
                if (c.version == choice.version) {
                    parsed.error = choice.version.empty()
                                       ? "--verifier PATH (for every other version) is given twice"
                                       : "--verifier " + choice.version + "=... is given twice";
                    return parsed;
                }
            }
            s.verifiers.push_back(std::move(choice));
        } else if (option == "--verify-workers") {
            if (!number(1, 64))
                return parsed;
            s.verifyWorkers = static_cast<int>(n);
        } else if (option == "--verify-queue") {
            if (!number(0, 10000))
                return parsed;
            s.verifyQueue = static_cast<int>(n);
        } else if (option == "--verify-timeout-ms") {
            if (!number(100, 3'600'000))
                return parsed;
            s.verifyTimeoutMs = static_cast<int>(n);
        } else if (option == "--verify-memory-mib") {
            if (!number(0, 1'048'576))
                return parsed;
            s.verifyMemoryMiB = static_cast<int>(n);
        } else {
            parsed.error = "unknown option " + option;
            return parsed;
        }
    }
    return parsed;
}

} // namespace tessaro::server
