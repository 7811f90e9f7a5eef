#pragma once
// Local notifications that are only remembered: headless runs and tests.
#include <vector>

#include "platform/notifications.hpp"

namespace tessaro {

// Headless: remembers what was asked for.
class RecordingNotifications : public LocalNotifications {
  public:
    void registerChannel(const NotificationChannel& channel) override { channels.push_back(channel); }
    void schedule(const LocalNotification& notification) override { scheduled.push_back(notification); }
    std::vector<NotificationChannel> channels;
    std::vector<LocalNotification> scheduled;
};

} // namespace tessaro
