// The client in the real "SampleScene": the pseudo prompt answered through touches, the leaderboard
// entry, the rank label on the main menu.
#include "content/sample_scene.hpp"
#include "foundations/names.hpp"
#include "platform/bullet/bullet_physics.hpp"
#include "platform/input_events.hpp"
#include "platform/ui/ui_layout.hpp"
#include "tests/leaderboard/client_fixture.hpp"

namespace tessaro::testing {
namespace {

// Plays the sample scene through simulated touches: each press is queued in the input that
// loadSample() gave the scene, so loadSample() has to run first.
class ClientInSampleScene : public ClientFixture {
  protected:
    void loadSample() {
        loadSampleScene(&input);
        rt->runFrames(2);
    }
    // Both events are dated ahead of the current frame, so two frames consume the whole tap: at
    // frame 10 the finger lands on 11 and lifts on 12. The centre is worked out for a 1920 by 1080
    // screen. A failed assertion here leaves only this helper, and the calling test goes on.
    void press(std::string_view name) {
        auto* b = object(name).getComponent<Button>();
        ASSERT_TRUE(b && widgetVisible(*b)) << name;
        Vec2 at = widgetRect(*b, 1920, 1080).center();
        int64_t f = rt->time().frameCount();
        input.push({f + 1, InputEvent::Kind::TouchBegan, {}, 0, at});
        input.push({f + 2, InputEvent::Kind::TouchEnded, {}, 0, at});
        rt->runFrames(2);
    }
    EventInput input;
};

TEST_F(ClientInSampleScene, APseudoTypedAndConfirmedByTouchIsStoredAndUploaded) {
    net.table = "alpha7-120-35,5-Android-%end%";
    loadSample();
    // The table has to be in before "alpha7" is tried, since the prompt finds a taken pseudo among
    // its rows.
    ASSERT_TRUE(runUntil([&] { return client(rt->scene())->week.size() == 1; }));
    press(names::object::SteerNormal); // a first launch asks the direction over the prompt first
    EXPECT_TRUE(object(names::object::Pseudo).activeSelf());
    EXPECT_FALSE(object(names::object::HUD_Principale).activeSelf());
    auto* field = object(names::object::newPseudo).getComponent<InputField>();
    field->setText("alpha7");
    press(names::object::PseudoConfirm);
    EXPECT_TRUE(object(names::object::MustHave).activeSelf()); // taken
    // The filter cuts at the "-", and the six characters left still pass the minimum of five.
    field->setText("runner-01");
    EXPECT_EQ(field->text(), "runner");
    press(names::object::PseudoConfirm);
    EXPECT_FALSE(object(names::object::Pseudo).activeSelf());
    EXPECT_TRUE(object(names::object::HUD_Principale).activeSelf());
    EXPECT_EQ(prefs.getStringCopy(keys::Name), "runner");

    client(rt->scene())->ConnectAndSendHighScore();
    // The upload ends on a worker, so the id is read only once it has settled.
    ASSERT_TRUE(settle());
    EXPECT_EQ(prefs.getInt(keys::id), 17);
    // No game is counted yet, so all ten remain.
    EXPECT_EQ(object(names::object::MonClassement).getComponent<Text>()->text, "10 more games");
}

TEST_F(ClientInSampleScene, TheLeaderboardEntryShowsWithTenGamesAndOpensTheBoard) {
    net.table = "runner01-120-35,5-Android-%end%";
    prefs.setString(keys::Name, "runner01");
    // Ten is the first count that shows a position: with 9 the label would read "1 more games" and
    // the button stay hidden.
    prefs.setInt(keys::nbrParties, 10);
    prefs.setInt(keys::id, 4);
    prefs.setInt(keys::firstLaunch, 1); // not a first launch, which would reset the games played
    prefs.setInt(keys::Tuto, 1);        // nor a first game: no direction screen, no tutorial
    prefs.setInt(keys::reverse, 1);
    loadSample();
    // Ten games are not enough alone: the button also waits for the table, and press() needs it
    // visible.
    ASSERT_TRUE(runUntil([&] { return object(names::object::RankingButton).activeSelf(); }));
    EXPECT_EQ(object(names::object::MonClassement).getComponent<Text>()->text, "#1");
    press(names::object::RankingButton);
    EXPECT_TRUE(object(names::object::Classement).activeSelf());
    EXPECT_FALSE(object(names::object::HUD_Principale).activeSelf());
    EXPECT_EQ(prefs.getInt(keys::scoardboarduse), 1);
}

} // namespace
} // namespace tessaro::testing
