#pragma once
// The share sheet of headless runs and tests: requests are kept, never handed to an app.
#include <functional>
#include <string>
#include <vector>

#include "platform/share_service.hpp"

namespace tessaro {

// Headless: remembers the requests, and reports each one shared at the next frame.
class RecordingShareService : public ShareService {
  public:
    void share(ShareRequest request) override {
        requests.push_back(request);
        if (request.done)
            due_.push_back(std::move(request.done));
    }
    void deliverEvents() override {
        std::vector<std::function<void(const ShareOutcome&)>> now;
        now.swap(due_);
        for (auto& done : now)
            done({ShareResult::Shared, "recording", notice});
    }
    std::vector<ShareRequest> requests;
    std::string notice; // what the outcome says on the screen (tests set it)

  private:
    std::vector<std::function<void(const ShareOutcome&)>> due_;
};

} // namespace tessaro
