#pragma once
// The daily reminder, sent through the platform's local notification service.
#include <string_view>

#include "platform/runtime/component.hpp"

namespace tessaro {

class notif : public ComponentOf<notif> {
  public:
    // Schedules the reminder `text` for local now + timeReamaning minutes, on the game's channel
    // (registered again at every call). Earlier reminders stay scheduled.
    void NewNotif(std::string_view text, double timeReamaning);
};

} // namespace tessaro
