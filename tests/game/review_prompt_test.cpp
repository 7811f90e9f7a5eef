// The review prompt in the real scene: it takes the main menu's place once, and gives it back.
#include <gtest/gtest.h>

#include "foundations/keys.hpp"
#include "tests/game/game_fixture.hpp"

using namespace tessaro;
using test::GameFixture;

namespace {

TEST(ReviewPanel, TakesTheMenusPlaceOnceAndEitherButtonGivesItBack) {
    for (const char* answer : {names::object::RateLater, names::object::RateGame}) {
        GameFixture g;
        g.prefs.setInt(keys::nbrParties, 11);
        g.prefs.setInt(keys::LastScore, 80);
        g.prefs.setInt(keys::HighScore, 100);
        g.prefs.setString(keys::Name, "runner01"); // no pseudo prompt
        g.rt.loadScene(names::SampleScene);
        g.rt.runFrames(2);
        Scene& s = g.rt.scene();
        ASSERT_NE(s.find(names::object::HUD_FeedBack), nullptr) << answer;
        EXPECT_EQ(s.find(names::object::Play), nullptr);
        g.press(answer);
        EXPECT_EQ(s.find(names::object::HUD_FeedBack), nullptr) << answer;
        EXPECT_NE(s.find(names::object::Play), nullptr) << answer;
        g.rt.loadSceneAsync(names::SampleScene);
        g.rt.runFrames(2);
        EXPECT_EQ(g.rt.scene().find(names::object::HUD_FeedBack), nullptr) << "once";
    }
}

} // namespace
