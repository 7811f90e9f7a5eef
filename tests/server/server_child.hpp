#pragma once
// The tessaro-server executable in a child process on a free port, its output in a file of its own
// (removed with the handle). Used by the process tests and by the hostile-client benchmark, which
// measures the server's own memory.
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

    ChildProcess child;
    uint16_t port = 0;

  private:
    std::string log_;
};

} // namespace tessaro::server::testing
