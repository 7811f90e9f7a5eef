/*
 * Opening the page happens at once, but both done callbacks go through completeLater instead of
 * being called in place; the request always succeeds, with a fixed ReviewInfo.
 */
#include "platform/desktop/url_review_service.hpp"

namespace tessaro {

class UrlReviewManager : public ReviewManager {
  public:
    explicit UrlReviewManager(UrlReviewService& s) : s_(s) {}
    void RequestReviewFlow(std::function<void(std::optional<ReviewInfo>)> done) override {
        s_.completeLater([done = std::move(done)] { done(ReviewInfo{"page"}); });
    }
    void LaunchReviewFlow(const ReviewInfo&, std::function<void()> done) override {
        s_.urls_.open(s_.page_);
        s_.completeLater(std::move(done));
    }

  private:
    // The service must outlive every manager it creates.
    UrlReviewService& s_;
};

std::unique_ptr<ReviewManager> UrlReviewService::create() {
    return std::make_unique<UrlReviewManager>(*this);
}

} // namespace tessaro
