#pragma once
// The system's share sheet: a subject, a text and files, handed to an app the player picks. The outcome
// comes later, on the main thread (deliverEvents, once a frame), with what the service did in the
// player's words when it has something to say on the screen (a desktop copies to the clipboard).
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tessaro {

enum class ShareResult { Unknown, Shared, NotShared };

inline const char* shareResultName(ShareResult r) {
    return r == ShareResult::Shared ? "Shared" : r == ShareResult::NotShared ? "NotShared" : "Unknown";
}

struct ShareOutcome {
    ShareResult result = ShareResult::Unknown;
    std::string app;    // the app the player chose, as the service names it
    std::string notice; // to show on the screen; empty: nothing to say
};

struct ShareRequest {
    std::string subject;
    std::string text;
    std::vector<std::string> files; // full paths
    std::function<void(const ShareOutcome&)> done;
};

class ShareService {
  public:
    virtual ~ShareService() = default;
    virtual void share(ShareRequest request) = 0;
    virtual void deliverEvents() {}
};

} // namespace tessaro
