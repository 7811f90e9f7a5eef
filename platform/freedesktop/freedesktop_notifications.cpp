/*
 * Turns a reminder into a systemd-run command line and starts it as a child process. The
 * constructor looks for both programs and the service manager once, and schedule() gives up with a
 * log line if one of them was absent then. Started children stay in running_ until collect() reaps
 * them, and only there does a systemd-run that started but then failed show up.
 */
#include "platform/freedesktop/freedesktop_notifications.hpp"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/posix/quiet_process.hpp"

namespace tessaro {

namespace {
// The program's path in one of PATH's folders, or empty.
std::string findProgram(const std::string& path, const char* name) {
    size_t from = 0;
    // The bound is inclusive so that the last folder, which no colon follows, ends the loop by
    // itself: "/a:/b" gives the ranges 0 to 2 and 3 to 5, then from is 6, past the size of 5.
    while (from <= path.size()) {
        size_t to = path.find(':', from);
        if (to == std::string::npos)
            to = path.size();
        std::string dir = path.substr(from, to - from);
        // An empty entry, which a shell would take as the current folder, is skipped.
        if (!dir.empty()) {
            std::string candidate = dir + "/" + name;
            struct stat st {};
            // A folder can pass the X_OK test as well, so only regular files count.
            if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
                access(candidate.c_str(), X_OK) == 0)
                return candidate;
        }
        from = to + 1;
    }
    return {};
}

bool exists(const std::string& p) {
    struct stat st {};
    return !p.empty() && stat(p.c_str(), &st) == 0;
}
} // namespace

FreedesktopNotifications::Environment FreedesktopNotifications::Environment::fromProcess() {
    // getenv gives null for an unset variable, and a std::string must not be built from null.
    const char* path = std::getenv("PATH");
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    return {path ? path : "", runtime ? runtime : ""};
}

FreedesktopNotifications::FreedesktopNotifications(Log& log, const Calendar& calendar, Environment env)
    : log_(log), calendar_(calendar) {
    systemdRun_ = findProgram(env.path, "systemd-run");
    notifySend_ = findProgram(env.path, "notify-send");
    // The user's service manager listens there while it runs.
    managerRunning_ = !env.runtimeDir.empty() && exists(env.runtimeDir + "/systemd/private");
}

FreedesktopNotifications::~FreedesktopNotifications() {
    // At most 50 rounds of 20 ms, ending early once nothing runs. Polling instead of a blocking
    // waitpid keeps a hung systemd-run from holding up the exit.
    for (int i = 0; i < 50 && collect() > 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

void FreedesktopNotifications::registerChannel(const NotificationChannel& channel) {
    // A channel registered again under the same id replaces the old entry, so command() adds at
    // most one category.
    for (NotificationChannel& c : channels_)
        if (c.id == channel.id) {
            c = channel;
            return;
        }
    channels_.push_back(channel);
}

std::vector<std::string> FreedesktopNotifications::command(const LocalNotification& n) const {
    // Both times are wall clock seconds: a fire time 90 seconds ahead gives --on-active=90s, while
    // one that is due now or already past is raised to 1s instead of being dropped.
    int64_t delay = n.fireTime.wallSeconds() - calendar_.now().wallSeconds();
    if (delay < 1)
        delay = 1;
    // Desktops have three urgencies; "critical" ones never go away by themselves, which is for alarms,
    // not reminders: every channel maps to "normal".
    std::vector<std::string> argv = {systemdRun_,
                                     "--user",
                                     "--quiet",
                                     "--collect",
                                     "--on-active=" + std::to_string(delay) + "s",
                                     "--timer-property=AccuracySec=1s",
                                     "--description=Tessaro reminder",
                                     "--",
                                     notifySend_,
                                     "--app-name=Tessaro",
                                     "--urgency=normal"};
    // A channel id that was never registered just leaves the category out.
    for (const NotificationChannel& c : channels_)
        if (c.id == n.channelId)
            argv.push_back("--category=x-tessaro." + c.id);
    // The texts go after "--": whatever they hold, they are never read as options.
    argv.push_back("--");
    argv.push_back(n.title);
    argv.push_back(n.text);
    return argv;
}

void FreedesktopNotifications::schedule(const LocalNotification& n) {
    collect();
    if (!canSchedule()) {
        const char* why = systemdRun_.empty()   ? "systemd-run is not installed"
                          : notifySend_.empty() ? "notify-send is not installed"
                                                : "no user service manager is running";
        log_.info(LogLine() << "Reminder \"" << n.text << "\" for "
                            << formatDateTime(n.fireTime, kIsoTimePattern)
                            << " not scheduled: this desktop cannot schedule notifications (" << why << ")");
        return;
    }
    pid_t pid = 0;
    // systemd-run's path as found on PATH holds a slash: it is started as it is, never looked up again.
    if (startQuietProcess(command(n), pid) != 0) {
        log_.warning(LogLine() << "Reminder not scheduled: " << systemdRun_ << " could not be started");
        return;
    }
    running_.push_back(pid);
    log_.info(LogLine() << "Reminder \"" << n.text << "\" scheduled for "
                        << formatDateTime(n.fireTime, kIsoTimePattern));
}

size_t FreedesktopNotifications::collect() {
    for (size_t i = 0; i < running_.size();) {
        int status = 0;
        pid_t r = waitpid(running_[i], &status, WNOHANG);
        if (r == 0) {
            ++i;
            continue;
        }
        // When waitpid fails, r is -1 and status holds nothing to report, so the pid is dropped
        // without a log line.
        if (r == running_[i] && !(WIFEXITED(status) && WEXITSTATUS(status) == 0))
            log_.warning(LogLine() << "Reminder not scheduled: " << systemdRun_ << " failed"
                                   << (WIFEXITED(status) ? " with exit code " : " by signal ")
                                   << (WIFEXITED(status) ? WEXITSTATUS(status) : WTERMSIG(status)));
        // The last pid takes the freed slot and i stays put, so the moved one is looked at next;
        // the order of running_ carries no meaning.
        running_[i] = running_.back();
        running_.pop_back();
    }
    return running_.size();
}

} // namespace tessaro
