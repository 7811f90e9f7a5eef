/*
 * Checks an address, starts the opener on it as a child process and keeps its pid in children_
 * until waitpid has collected it. Each open() first collects the children that have ended, so
 * zombies do not pile up.
 */
#include "platform/desktop/xdg_url_opener.hpp"

#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/posix/quiet_process.hpp"

namespace tessaro {

XdgUrlOpener::XdgUrlOpener(Log& log, std::string program) : log_(log), program_(std::move(program)) {}

XdgUrlOpener::~XdgUrlOpener() {
    reap(false);
}

bool XdgUrlOpener::acceptable(std::string_view url) {
    if (!url.starts_with("https://") && !url.starts_with("http://"))
        return false;
    if (url.size() > 4096)
        return false;
    // Without the cast, bytes from 0x80 up would be negative where char is signed and be refused
    // as control characters.
    return std::none_of(url.begin(), url.end(),
                        [](char c) { return static_cast<unsigned char>(c) <= 0x20 || c == 0x7F; });
}

void XdgUrlOpener::open(std::string_view url) {
    reap(false);
    if (!acceptable(url)) {
        log_.warning(LogLine() << "not opened (only http and https addresses are): " << url);
        return;
    }
    pid_t pid = 0;
    int rc = startQuietProcess({program_, std::string(url)}, pid);
    if (rc != 0) {
        log_.warning(LogLine() << "cannot open " << url << ": " << program_ << " cannot be started ("
                               << std::strerror(rc) << ")");
        return;
    }
    children_.push_back(pid);
    log_.info(LogLine() << "opening " << url);
}

void XdgUrlOpener::waitForOpeners() {
    reap(true);
}

void XdgUrlOpener::reap(bool wait) {
    std::erase_if(children_, [wait](pid_t pid) {
        int status = 0;
        pid_t r = waitpid(pid, &status, wait ? 0 : WNOHANG);
        // A child still running gives 0 under WNOHANG and stays listed; ECHILD means there is no
        // such child left to wait for, so its pid goes too.
        return r == pid || (r < 0 && errno == ECHILD);
    });
}

} // namespace tessaro
