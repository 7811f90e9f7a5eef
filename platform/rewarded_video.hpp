#pragma once
// A rewarded-video advertising service. Events are delivered on the main thread by the frame loop.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace tessaro {

class RewardedVideo {
  public:
    virtual ~RewardedVideo() = default;
    struct Handlers {
        std::function<void()> loaded;
        std::function<void(std::string_view)> failedToLoad;
        std::function<void()> opening;
        std::function<void(std::string_view)> failedToShow;
        std::function<void()> userEarnedReward;
        std::function<void()> closed;
    };
    virtual void subscribe(Handlers handlers) = 0;
    // Drops every handler: events that arrive later reach nobody.
    virtual void unsubscribe() = 0;
    virtual void load() = 0;
    virtual bool isLoaded() const = 0;
    virtual void show() = 0;
};

class RewardedVideoService {
  public:
    virtual ~RewardedVideoService() = default;
    virtual std::unique_ptr<RewardedVideo> create(std::string_view adUnitId) = 0;
    // Called once per frame on the main thread: hands queued events to their handlers.
    virtual void deliverEvents() {}
};

} // namespace tessaro
