/*
 * Turns a text and a delay in minutes into a local notification handed to the platform's service.
 */
#include "collection/notif.hpp"

#include "platform/runtime/runtime.hpp"

namespace tessaro {

void notif::NewNotif(std::string_view text, double timeReamaning) {
    Runtime& rt = runtime();
    LocalNotifications& service = rt.notifications();
    service.registerChannel({"channel_id", "Default Channel", "Generic notifications", 4});
    LocalNotification n;
    n.channelId = "channel_id";
    n.title = "Tessaro";
    n.text = std::string(text);
    // Minutes become whole seconds, the fraction cut: 720 gives 43200, and 0.99 gives 59.
    n.fireTime = rt.calendar().now().plusSeconds(static_cast<int64_t>(timeReamaning * 60));
    n.autoCancel = true;
    service.schedule(n);
}

} // namespace tessaro
