// The review prompt: when it shows (games, closeness to the best, once), and the rating request through
// the store's review service or the second store's page.
#include <gtest/gtest.h>

#include <climits>

#include "foundations/keys.hpp"
#include "platform/headless/memory_preferences_storage.hpp"
#include "platform/headless/recording_review_service.hpp"
#include "platform/headless/recording_url_opener.hpp"
#include "platform/runtime/runtime.hpp"
#include "shell/feed_back.hpp"
#include "tests/support/capture_log.hpp"

using namespace tessaro;

namespace {

// The order of the members matters: prefs points at storage, and rt at prefs, urls and service, so
// rt is built last and destroyed first.
struct Prompt {
    MemoryPreferencesStorage storage;
    Preferences prefs{&storage};
    RecordingReviewService service;
    RecordingUrlOpener urls;
    Runtime rt{Runtime::Services{.prefs = &prefs, .urls = &urls, .review = &service}};
    GameObject *menu = nullptr, *panel = nullptr;
    inAppReviewGoogle* reviewer = nullptr;

    void load() {
        rt.registerScene("T", [this](Scene& s) {
            menu = &s.create("HUD_Principale");
            panel = &s.create("HUD_FeedBack");
            panel->setActive(false);
            GameObject& o = s.create("Prompt");
            auto& f = o.addComponent<feedBack>();
            f.HUD_Principale = menu;
            f.HUD_FeedBack = panel;
            reviewer = &o.addComponent<inAppReviewGoogle>();
        });
        rt.loadScene("T");
        rt.frame();
    }
    // The preferences are written before load(), because the prompt decides as the scene starts.
    // Showing means both that the panel is on and that the main menu is off.
    bool shows(int games, int last, int best, int review = 0) {
        prefs.setInt(keys::nbrParties, games);
        prefs.setInt(keys::LastScore, last);
        prefs.setInt(keys::HighScore, best);
        prefs.setInt(keys::Review, review);
        load();
        return panel->activeSelf() && !menu->activeSelf();
    }
};

TEST(ReviewPrompt, ShowsOnceAfterMoreThanTenGamesCloseToTheBest) {
    struct Case {
        int games, last, best, review;
        bool shows;
    };
    // The first three cases fix the limits: 10 games are too few and 11 enough, 25 points behind a
    // best of 100 still shows and 26 does not. The two at the ends of int catch careless
    // arithmetic: adding 25 to INT_MAX - 10, or taking 25 from INT_MIN + 20, would overflow.
    for (Case c : {Case{10, 100, 100, 0, false}, Case{11, 75, 100, 0, true}, Case{11, 74, 100, 0, false},
                   Case{40, 100, 100, 0, true},              // a new best
                   Case{11, 90, 100, 1, false},              // shown before
                   Case{12, INT_MAX - 10, INT_MAX, 0, true}, // no wrap-round near the limit
                   Case{12, INT_MIN, INT_MIN + 20, 0, true}}) {
        // A new Prompt for each case, so that no mark left by one showing hides the next.
        Prompt p;
        EXPECT_EQ(p.shows(c.games, c.last, c.best, c.review), c.shows)
            << c.games << " games, " << c.last << " of " << c.best;
        // Reads as (shows || review) ? 1 : 0: showing sets the mark, a mark already there stays,
        // and a prompt that did not show must not set it.
        EXPECT_EQ(p.prefs.getInt(keys::Review), c.shows || c.review ? 1 : 0);
    }
    // Shown once: the next scene, closed without a rating, shows nothing.
    Prompt p;
    ASSERT_TRUE(p.shows(11, 80, 100));
    // The scene is registered already, so it is only loaded again; its setup function points panel
    // at the new object.
    p.rt.loadScene("T");
    EXPECT_FALSE(p.panel->activeSelf());
}

TEST(ReviewPrompt, TheRatingAsksTheServiceForAFlowThenLaunchesItAndEachPressIsANewRequest) {
    Prompt p;
    p.load();
    p.reviewer->review();
    p.rt.runFrames(4);
    EXPECT_EQ(p.service.requests, 1);
    EXPECT_EQ(p.service.launches, 1);
    // Two presses with no frame between them must not merge into one: 1 + 2 = 3 requests, each
    // with its own launch.
    p.reviewer->review();
    p.reviewer->review();
    p.rt.runFrames(4);
    EXPECT_EQ(p.service.requests, 3);
    EXPECT_EQ(p.service.launches, 3);
    EXPECT_TRUE(p.urls.opened.empty());
}

TEST(ReviewPrompt, AFailedRequestEndsInSilence) {
    Prompt p;
    test::CaptureLog log{p.rt.log()};
    p.service.failRequests = true;
    p.load();
    p.reviewer->review();
    p.rt.runFrames(4);
    EXPECT_EQ(p.service.requests, 1);
    // Without a flow from the service there is nothing to launch.
    EXPECT_EQ(p.service.launches, 0);
    EXPECT_TRUE(log.lines.empty());
}

TEST(ReviewPrompt, TheSecondStoreOpensItsRatingPageAndOtherStoresDoNothing) {
    Prompt p;
    p.load();
    p.reviewer->store = 2;
    p.reviewer->review();
    // Checked before any frame has run: the page opens within the call itself, unlike the review
    // flow, which is given frames to finish.
    ASSERT_EQ(p.urls.opened.size(), 1u);
    EXPECT_EQ(p.urls.opened[0],
              p.rt.settings().secondStoreAddress + "/appquery/AppRating.as?appId=com.Morvane.Tessaro");
    p.reviewer->store = 1;
    p.reviewer->review();
    p.rt.runFrames(3);
    // Still the one page from store 2. The frames run first, so a request started late would show
    // up in the count below.
    EXPECT_EQ(p.urls.opened.size(), 1u);
    EXPECT_EQ(p.service.requests, 0);
}

} // namespace
