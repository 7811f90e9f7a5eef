#pragma once
// Local notifications on a Linux desktop. Desktop notifications (the freedesktop.org ones, shown by
// notify-send) cannot be held back until a later time, so the reminder is handed to the user's service
// manager as a one-off timer (systemd-run --user) that runs notify-send at the fire time, even after the
// game has closed. Programs are started with an argument vector, never through a shell, and never waited
// for: a finished one is collected at the next call. Where the desktop has no such manager, each
// notification gives one log line saying so.
#include <sys/types.h>

#include <string>
#include <vector>

#include "platform/notifications.hpp"
#include "platform/util/log.hpp"

namespace tessaro {

class FreedesktopNotifications : public LocalNotifications {
  public:
    // Where the programs and the user's service manager are looked for; by default the process's PATH
    // and XDG_RUNTIME_DIR.
    struct Environment {
        std::string path;
        std::string runtimeDir;
        static Environment fromProcess();
    };
    FreedesktopNotifications(Log& log, const Calendar& calendar,
                             Environment env = Environment::fromProcess());
    // Waits a moment (at most about a second) for schedulers still running, so their failures are logged.
    ~FreedesktopNotifications() override;
    FreedesktopNotifications(const FreedesktopNotifications&) = delete;
    FreedesktopNotifications& operator=(const FreedesktopNotifications&) = delete;

    void registerChannel(const NotificationChannel& channel) override;
    void schedule(const LocalNotification& notification) override;

    // Whether notifications can be scheduled here (both programs found, a user service manager running).
    bool canSchedule() const { return !systemdRun_.empty() && !notifySend_.empty() && managerRunning_; }
    // The argument vector that schedules this notification (without starting anything).
    std::vector<std::string> command(const LocalNotification& notification) const;
    // Collects schedulers that have finished, logging those that failed; returns how many still run.
    size_t collect();

  private:
    Log& log_;
    const Calendar& calendar_;
    std::string systemdRun_, notifySend_;
    bool managerRunning_ = false;
    std::vector<NotificationChannel> channels_;
    std::vector<pid_t> running_;
};

} // namespace tessaro
