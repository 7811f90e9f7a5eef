/*
 * Counts review requests and launches on the service that made the manager, and passes each
 * callback to that service's completeLater instead of calling it here.
 */
#include "platform/headless/recording_review_service.hpp"

namespace tessaro {

class RecordingReviewManager : public ReviewManager {
  public:
    explicit RecordingReviewManager(RecordingReviewService& s) : s_(s) {}
    void RequestReviewFlow(std::function<void(std::optional<ReviewInfo>)> done) override {
        ++s_.requests;
        // Copied now, so a later change of the flag does not alter a request already waiting.
        bool fail = s_.failRequests;
        s_.completeLater([done = std::move(done), fail] {
            done(fail ? std::nullopt : std::optional<ReviewInfo>(ReviewInfo{"recorded"}));
        });
    }
    void LaunchReviewFlow(const ReviewInfo&, std::function<void()> done) override {
        ++s_.launches;
        s_.completeLater(std::move(done));
    }

  private:
    RecordingReviewService& s_;
};

std::unique_ptr<ReviewManager> RecordingReviewService::create() {
    return std::make_unique<RecordingReviewManager>(*this);
}

} // namespace tessaro
