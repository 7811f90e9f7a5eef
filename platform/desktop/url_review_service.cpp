/*
 * Runs the review flow by opening one fixed page, and queues each completion callback until
 * deliverEvents, so none runs inside the call that passed it.
 */
#include "platform/desktop/url_review_service.hpp"

namespace tessaro {

class UrlReviewManager : public ReviewManager {
  public:
    explicit UrlReviewManager(UrlReviewService& s) : s_(s) {}
    void RequestReviewFlow(std::function<void(std::optional<ReviewInfo>)> done) override {
        s_.due_.push_back([done = std::move(done)] { done(ReviewInfo{"page"}); });
    }
    void LaunchReviewFlow(const ReviewInfo&, std::function<void()> done) override {
        s_.urls_.open(s_.page_);
        s_.due_.push_back(std::move(done));
    }

  private:
    UrlReviewService& s_;
};

std::unique_ptr<ReviewManager> UrlReviewService::create() {
    return std::make_unique<UrlReviewManager>(*this);
}

void UrlReviewService::deliverEvents() {
    std::vector<std::function<void()>> now;
    // Swapping first lets a callback queue another one without disturbing this loop; the new one
    // waits for the next call.
    now.swap(due_);
    for (auto& f : now)
        f();
}

} // namespace tessaro
