#pragma once
// The tessaro-server executable in a child process on a free port, its output in a file of its own
// (removed with the handle). Used by the process tests and by the hostile-client benchmark, which
// measures the server's own memory.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/server/child_process.hpp"

namespace tessaro::server::testing {

class ServerChild {
  public:
    ~ServerChild();
    // Starts binary with "--port 0" and the options, and waits for its "listening" line.
    bool start(const std::string& binary, std::vector<std::string> options, std::string* error);
    std::string log() const { return readFile(log_); }
    // The child's resident memory now and at its peak (VmRSS, VmHWM), in KiB.
    long residentKiB() const { return memoryKiB("VmRSS:"); }
    long peakResidentKiB() const { return memoryKiB("VmHWM:"); }

    ChildProcess child;
    uint16_t port = 0;

  private:
    long memoryKiB(const std::string& field) const;

    std::string log_;
};

// Fills a new SQLite file, in the oldest schema, with rows as long as a full table has them
// (16-character pseudos, 7-digit scores); returns the size of their table reply, 0 on failure.
size_t fillWithLongRows(const std::string& path, int rows, std::string* error);

} // namespace tessaro::server::testing
