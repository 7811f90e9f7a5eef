// From the end of a run to the next one: the game-over screen's PLAY AGAIN and MENU once the revive offer
// is over, the pause screen's RESTART and HOME, each by a press, the keys and a pad, and what each leaves
// in the saved store.
#include <gtest/gtest.h>

#include <string>

#include "foundations/keys.hpp"
#include "run/game_over.hpp"
#include "run/game_over_choice.hpp"
#include "tests/game/game_fixture.hpp"

using namespace tessaro;
using test::GameFixture;

namespace {

bool visible(Scene& s, const char* name) {
    GameObject* o = s.find(name);
    return o && o->activeInHierarchy();
}

GameOverChoice& choiceOf(GameFixture& g) {
    return *g.rt.scene().findAny(names::object::HUD_GameOver)->getComponent<GameOverChoice>();
}

std::string line(GameFixture& g) {
    return g.rt.scene().findAny(names::object::Restart)->getComponent<Text>()->text;
}

// Off the track's edge: the cube falls into the volume below and the game ends.
void fallOff(GameFixture& g) {
    Deplacemennt& p = g.player();
    Vec3 at = p.transform().position();
    p.transform().setPosition({at.x, at.y, 11});
    ASSERT_TRUE(g.runUntil([&] { return p.gameOverRan(); }, 500));
}

// The focus moved with `next` until it is on `name`, then `confirm` pressed.
void reachAndConfirm(GameFixture& g, const char* next, const char* confirm, const std::string& name) {
    for (int i = 0; i < 12; ++i) {
        GameObject* o = g.rt.scene().get(g.rt.navigation().focused());
        if (o && o->name() == name)
            break;
        g.tapKey(next);
    }
    GameObject* o = g.rt.scene().get(g.rt.navigation().focused());
    ASSERT_TRUE(o && o->name() == name) << "the focus never reached " << name;
    g.tapKey(confirm);
}

// How the player answers a screen: a touch on the button, its key, or the focus moved onto it.
enum class Way { Press, Key, Pad, KeysByFocus, PadByFocus };
const char* wayName(Way w) {
    switch (w) {
    case Way::Press:
        return "press";
    case Way::Key:
        return "key";
    case Way::Pad:
        return "pad";
    case Way::KeysByFocus:
        return "tab and return";
    case Way::PadByFocus:
        return "pad focus and A";
    }
    return "";
}

void answer(GameFixture& g, Way way, const char* button, const char* key, const char* pad) {
    switch (way) {
    case Way::Press:
        g.press(button);
        break;
    case Way::Key:
        g.tapKey(key);
        break;
    case Way::Pad:
        g.tapKey(pad);
        break;
    case Way::KeysByFocus:
        reachAndConfirm(g, "tab", "return", button);
        break;
    case Way::PadByFocus:
        reachAndConfirm(g, "pad_rb", "pad_a", button);
        break;
    }
}

// The next scene has loaded: true when its run starts by itself (the cube runs within `frames`).
bool nextSceneRuns(GameFixture& g, int frames = 400) {
    if (!g.runUntil([&] { return g.rt.sceneLoads() == 2; }, 400)) {
        ADD_FAILURE() << "no reload";
        return false;
    }
    return g.runUntil([&] { return g.player().Strt; }, frames);
}

TEST(GameOverChoice, PlayAgainStartsTheNextRunAndMenuStaysInTheMenuByEveryControl) {
    struct Case {
        bool again;
        Way way;
    };
    for (Case c : {Case{true, Way::Press}, Case{true, Way::Key}, Case{true, Way::Pad},
                   Case{true, Way::KeysByFocus}, Case{false, Way::Press}, Case{false, Way::Key},
                   Case{false, Way::Pad}, Case{false, Way::PadByFocus}}) {
        SCOPED_TRACE(std::string(c.again ? "PLAY AGAIN by " : "MENU by ") + wayName(c.way));
        GameFixture g;
        g.startRun();
        fallOff(g);
        ASSERT_TRUE(visible(g.rt.scene(), names::object::Restart1));
        ASSERT_TRUE(visible(g.rt.scene(), names::object::GameOverMenu));
        EXPECT_TRUE(choiceOf(g).choosing()) << "no video: no revive offer to wait for";
        EXPECT_EQ(line(g), "Back to the menu in 7 s");
        if (c.again)
            answer(g, c.way, names::object::Restart1, "return", "pad_a");
        else
            answer(g, c.way, names::object::GameOverMenu, "escape", "pad_b");
        EXPECT_EQ(line(g), c.again ? "Here comes the next run" : "Back to the menu");
        EXPECT_EQ(g.rt.sceneLoads(), 1) << "the reload waits for the game's figures";
        EXPECT_EQ(nextSceneRuns(g), c.again);
        EXPECT_EQ(g.prefs.getInt(keys::nbrParties), 1);
        if (c.again) {
            // As a press of PLAY starts it: the menu leaves, the camera goes behind the cube.
            EXPECT_FALSE(g.rt.scene()
                             .findAny(names::object::HUD_Principale)
                             ->getComponent<Animator>()
                             ->getBool(names::param::Active));
            EXPECT_FALSE(g.cam().Plouf_);
        } else {
            EXPECT_TRUE(visible(g.rt.scene(), names::object::Play));
        }
    }
}

// The choice is the player's, once: a second press, or the other button, changes nothing.
TEST(GameOverChoice, TheFirstChoiceHolds) {
    GameFixture g;
    g.startRun();
    fallOff(g);
    g.press(names::object::GameOverMenu);
    g.tapKey("return");
    g.press(names::object::Restart1);
    EXPECT_FALSE(nextSceneRuns(g));
    EXPECT_TRUE(g.rt.handover().empty());
}

// Pressing nothing, the game goes back to the menu by itself, the line counting down to it; and the
// play-again note lives only across one reload, in memory: the scene after it, or a game started anew on
// the same store, opens on the menu.
TEST(GameOverChoice, PressingNothingGoesBackToTheMenuAfterTheChoicesTime) {
    GameFixture g;
    g.startRun();
    fallOff(g);
    const int64_t shownAt = g.frame();
    g.rt.runFrames(250);
    EXPECT_EQ(line(g), "Back to the menu in 5 s");
    ASSERT_TRUE(g.runUntil([&] { return g.rt.sceneLoads() == 2; }, 1000));
    const double seconds = static_cast<double>(g.frame() - shownAt) / 100;
    EXPECT_NEAR(seconds, GameOverChoice::kChoiceSeconds + rewind::kExitSeconds, 0.05);
    g.rt.runFrames(300);
    EXPECT_FALSE(g.player().Strt);
    EXPECT_TRUE(visible(g.rt.scene(), names::object::Play));
}

TEST(GameOverChoice, APlayAgainNoteIsKeptForOneReloadOnlyAndNeverSaved) {
    auto keysAfter = [](const char* key, bool* runs) {
        GameFixture g;
        g.startRun();
        fallOff(g);
        g.tapKey(key);
        *runs = nextSceneRuns(g);
        std::vector<std::string> saved;
        for (const auto& [k, value] : g.storage.saved) {
            saved.push_back(k);
            const std::string* text = std::get_if<std::string>(&value);
            EXPECT_FALSE(text && *text == names::handover::PlayAgain) << k;
        }
        if (*runs) {
            // The scene after the one it started ends in the menu, as every other.
            EXPECT_EQ(g.rt.handover(), names::handover::PlayAgain);
            fallOff(g);
            g.tapKey("escape");
            EXPECT_TRUE(g.runUntil([&] { return g.rt.sceneLoads() == 3; }, 400));
            EXPECT_TRUE(g.rt.handover().empty());
            EXPECT_FALSE(g.runUntil([&] { return g.player().Strt; }, 300));
        }
        return saved;
    };
    bool againRuns = false, menuRuns = true;
    auto afterAgain = keysAfter("return", &againRuns);
    auto afterMenu = keysAfter("escape", &menuRuns);
    EXPECT_TRUE(againRuns);
    EXPECT_FALSE(menuRuns);
    EXPECT_EQ(afterAgain, afterMenu) << "PLAY AGAIN saved something of its own";
}

// With a video ready, the revive is offered for the countdown, the confirm key watching it; once the
// offer is over (its time out, or a video that gave no revive), PLAY AGAIN and MENU take over.
TEST(GameOverChoice, TheReviveOfferComesFirstThenTheChoice) {
    for (bool watch : {false, true}) {
        SCOPED_TRACE(watch ? "a video watched to the end without a reward" : "the offer's time out");
        GameFixture g(VideoOutcome::Skipped);
        g.startRun();
        Deplacemennt& p = g.player();
        p.transform().setPosition({1500, p.transform().position().y, 0});
        g.rt.runFrames(60);
        fallOff(g);
        g.rt.frame();
        GameOverChoice& choice = choiceOf(g);
        ASSERT_TRUE(visible(g.rt.scene(), names::object::Reward));
        EXPECT_TRUE(choice.offerStanding());
        EXPECT_FALSE(choice.choosing());
        EXPECT_EQ(line(g), "Revive offer: 7 s left");
        if (watch) {
            g.tapKey("return"); // the revive button, the screen's confirm while the offer stands
            EXPECT_EQ(g.video.shows, 1);
            ASSERT_TRUE(g.runUntil([&] { return choice.choosing(); }, 100));
            EXPECT_TRUE(g.log.has("HandleRewardedAdClosed event received"));
        } else {
            g.rt.runFrames(400);
            EXPECT_EQ(line(g), "Revive offer: 3 s left");
            ASSERT_TRUE(g.runUntil([&] { return choice.choosing(); }, 400));
        }
        EXPECT_FALSE(visible(g.rt.scene(), names::object::Reward));
        EXPECT_EQ(line(g), "Back to the menu in 7 s");
        EXPECT_FALSE(p.Strt);
        g.tapKey("return");
        EXPECT_TRUE(nextSceneRuns(g));
    }
}

// An end with no countdown (no revive offered by the rules: a score of 10 hitting an obstacle) offers no
// revive, even with a video ready and the run past 1000: the choice stands at once.
TEST(GameOverChoice, AnEndWithoutTheCountdownOffersTheChoiceAtOnce) {
    GameFixture g(VideoOutcome::Rewarded);
    g.prefs.setInt(keys::HighScore, 100);
    g.startRun();
    Deplacemennt& p = g.player();
    p.transform().setPosition({1000, p.transform().position().y, 0});
    g.rt.runFrames(40);
    GameObject* next = nullptr;
    for (GameObject* o : g.rt.scene().findAllWithTag(names::tag::Obstacle)) {
        float ox = o->transform().position().x;
        if (ox > p.transform().position().x + 5 && (!next || ox < next->transform().position().x))
            next = o;
    }
    ASSERT_NE(next, nullptr);
    Vec3 op = next->transform().position();
    p.transform().setPosition({op.x - 3, p.transform().position().y, op.z});
    p.rb->setVelocity({p.vitesse, 0, 0});
    ASSERT_TRUE(g.runUntil([&] { return p.gameOverRan(); }, 500));
    ASSERT_EQ(p.scoreTotal, 10);
    g.rt.frame();
    EXPECT_TRUE(choiceOf(g).choosing());
    EXPECT_FALSE(visible(g.rt.scene(), names::object::Reward));
    EXPECT_TRUE(visible(g.rt.scene(), names::object::Restart1));
}

// ---------------------------------------------------------------- the pause screen's ways out

struct LeftFromThePause : ::testing::Test {
    // The saved store once the run ends one way or the other and the next scene stands.
    static std::map<std::string, PrefValue, std::less<>> storeAfter(bool home, int* score) {
        GameFixture g;
        g.startRun();
        Deplacemennt& p = g.player();
        p.transform().setPosition({1234, p.transform().position().y, 0});
        g.rt.runFrames(30);
        if (home) {
            g.tapKey("escape");
            EXPECT_TRUE(p.isPaused);
            g.press(names::object::PauseHome);
        } else {
            fallOff(g);
            g.press(names::object::GameOverMenu);
        }
        *score = p.scoreTotal;
        EXPECT_TRUE(g.runUntil([&] { return g.rt.sceneLoads() == 2; }, 400));
        g.rt.runFrames(5);
        EXPECT_FALSE(g.player().Strt);
        return g.storage.saved;
    }
};

// HOME counts the run as over as a game over counts it: its record and the average, the last score, a
// new best, the mission's figure; the store after it is the store after a game over at the same score.
TEST_F(LeftFromThePause, HomeLeavesTheStoreAGameOverLeaves) {
    int overScore = 0, homeScore = 0;
    auto afterGameOver = storeAfter(false, &overScore);
    auto afterHome = storeAfter(true, &homeScore);
    ASSERT_EQ(overScore, homeScore);
    ASSERT_GT(homeScore, 10);
    EXPECT_EQ(afterHome, afterGameOver);
    auto at = [&](std::string_view key) {
        return afterHome.count(key) ? afterHome.at(std::string(key)) : PrefValue{};
    };
    EXPECT_EQ(at(keys::nbrParties), PrefValue{int32_t{1}});
    EXPECT_EQ(at(keys::LastScore), PrefValue{int32_t{homeScore}});
    EXPECT_EQ(at(keys::HighScore), PrefValue{int32_t{homeScore}});
    EXPECT_EQ(at(keys::gameScore(0)), PrefValue{static_cast<float>(homeScore)});
}

TEST_F(LeftFromThePause, HomeAndRestartByEveryControl) {
    struct Case {
        bool restart;
        Way way;
    };
    for (Case c : {Case{false, Way::Press}, Case{false, Way::KeysByFocus}, Case{false, Way::PadByFocus},
                   Case{true, Way::Press}, Case{true, Way::KeysByFocus}, Case{true, Way::PadByFocus}}) {
        SCOPED_TRACE(std::string(c.restart ? "RESTART by " : "HOME by ") + wayName(c.way));
        GameFixture g;
        g.startRun();
        g.rt.runFrames(100);
        g.tapKey(c.way == Way::PadByFocus ? "pad_start" : "escape");
        ASSERT_TRUE(g.player().isPaused);
        answer(g, c.way, c.restart ? names::object::PauseRestart : names::object::PauseHome, "", "");
        EXPECT_FALSE(visible(g.rt.scene(), names::object::Hud_Pause));
        EXPECT_FALSE(visible(g.rt.scene(), names::object::HUD_GameOver)) << "the player chose to leave";
        EXPECT_EQ(nextSceneRuns(g), c.restart);
        EXPECT_EQ(g.prefs.getInt(keys::nbrParties), 1);
    }
}

// A pause before the run has begun (while the camera goes behind the cube) has no run to count.
TEST_F(LeftFromThePause, HomeBeforeTheRunBeganCountsNothing) {
    GameFixture g;
    g.press(names::object::Play);
    ASSERT_TRUE(g.runUntil([&] { return visible(g.rt.scene(), names::object::ButtonPause); }, 200));
    ASSERT_FALSE(g.player().Strt);
    g.press(names::object::ButtonPause);
    g.press(names::object::PauseHome);
    ASSERT_TRUE(g.runUntil([&] { return g.rt.sceneLoads() == 2; }, 200));
    g.rt.runFrames(5);
    EXPECT_EQ(g.prefs.getInt(keys::nbrParties), 0);
    EXPECT_FALSE(g.prefs.hasKey(keys::LastScore));
}

} // namespace
