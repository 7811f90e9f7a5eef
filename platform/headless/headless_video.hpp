#pragma once
// A rewarded-video service whose outcome is chosen up front (tests, --video): the video loads a few frames
// after the request (or fails, or never loads); showing it reports the reward or a skip.
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "platform/rewarded_video.hpp"

namespace tessaro {

enum class VideoOutcome { Rewarded, Skipped, FailedToLoad, NeverLoads };

// Parses "rewarded", "skipped", "failed", "none" (never loads).
bool parseVideoOutcome(std::string_view text, VideoOutcome& out);

class HeadlessRewardedVideoService : public RewardedVideoService {
  public:
    explicit HeadlessRewardedVideoService(VideoOutcome outcome, int loadFrames = 30)
        : outcome_(outcome), loadFrames_(loadFrames) {}
    std::unique_ptr<RewardedVideo> create(std::string_view adUnitId) override;
    void deliverEvents() override;
    void setOutcome(VideoOutcome o) { outcome_ = o; }
    int shows = 0;

  private:
    class Video;
    VideoOutcome outcome_;
    int loadFrames_;
    // Events waiting for the frame loop; each knows the video it belongs to.
    struct Pending {
        std::weak_ptr<RewardedVideo::Handlers> target;
        std::function<void(RewardedVideo::Handlers&)> fire;
        int delay;
    };
    std::deque<Pending> pending_;
    friend class Video;
};

} // namespace tessaro
