#pragma once
// Programs the server tests start: the tessaro-server binary, and PostgreSQL's initdb and pg_ctl. Output
// goes to a file; a child still running when its handle goes is killed.
#include <chrono>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace tessaro::server::testing {

// An unprivileged account to run a program as (PostgreSQL refuses to run as root).
struct RunAs {
    uid_t uid;
    gid_t gid;
};

class ChildProcess {
  public:
    ChildProcess() = default;
    // argv[0] is the program's path; stdout and stderr are appended to output; the child starts in
    // directory (when not empty).
    static ChildProcess spawn(const std::vector<std::string>& argv, const std::string& output,
                              const std::optional<RunAs>& as = std::nullopt,
                              const std::string& directory = "");
    ChildProcess(ChildProcess&& other) noexcept;
    ChildProcess& operator=(ChildProcess&& other) noexcept;
    ~ChildProcess();

    bool running() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }
    void signal(int number);
    // The exit status (128 + signal when killed by one), or nullopt while it still runs at the time-out.
    std::optional<int> wait(std::chrono::milliseconds timeout);

    // SIGKILL, then reaps it.
    void kill();

  private:
    pid_t pid_ = -1;
};

// Runs a program to its end; its exit status, or -1 when it did not end within the time-out (it is
// then killed).
int runToEnd(const std::vector<std::string>& argv, const std::string& output,
             const std::optional<RunAs>& as = std::nullopt,
             std::chrono::milliseconds timeout = std::chrono::seconds(60));

std::string readFile(const std::string& path);

} // namespace tessaro::server::testing
