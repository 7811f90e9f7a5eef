#pragma once
// The local notification service: reminders the system shows at a given local time, even when the game
// is closed. Channels group notifications the way phone systems do; desktops without channels ignore them.
#include <string>
#include <vector>

#include "platform/calendar.hpp"

namespace tessaro {

struct NotificationChannel {
    std::string id;
    std::string name;
    std::string description;
    int importance = 3; // the phone systems' scale: 3 is the default, 4 high (shows at once)
};

struct LocalNotification {
    std::string channelId;
    std::string title;
    std::string text;
    LocalDateTime fireTime; // local time
    bool autoCancel = true; // removed from the tray when tapped
};

class LocalNotifications {
  public:
    virtual ~LocalNotifications() = default;
    // Registering a channel again replaces it.
    virtual void registerChannel(const NotificationChannel& channel) = 0;
    // Asks for the notification at its fire time. Never blocks; a failure is logged by the service.
    virtual void schedule(const LocalNotification& notification) = 0;
};

} // namespace tessaro
