// Pause and resume in the whole game: the pause control and the application going away, the resume
// countdown in real time, the pause screen's sound switch.
#include <gtest/gtest.h>

#include "foundations/keys.hpp"
#include "platform/audio.hpp"
#include "platform/headless/recording_audio.hpp"
#include "run/game_over.hpp"
#include "tests/game/game_fixture.hpp"

using namespace tessaro;
using test::GameFixture;

namespace {

// A name that find doesn't return counts as not visible, so a false result covers both a hidden
// object and an absent one.
bool visible(Scene& s, const char* name) {
    GameObject* o = s.find(name);
    return o && o->activeInHierarchy();
}

// Each test starts inside a run that is already moving, with the pause button on screen. p and
// digits point into the scene that SetUp saw, so a test that loads another scene must look its
// objects up again.
struct Paused : ::testing::Test {
    GameFixture g;
    Deplacemennt* p = nullptr;
    Text* digits = nullptr;

    void SetUp() override {
        g.startRun();
        p = &g.player();
        digits = g.rt.scene().findAny(names::object::stopPause)->getComponent<Text>();
        // A fatal failure here keeps the test body from running, so no test presses a pause button
        // that never appeared.
        ASSERT_TRUE(g.runUntil([&] { return visible(g.rt.scene(), names::object::ButtonPause); }, 200));
        g.rt.runFrames(20);
    }
    float x() const { return p->transform().position().x; }
    // Disabled digits read as "(hidden)", which lets framesUntil wait for the countdown's end just
    // as it waits for a digit.
    std::string countdown() const { return digits->enabled() ? digits->text : std::string("(hidden)"); }
    // Frames until the countdown shows `text`.
    int framesUntil(const std::string& text) {
        int n = 0;
        // The check comes before the frame, so a text already showing gives 0. The cap turns a
        // countdown that never arrives into a wrong count of 1000 instead of an endless loop.
        while (countdown() != text && n < 1000) {
            g.rt.frame();
            ++n;
        }
        return n;
    }
};

TEST_F(Paused, TheRunStandsStillUntilThreeRealSecondsAfterResume) {
    Scene& s = g.rt.scene();
    g.press(names::object::ButtonPause);
    EXPECT_TRUE(p->isPaused);
    EXPECT_EQ(g.rt.time().timeScale(), 0.f);
    EXPECT_TRUE(visible(s, names::object::Hud_Pause));
    EXPECT_FALSE(p->Canvas_Principale->enabled());
    float frozenAt = x();
    g.rt.runFrames(300);
    EXPECT_EQ(x(), frozenAt);
    // The frame-rate readout shows the window's real rate, not one computed from the frozen game time.
    EXPECT_EQ(p->Fps->text, "FPS: 100");

    g.press(names::object::Resume);
    EXPECT_FALSE(visible(s, names::object::Hud_Pause));
    EXPECT_EQ(countdown(), "3");
    // The press returns with the countdown already under way, hence 99 here and 100 for the later
    // digits: 99 + 100 + 100 = 299 frames in all.
    EXPECT_NEAR(framesUntil("2"), 99, 2); // a real second at 100 frames a second
    EXPECT_NEAR(framesUntil("1"), 100, 2);
    EXPECT_EQ(x(), frozenAt);
    EXPECT_EQ(g.rt.time().timeScale(), 0.f);
    EXPECT_NEAR(framesUntil("(hidden)"), 100, 2);
    EXPECT_EQ(g.rt.time().timeScale(), 1.f);
    EXPECT_FALSE(p->isPaused);
    EXPECT_TRUE(p->Canvas_Principale->enabled());
    g.rt.runFrames(10);
    EXPECT_GT(x(), frozenAt);
}

TEST_F(Paused, PausingDuringTheCountdownCancelsIt) {
    g.press(names::object::ButtonPause);
    g.press(names::object::Resume);
    // One and a half seconds in: "2" shows from about frame 99 to frame 199.
    g.rt.runFrames(150);
    ASSERT_EQ(countdown(), "2");
    float frozenAt = x();
    g.rt.setSuspended(true); // the application goes to the background mid-countdown
    // No frame runs between the suspension and these checks, so the pause must take effect within
    // the call itself.
    EXPECT_TRUE(visible(g.rt.scene(), names::object::Hud_Pause));
    EXPECT_EQ(countdown(), "(hidden)");
    g.rt.runFrames(400); // well past the cancelled countdown's end
    EXPECT_EQ(g.rt.time().timeScale(), 0.f);
    EXPECT_TRUE(p->isPaused);
    EXPECT_FALSE(p->Canvas_Principale->enabled());
    EXPECT_EQ(x(), frozenAt);
    // A fresh countdown takes its full three seconds.
    g.press(names::object::Resume);
    // Had the old countdown gone on from where it was cut, about 149 frames would do.
    EXPECT_NEAR(framesUntil("(hidden)"), 299, 3);
    EXPECT_EQ(g.rt.time().timeScale(), 1.f);
}

TEST_F(Paused, HoldToPlayKeepsTheGameFrozenThroughTheCountdownThenGoesOnUnderTheFinger) {
    g.prefs.setInt(keys::offfingers, 1);
    // The run has already begun, so the player's own flag is set along with the stored setting.
    p->holdtoplay = true;
    Vec2 finger{300, 500};
    g.input.push({g.frame() + 1, InputEvent::Kind::TouchBegan, {}, 1, finger});
    g.rt.runFrames(5);
    ASSERT_EQ(g.rt.time().timeScale(), 1.f);
    // The finger leaves the screen for a press and comes back.
    auto pressAndHoldAgain = [&](const char* name) {
        // Events are stamped for the coming frame, so the lift needs frames to arrive before the
        // press, and the new touch needs one after it.
        g.input.push({g.frame() + 1, InputEvent::Kind::TouchEnded, {}, 1, finger});
        g.rt.runFrames(2);
        g.press(name);
        g.input.push({g.frame() + 1, InputEvent::Kind::TouchBegan, {}, 1, finger});
        g.rt.frame();
    };
    pressAndHoldAgain(names::object::ButtonPause);
    pressAndHoldAgain(names::object::Resume);
    // The finger is down throughout, which would otherwise let time run; checking every frame
    // catches even a single one that slips through.
    for (int i = 0; i < 250; ++i) {
        g.rt.frame();
        ASSERT_EQ(g.rt.time().timeScale(), 0.f) << "frame " << i << " of the countdown";
    }
    ASSERT_TRUE(g.runUntil([&] { return countdown() == "(hidden)"; }, 100));
    g.rt.frame();
    EXPECT_EQ(g.rt.time().timeScale(), 1.f);
    EXPECT_FALSE(p->isPaused);
}

TEST(Pause, GoingToTheBackgroundOutsideARunPausesNothing) {
    GameFixture g;
    g.rt.runFrames(5);
    g.rt.setSuspended(true);
    g.rt.setSuspended(false);
    EXPECT_FALSE(g.player().isPaused);
    EXPECT_EQ(g.rt.time().timeScale(), 1.f);
    EXPECT_FALSE(visible(g.rt.scene(), names::object::Hud_Pause));
}

TEST_F(Paused, TheSoundToggleWritesTheSwitchAndSilencesAtOnceAndTheNextSceneKeepsIt) {
    auto& audio = static_cast<RecordingAudio&>(g.rt.audio());
    g.press(names::object::ButtonPause);
    Toggle* toggle = g.rt.scene().find(names::object::PauseSound)->getComponent<Toggle>();
    ASSERT_TRUE(toggle->isOn()); // a first launch has the sound on
    g.press(names::object::PauseSound);
    // The stored value is 0 for silence and 1 for sound. The default of -1 tells a key that was
    // never written from a written 0.
    EXPECT_EQ(g.prefs.getInt(keys::Mute, -1), 0);
    EXPECT_EQ(audio.listenerVolume(), 0.f);
    g.press(names::object::PauseSound);
    EXPECT_EQ(g.prefs.getInt(keys::Mute, -1), 1);
    EXPECT_EQ(audio.listenerVolume(), 1.f);
    // Leaves the sound off, so the next scene has to take it from the store rather than from a
    // first launch's default.
    g.press(names::object::PauseSound);
    g.rt.loadSceneAsync(names::SampleScene);
    g.rt.runFrames(2);
    EXPECT_EQ(audio.listenerVolume(), 0.f);
    // The pause screen is hidden in the new scene, hence findAny, and the toggle is fetched anew
    // because the earlier pointer belongs to the old scene.
    EXPECT_FALSE(g.rt.scene().findAny(names::object::PauseSound)->getComponent<Toggle>()->isOn());
}

// The sound switched in SETTINGS before the run (the scene started with the other state): the pause
// screen shows it as it is now, and its own change shows in SETTINGS after the game.
TEST(Pause, ThePauseSoundToggleShowsTheSwitchAsSettingsLeftIt) {
    for (int atStart : {1, 0}) {
        SCOPED_TRACE(atStart);
        GameFixture g;
        g.prefs.setInt(keys::Mute, atStart);
        g.rt.loadSceneAsync(names::SampleScene);
        g.rt.runFrames(5);
        g.press(names::object::SettingsButton);
        ASSERT_TRUE(g.runUntil([&] { return visible(g.rt.scene(), names::object::HUD_Settings); }, 300));
        g.press(names::object::SettingsSound);
        ASSERT_EQ(g.prefs.getInt(keys::Mute, -1), atStart ? 0 : 1);
        g.tapKey("escape");
        g.rt.runFrames(100);
        g.startRun();
        g.tapKey("p");
        Toggle* toggle = g.rt.scene().find(names::object::PauseSound)->getComponent<Toggle>();
        EXPECT_EQ(toggle->isOn(), atStart == 0);
        g.press(names::object::PauseSound); // back as it was
        EXPECT_EQ(g.prefs.getInt(keys::Mute, -1), atStart);
        EXPECT_EQ(toggle->isOn(), atStart != 0);
        g.rt.runFrames(3);
        EXPECT_EQ(toggle->isOn(), atStart != 0);
    }
}

// A full-screen video brings its own sound: the game is silent while it plays, then takes back the saved
// switch (the toggle included), whatever the listener was set to meanwhile.
TEST(Pause, TheGameIsSilentWhileAVideoPlaysThenTakesTheSavedSwitchBack) {
    for (int saved : {1, 0}) {
        GameFixture g(VideoOutcome::Skipped);
        g.prefs.setInt(keys::Mute, saved);
        g.rt.loadSceneAsync(names::SampleScene);
        auto* video = g.rt.scene().findAny("Revive")->getComponent<videoRecompense>();
        ASSERT_TRUE(g.runUntil(
            [&] {
                video = g.rt.scene().findAny("Revive")->getComponent<videoRecompense>();
                return video->isLoaded();
            },
            20));
        auto& audio = static_cast<RecordingAudio&>(g.rt.audio());
        ASSERT_EQ(audio.listenerVolume(), saved ? 1.f : 0.f);
        Toggle* toggle = g.rt.scene().findAny(names::object::PauseSound)->getComponent<Toggle>();
        toggle->setIsOnWithoutNotify(!saved); // out of step with the store: the end of the video mends it
        video->showRewardVideo();
        ASSERT_TRUE(g.runUntil([&] { return g.log.has("HandleRewardedAdOpening event received"); }, 20));
        EXPECT_EQ(audio.listenerVolume(), 0.f) << saved;
        audio.setListenerVolume(0.5f);
        ASSERT_TRUE(g.runUntil([&] { return g.log.has("HandleRewardedAdClosed event received"); }, 20));
        EXPECT_EQ(audio.listenerVolume(), saved ? 1.f : 0.f) << saved;
        EXPECT_EQ(toggle->isOn(), saved != 0);
        EXPECT_EQ(g.prefs.getInt(keys::Mute, -1), saved); // nothing written by the video
    }
}

} // namespace
