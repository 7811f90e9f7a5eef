#include "shell/feed_back.hpp"

#include <cstdint>

#include "foundations/keys.hpp"
#include "platform/runtime/runtime.hpp"

namespace tessaro {

void feedBack::references(References& r) {
    r(TESSARO_REF(buttonFinished), Need::Optional); // not driven by code
    r(TESSARO_REF(HUD_Principale));
    r(TESSARO_REF(HUD_FeedBack));
}

void feedBack::awake() {
    const Preferences& prefs = runtime().prefs();
    if (prefs.getInt(keys::nbrParties) <= 10)
        return;
    // In 64 bits: a saved score near the integer limit must not wrap round to a tiny sum.
    int64_t last = prefs.getInt(keys::LastScore), best = prefs.getInt(keys::HighScore);
    if (last + 25 >= best && prefs.getInt(keys::Review) == 0)
        feedBackON();
}

void feedBack::feedBackON() {
    setActive(HUD_Principale, false);
    setActive(HUD_FeedBack, true);
    runtime().prefs().setInt(keys::Review, 1);
}

// ---------------------------------------------------------------- inAppReviewGoogle

void inAppReviewGoogle::review() {
    if (store == 2) {
        runtime().urls().open(runtime().settings().secondStoreAddress +
                              "/appquery/AppRating.as?appId=com.Morvane.Tessaro");
    } else if (store == 0) {
        _reviewManager = std::shared_ptr<ReviewManager>(runtime().review().create());
        startSequence(reviewRequest(_reviewManager));
    }
}

// The request, then the launch, each waited for; an error ends it in silence. The shared state outlives
// the component if the scene goes first: a late completion then writes nowhere that matters.
Sequence inAppReviewGoogle::reviewRequest(std::shared_ptr<ReviewManager> manager) {
    struct Flow {
        bool done = false;
        std::optional<ReviewInfo> info;
    };
    auto flow = std::make_shared<Flow>();
    manager->RequestReviewFlow([flow](std::optional<ReviewInfo> info) {
        flow->info = std::move(info);
        flow->done = true;
    });
    while (!flow->done)
        co_await WaitFrame{};
    if (!flow->info)
        co_return;
    flow->done = false;
    manager->LaunchReviewFlow(*flow->info, [flow] { flow->done = true; });
    while (!flow->done)
        co_await WaitFrame{};
}

} // namespace tessaro
