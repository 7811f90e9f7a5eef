#pragma once
// The app store's in-app review service. A request for a review flow completes later with the flow's
// information, or with nothing on an error; launching the flow completes later too. Whether a dialog
// shows is the service's affair: the game neither learns nor records it. Completions come on the main
// thread (deliverEvents, once a frame).
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tessaro {

struct ReviewInfo {
    std::string flow; // what the service needs to launch the flow it prepared
};

class ReviewManager {
  public:
    virtual ~ReviewManager() = default;
    virtual void RequestReviewFlow(std::function<void(std::optional<ReviewInfo>)> done) = 0;
    virtual void LaunchReviewFlow(const ReviewInfo& info, std::function<void()> done) = 0;
};

class ReviewService {
  public:
    virtual ~ReviewService() = default;
    // A new client of the service (each review request makes its own).
    virtual std::unique_ptr<ReviewManager> create() = 0;
    // Hands the completions that arrived to their callbacks (main thread, once a frame).
    virtual void deliverEvents() {}
};

// A service whose completions come at the next frame: its managers queue them with completeLater.
class DeferredReviewService : public ReviewService {
  public:
    void deliverEvents() override;
    void completeLater(std::function<void()> done) { due_.push_back(std::move(done)); }

  private:
    std::vector<std::function<void()>> due_;
};

} // namespace tessaro
