#pragma once
// One run of a verifier program: `PATH --verify -` started with posix_spawn (no shell, no PATH lookup,
// an argv that holds nothing from outside), the proof written to its standard input, its standard
// output read back. Everything about it is bounded: its CPU time and address space (limits set on the
// child before it is handed a byte of the proof), the wall-clock time (past it the child and whatever
// it started are killed), and the output kept. The child gets no descriptor of the server's but its
// three pipes, and runs in a process group of its own.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

namespace tessaro::server {

struct VerifierLimits {
    std::chrono::milliseconds wall{20'000};
    int cpuSeconds = 20;                          // 0: none
    size_t memoryBytes = size_t{512} << 20;       // address space; 0: none
    size_t maxOutput = 4096;                      // standard output kept; more is a failure
    static constexpr size_t maxErrorOutput = 512; // of standard error, kept for the log
};

struct VerifierRun {
    enum class End {
        Exited,     // status is its exit code
        Signalled,  // status is the signal (a crash, or its CPU limit: SIGXCPU, SIGKILL)
        TimedOut,   // killed at the wall-clock limit
        TooMuch,    // killed: it wrote more than maxOutput
        NotStarted, // posix_spawn failed (errors says why)
        Cancelled,  // killed: the server is stopping now
    };
    End end = End::NotStarted;
    int status = 0;
    std::string output; // standard output, at most maxOutput bytes
    std::string errors; // the start of standard error
    double seconds = 0; // wall-clock time from the start to the end
};

const char* describe(VerifierRun::End end);

// Blocks the calling thread for the run (never an event loop's). cancel, when set, is watched: once
// true the child is killed.
VerifierRun runVerifier(const std::string& path, std::string_view input, const VerifierLimits& limits,
                        const std::atomic<bool>* cancel = nullptr);

} // namespace tessaro::server
