#pragma once
// The in-app review of headless runs and tests: requests and launches are counted, never shown.
#include <memory>

#include "platform/review_service.hpp"

namespace tessaro {

// Headless: remembers the requests and launches, and completes them at the next frame (a request fails
// while `failRequests` is set).
class RecordingReviewService : public DeferredReviewService {
  public:
    std::unique_ptr<ReviewManager> create() override;
    int requests = 0;
    int launches = 0;
    bool failRequests = false;
};

} // namespace tessaro
