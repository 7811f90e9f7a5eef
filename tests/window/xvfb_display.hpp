#pragma once
// A private X server for window tests and benchmarks: Xvfb on a free display number (1280x720x24 unless
// a screen is given), stopped (by its own process id) when this object goes. Header-only, shared by tests and
// benches.
#include <fcntl.h>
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
        for (int n = 91; n < 160 && pid_ <= 0; ++n) {
            std::string lock = "/tmp/.X" + std::to_string(n) + "-lock";
            std::string sock = "/tmp/.X11-unix/X" + std::to_string(n);
            if (std::filesystem::exists(lock) || std::filesystem::exists(sock))
                continue;
            std::string display = ":" + std::to_string(n);
            const char* argv[] = {"Xvfb", display.c_str(), "-screen", "0",
                                  screen, "-nolisten",     "tcp",     nullptr};
            posix_spawn_file_actions_t actions;
            posix_spawn_file_actions_init(&actions);
            posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
            posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
            pid_t pid = 0;
            int rc = posix_spawnp(&pid, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ);
            posix_spawn_file_actions_destroy(&actions);
            if (rc != 0) {
                why_ = "Xvfb cannot be started (is the xvfb package installed?)";
                return;
            }
            // Ready when its socket shows; gone early when the number was taken after all.
            auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (std::chrono::steady_clock::now() < until) {
                int status = 0;
                if (waitpid(pid, &status, WNOHANG) == pid) {
                    pid = -1;
                    break;
                }
                if (std::filesystem::exists(sock))
                    break;
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            if (pid > 0 && std::filesystem::exists(sock)) {
                pid_ = pid;
                name_ = display;
            } else if (pid > 0) {
                kill(pid, SIGTERM);
                waitpid(pid, nullptr, 0);
            }
        }
        if (pid_ <= 0 && why_.empty())
            why_ = "no X display number could be started with Xvfb";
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
