#pragma once
// The score server's settings and its command line.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "server/proof.hpp"

namespace tessaro::server {

// Half the machine's hardware threads, 1 to 4: the writer threads and the store need the rest.
int defaultIoThreads();

struct ServerSettings {
    std::string bind = "127.0.0.1";
    uint16_t port = 4444;                 // 0: any free port (tests)
    std::string db = "tessaro-scores.db"; // a SQLite file, or a postgresql:// URI
    std::string versionText = "1.0";
    int tableSize = 100;
    int maxConnections = 256;
    int maxConnectionsPerAddress = 32; // an IPv6 client is counted by its /64
    int readTimeoutMs = 5000;          // time to deliver one whole request (and to take one reply)
    int uploadRate = 30;               // uploads per address (an IPv6 /64) per minute
    int maxRateAddresses = 4096; // addresses whose upload rate is tracked at once (oldest dropped first)
    // The game's client refuses a table reply longer than this (1 MiB with "%end%"): rows past it are
    // left out, whatever --table-size says (10000 long rows would need about 1.2 MiB).
    size_t maxTableBytes = size_t{1} << 20;
    int32_t maxScore = 10'000'000;
    // A first upload sent again from its address this long after its row was made gets that row's id
    // (the reply to it was lost); 0: never.
    int resendWindowS = 300;
    std::string metricsBind; // empty: no metrics endpoint
    uint16_t metricsPort = 0;
    int metricsReadTimeoutMs = 2000; // a scrape's time to send its request; not an option (tests shorten it)
    int tableRefreshMs = 1000;       // how often the table is read again (other instances' uploads)
    int maxBatch = 512;              // uploads per transaction at most
    int ioThreads = defaultIoThreads(); // event loops serving the connections
    int summaryIntervalMs = 60'000;     // the traffic summary line; not an option (tests shorten it)
    int warningIntervalMs = 10'000;     // one warning per client address in this time (0: all); not an option
    ProofMode proofs = ProofMode::Verify;
    std::vector<VerifierChoice> verifiers; // empty: the tessaro installed beside this program
    int verifyWorkers = 2;                 // verifier processes at once
    int verifyQueue = 16;                  // proofs waiting for one; more are answered "busy"
    int verifyTimeoutMs = 20'000;          // a verifier's wall-clock time, and (rounded up) its CPU time
    int verifyMemoryMiB = 512;             // a verifier's address space; 0: no limit
    // Proofs being received hold at most this much together (each its announced size); past it a proof
    // is answered busy from its header. Not an option (tests lower it).
    size_t maxProofBytesReceiving = size_t{64} << 20;
};

// The verifier when none is named: `tessaro` beside this program's executable (as installed), or the
// game's build beside the server's in a build tree (../apps/tessaro).
std::string defaultVerifierPath();

// The help text, every setting with its default.
std::string helpText();

struct ParsedArguments {
    ServerSettings settings;
    bool help = false;
    bool version = false; // --version: print the server's version and stop
    std::string error;    // non-empty: the arguments cannot be used
};

// One option of the command line: its name, what follows it, its --help text with the default it shows,
// and how its value is read. parseArguments, helpText and the README's check all come from the one table.
struct ServerOption {
    std::string_view name;     // "--port"
    std::string_view alias;    // another name it answers to ("-h"), not listed
    std::string_view argument; // what --help shows after the name ("N", "ADDRESS:PORT")
    bool takesValue = true;
    std::string_view help;
    std::string (*shownDefault)(const ServerSettings& defaults) = nullptr; // "(default ...)" in --help
    // Reads the value (empty for an option without one); false with parsed.error set when it is refused.
    bool (*read)(std::string_view option, const std::string& value, ParsedArguments& parsed) = nullptr;
};
std::span<const ServerOption> optionTable();

ParsedArguments parseArguments(const std::vector<std::string>& arguments);

} // namespace tessaro::server
