#pragma once
// A private X server for window tests and benchmarks: Xvfb on a free display number (1280x720x24 unless
// a screen is given), stopped (by its own process id) when this object goes. Header-only, shared by tests and
// benches.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

extern char** environ;

namespace tessaro::testing {

class XvfbDisplay {
  public:
    explicit XvfbDisplay(const char* screen = "1280x720x24") {
        // Xvfb picks a free display number itself and writes it to a pipe once it listens: parallel tests
        // never race for one number (two servers probing the same free number could both look ready).
        int fds[2];
        if (pipe(fds) != 0) {
            why_ = "no pipe for Xvfb's display number";
            return;
        }
        std::string fd = std::to_string(fds[1]);
        // -noreset: an X server starts over when its last client leaves, and a test that opens its next
        // window meanwhile finds no display (SDL then falls back to its off-screen driver).
        const char* argv[] = {"Xvfb", "-displayfd", fd.c_str(), "-screen",  "0",
                              screen, "-nolisten",  "tcp",      "-noreset", nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        pid_t pid = 0;
        int rc = posix_spawnp(&pid, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        if (rc != 0) {
            close(fds[0]);
            why_ = "Xvfb cannot be started (is the xvfb package installed?)";
            return;
        }
        // The number comes as "N\n" once the server is ready; end of file means it gave up.
        std::string number;
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < until) {
            pollfd p{fds[0], POLLIN, 0};
            if (poll(&p, 1, 100) <= 0)
                continue;
            char c = 0;
            if (read(fds[0], &c, 1) != 1 || c == '\n')
                break;
            number += c;
        }
        close(fds[0]);
        if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
            why_ = "no X display number could be started with Xvfb";
            return;
        }
        pid_ = pid;
        name_ = ":" + number;
    }
    ~XvfbDisplay() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    XvfbDisplay(const XvfbDisplay&) = delete;
    XvfbDisplay& operator=(const XvfbDisplay&) = delete;

    bool ok() const { return pid_ > 0; }
    const std::string& name() const { return name_; } // ":N"
    const std::string& whyNot() const { return why_; }

  private:
    pid_t pid_ = -1;
    std::string name_;
    std::string why_;
};

} // namespace tessaro::testing
