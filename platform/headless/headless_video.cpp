/*
 * Plays out a rewarded video as callbacks alone, following the outcome set in the service. load
 * and show put events in the service's shared queue, and deliverEvents counts down their delays
 * and fires them. Each event is tied to the handlers subscribed when it was queued, so subscribe
 * has to come before load and show.
 */
#include "platform/headless/headless_video.hpp"

namespace tessaro {

// An unknown word returns false and leaves out unchanged.
bool parseVideoOutcome(std::string_view text, VideoOutcome& out) {
    if (text == "rewarded")
        out = VideoOutcome::Rewarded;
    else if (text == "skipped")
        out = VideoOutcome::Skipped;
    else if (text == "failed")
        out = VideoOutcome::FailedToLoad;
    else if (text == "none")
        out = VideoOutcome::NeverLoads;
    else
        return false;
    return true;
}

class HeadlessRewardedVideoService::Video : public RewardedVideo {
  public:
    explicit Video(HeadlessRewardedVideoService& s) : service_(s) {}
    // A new subscription replaces the old handlers, so events still queued for those find their
    // target gone.
    void subscribe(Handlers h) override { handlers_ = std::make_shared<Handlers>(std::move(h)); }
    void unsubscribe() override { handlers_.reset(); }
    void load() override {
        switch (service_.outcome_) {
        case VideoOutcome::NeverLoads:
            break;
        case VideoOutcome::FailedToLoad:
            queue(
                [](Handlers& h) {
                    if (h.failedToLoad)
                        h.failedToLoad("No fill");
                },
                1);
            break;
        // Rewarded and skipped videos load alike; they differ only in show.
        default:
            queue(
                [this](Handlers& h) {
                    // Set on delivery, so isLoaded stays false until the load delay has run out.
                    loaded_ = true;
                    if (h.loaded)
                        h.loaded();
                },
                service_.loadFrames_);
        }
    }
    bool isLoaded() const override { return loaded_; }
    void show() override {
        ++service_.shows;
        if (!loaded_) {
            queue(
                [](Handlers& h) {
                    if (h.failedToShow)
                        h.failedToShow("The video is not ready");
                },
                1);
            return;
        }
        loaded_ = false; // a video plays once
        queue(
            [](Handlers& h) {
                if (h.opening)
                    h.opening();
            },
            1);
        // Delay 2 puts the reward between opening at 1 and closed at 3; a skipped video gets just
        // those two.
        if (service_.outcome_ == VideoOutcome::Rewarded)
            queue(
                [](Handlers& h) {
                    if (h.userEarnedReward)
                        h.userEarnedReward();
                },
                2);
        queue(
            [](Handlers& h) {
                if (h.closed)
                    h.closed();
            },
            3);
    }

  private:
    void queue(std::function<void(Handlers&)> fire, int delay) {
        service_.pending_.push_back({handlers_, std::move(fire), delay});
    }
    HeadlessRewardedVideoService& service_;
    std::shared_ptr<Handlers> handlers_;
    bool loaded_ = false;
};

std::unique_ptr<RewardedVideo> HeadlessRewardedVideoService::create(std::string_view) {
    return std::make_unique<Video>(*this);
}

void HeadlessRewardedVideoService::deliverEvents() {
    // The count is fixed at the start, so events put back or added by a handler wait for the next
    // call.
    size_t n = pending_.size();
    for (size_t i = 0; i < n && !pending_.empty(); ++i) {
        Pending p = std::move(pending_.front());
        pending_.pop_front();
        // A delay of 1 fires at the next call and 3 at the third; 0 acts like 1.
        if (--p.delay > 0) {
            pending_.push_back(std::move(p));
            continue;
        }
        // A video whose owner unsubscribed (or was destroyed with its scene) gets nothing.
        if (auto h = p.target.lock())
            p.fire(*h);
    }
}

} // namespace tessaro
