#include "platform/review_service.hpp"

namespace tessaro {

void DeferredReviewService::deliverEvents() {
    std::vector<std::function<void()>> now;
    now.swap(due_);
    for (auto& f : now)
        f(); // may ask for more: those come at the next frame
}

} // namespace tessaro
