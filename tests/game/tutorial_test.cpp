// The first game's tutorial in the whole game: the direction screen, the two panels while the cube is
// held, the holds in front of the first obstacles, the go-right hint, and skipping it all.
#include <gtest/gtest.h>

#include "foundations/keys.hpp"
#include "run/tutoriel.hpp"
#include "tests/game/game_fixture.hpp"

using namespace tessaro;
using test::GameFixture;

namespace {

struct FirstGame : ::testing::Test {
    GameFixture g{VideoOutcome::NeverLoads, 1, test::Player::New};
    Tutoriel* t = nullptr;

    void SetUp() override {
        g.rt.runFrames(2);
        t = g.player().gameObject().getComponent<Tutoriel>();
        ASSERT_TRUE(t && t->enabled()); // a fresh store: "Tuto" is absent
        if (GameObject* prompt = g.rt.scene().find(names::object::Pseudo))
            prompt->setActive(false); // no pseudo yet: its prompt waits under the question
    }
    bool shown(const char* name) {
        GameObject* o = g.rt.scene().findAny(name);
        return o && o->activeInHierarchy();
    }
    void chooseNormalAndStart() {
        g.press(names::object::SteerNormal);
        g.rt.runFrames(60);
        g.press(names::object::Play);
        ASSERT_TRUE(g.runUntil([&] { return t->tuto; }, 1000));
    }
    // Through the panels: a finger, NEXT, GOT IT.
    void throughThePanels() {
        g.input.push({g.frame() + 1, InputEvent::Kind::TouchBegan, {}, 0, {900, 300}});
        g.input.push({g.frame() + 2, InputEvent::Kind::TouchEnded, {}, 0, {900, 300}});
        g.rt.runFrames(3);
        g.press(names::object::TutoNext);
        g.press(names::object::TutoDone);
    }
    void swipe(float dx, int moves) {
        g.input.push({g.frame() + 1, InputEvent::Kind::TouchBegan, {}, 0, {900, 300}});
        for (int i = 1; i <= moves; ++i)
            g.input.push({g.frame() + 1 + i, InputEvent::Kind::TouchMoved, {}, 0, {900 + dx * i, 300}});
        g.input.push({g.frame() + moves + 2, InputEvent::Kind::TouchEnded, {}, 0, {900 + dx * moves, 300}});
        g.rt.runFrames(moves + 3);
    }
    // An obstacle straight ahead of the cube, at that distance from its centre (the pool's copy moved).
    GameObject& obstacleAhead(float distance) {
        GameObject* o = g.rt.scene().findWithTag(names::tag::Obstacle);
        Vec3 c = g.player().transform().position();
        o->transform().setPosition({c.x + distance + 1, c.y, c.z}); // its near face is 1 nearer
        return *o;
    }
};

TEST_F(FirstGame, TheDirectionIsAskedOnceInsteadOfTheMenu) {
    EXPECT_TRUE(shown(names::object::HUD_CHooseMode));
    EXPECT_FALSE(shown(names::object::Play));
    g.press(names::object::SteerInverted);
    EXPECT_EQ(g.prefs.getInt(keys::reverse), 2);
    EXPECT_FALSE(shown(names::object::HUD_CHooseMode));
    EXPECT_TRUE(shown(names::object::Play));
    // A chosen direction is not asked again, even while the tutorial still has to run.
    g.prefs.deleteKey(keys::Tuto);
    g.rt.loadSceneAsync(names::SampleScene);
    g.rt.runFrames(2);
    EXPECT_FALSE(shown(names::object::HUD_CHooseMode));
}

// The question comes over the pseudo prompt: a press beside its two choices, where the prompt's LATER lies
// under it, must not put the prompt away unseen.
TEST_F(FirstGame, TheDirectionScreenKeepsItsPressesFromThePromptUnderIt) {
    GameObject* prompt = g.rt.scene().findAny(names::object::Pseudo);
    ASSERT_NE(prompt, nullptr);
    prompt->setActive(true);
    g.press(names::object::PseudoLater);
    EXPECT_TRUE(shown(names::object::Pseudo));
    EXPECT_TRUE(shown(names::object::HUD_CHooseMode));
    g.press(names::object::SteerNormal);
    g.press(names::object::PseudoLater); // the question is gone: the prompt takes its presses
    EXPECT_FALSE(shown(names::object::Pseudo));
}

TEST_F(FirstGame, TheFirstRunIsHeldWhileThePanelsExplainTheSwipe) {
    chooseNormalAndStart();
    Deplacemennt& p = g.player();
    EXPECT_FALSE(p.Strt);
    EXPECT_TRUE(shown(names::object::FingerOnscreen));
    float x = p.transform().position().x;
    g.rt.runFrames(200);
    EXPECT_NEAR(p.transform().position().x, x, 0.1f); // held
    // The normal direction's texts and arrows.
    EXPECT_EQ(t->text_tuto1->text, "swipe with your finger right to go to the right");
    EXPECT_EQ(t->text_tuto2->text, "swipe with your finger left to go to the left");
    EXPECT_NEAR(std::fabs(t->image_tuto1->transform().localRotation().eulerDegrees().z), 180.f, 0.01f);
    throughThePanels();
    EXPECT_FALSE(shown(names::object::Tuto2));
    EXPECT_TRUE(p.Strt);
    EXPECT_TRUE(t->firstPartTuto);
    EXPECT_EQ(g.prefs.getInt(keys::Tuto), 1);
    // The held cube can be swiped aside by the tutorial's own steering (normal: a finger right goes -z).
    float z = p.transform().position().z;
    swipe(20, 5);
    EXPECT_LT(p.transform().position().z, z - 0.3f);
}

TEST_F(FirstGame, AnObstacleNearerThanTenHoldsTheCubeUntilTheWayIsClearForTwentyFive) {
    chooseNormalAndStart();
    throughThePanels();
    Deplacemennt& p = g.player();
    for (GameObject* o : g.rt.scene().findAllWithTag(names::tag::Obstacle))
        o->transform().setPosition({-1000, -50, 0}); // nothing ahead but what the test puts there
    obstacleAhead(10.2f);
    g.rt.frame();
    EXPECT_TRUE(p.Strt) << "10 and more is not near enough";
    GameObject& o = obstacleAhead(9.6f);
    g.rt.frame();
    ASSERT_FALSE(p.Strt);
    EXPECT_TRUE(shown(names::object::AvoidObject));
    // Something between 10 and 25 ahead keeps it held.
    o.transform().translate({12, 0, 0});
    g.rt.runFrames(20);
    EXPECT_FALSE(p.Strt);
    // Swiped aside: nothing ahead at all, and the run goes on.
    swipe(25, 6);
    ASSERT_TRUE(g.runUntil([&] { return p.Strt; }, 200));
    EXPECT_FALSE(shown(names::object::AvoidObject));
    // Beyond x = 500 no hold starts.
    p.transform().setPosition({520, p.transform().position().y, 0});
    obstacleAhead(5);
    g.rt.frame();
    EXPECT_TRUE(p.Strt);
}

TEST_F(FirstGame, TheGoRightHintFreezesTheGameUntilASwipeAndOnlyWhileItShows) {
    chooseNormalAndStart();
    throughThePanels();
    Deplacemennt& p = g.player();
    GameObject* volume = g.rt.scene().findAny(names::object::Gotoright);
    ASSERT_TRUE(volume && volume->activeInHierarchy());
    auto* hint = volume->getComponent<Gotoright>();
    // A pause, then a finger moving while no hint shows: the pause holds.
    g.rt.runFrames(30);
    g.press(names::object::ButtonPause);
    swipe(20, 3);
    EXPECT_EQ(g.rt.time().timeScale(), 0.f);
    g.press(names::object::Resume);
    g.rt.runFrames(310);
    // Into the volume: the hint shows on the in-game screen and the game stands still.
    for (GameObject* o : g.rt.scene().findAllWithTag(names::tag::Obstacle))
        o->setActive(false);
    Vec3 at = volume->transform().position();
    p.transform().setPosition({at.x - 3, p.transform().position().y, 0});
    ASSERT_TRUE(g.runUntil([&] { return hint->shown != 0; }, 50));
    GameObject* copy = g.rt.scene().get(hint->shown);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->parent(), g.rt.scene().findAny(names::object::HUD_Basique));
    g.rt.runFrames(2);
    EXPECT_EQ(g.rt.time().timeScale(), 0.f);
    ObjectId copyId = copy->id();
    float frozenAt = p.transform().position().x;
    // A pause over the hint: a finger that slides on the pause screen is not the swipe, and once the
    // countdown is over the game is back under the hint, still frozen.
    g.press(names::object::ButtonPause);
    swipe(20, 3);
    EXPECT_EQ(g.rt.time().timeScale(), 0.f);
    EXPECT_EQ(hint->shown, copyId);
    g.press(names::object::Resume);
    g.rt.runFrames(310);
    EXPECT_FALSE(p.isPaused);
    EXPECT_EQ(g.rt.time().timeScale(), 0.f);
    EXPECT_EQ(hint->shown, copyId);
    EXPECT_EQ(p.transform().position().x, frozenAt); // not a step at the countdown's end either
    g.rt.runFrames(20);
    EXPECT_EQ(p.transform().position().x, frozenAt);
    // The finger lands while the game stands still: its first move is measured from there, not from an
    // older touch (which would fling the cube across the track).
    g.input.push({g.frame() + 1, InputEvent::Kind::TouchBegan, {}, 0, {1700, 300}});
    g.input.push({g.frame() + 2, InputEvent::Kind::TouchMoved, {}, 0, {1730, 300}});
    g.rt.runFrames(1);
    EXPECT_NE(hint->shown, 0u); // a finger that only lands changes nothing
    g.rt.frame();
    EXPECT_EQ(hint->shown, 0u);
    EXPECT_EQ(g.rt.time().timeScale(), 1.f);
    g.input.push({g.frame() + 1, InputEvent::Kind::TouchMoved, {}, 0, {1760, 300}}); // the swipe goes on
    g.rt.frame();
    EXPECT_EQ(g.rt.scene().get(copyId), nullptr);
    EXPECT_LT(std::fabs(p.rb->velocity().z),
              10.f); // a 30-pixel swipe; measured from the old touch, 800 pixels
}

// Hold-to-play runs the game while a finger is down; under the go-right hint the finger that is already
// down must not run it again, only its swipe.
TEST_F(FirstGame, UnderHoldToPlayTheGoRightHintHoldsTheGameUntilTheFingerSwipes) {
    chooseNormalAndStart();
    throughThePanels();
    Deplacemennt& p = g.player();
    g.prefs.setInt(keys::offfingers, 1); // read again as the start sequence comes round
    p.holdtoplay = true;
    auto* hint = g.rt.scene().findAny(names::object::Gotoright)->getComponent<Gotoright>();
    g.input.push({g.frame() + 1, InputEvent::Kind::TouchBegan, {}, 0, {960, 540}}); // held from now on
    g.rt.runFrames(30);
    ASSERT_GT(g.rt.time().timeScale(), 0.f); // the finger runs the game (still coming out of a slow motion)
    for (GameObject* o : g.rt.scene().findAllWithTag(names::tag::Obstacle))
        o->setActive(false);
    Vec3 at = hint->transform().position();
    p.transform().setPosition({at.x - 3, p.transform().position().y, 0});
    ASSERT_TRUE(g.runUntil([&] { return hint->shown != 0; }, 50));
    g.rt.runFrames(2);
    float held = p.transform().position().x;
    g.rt.runFrames(20);
    EXPECT_EQ(g.rt.time().timeScale(), 0.f);
    EXPECT_EQ(p.transform().position().x, held);
    g.input.push({g.frame() + 1, InputEvent::Kind::TouchMoved, {}, 0, {990, 540}});
    g.rt.runFrames(3);
    EXPECT_EQ(hint->shown, 0u);
    EXPECT_GT(g.rt.time().timeScale(), 0.f); // the finger is still down: the game runs under it
    g.rt.runFrames(10);
    EXPECT_GT(p.transform().position().x, held);
}

TEST_F(FirstGame, SkippingEndsTheTutorialAtOnce) {
    chooseNormalAndStart();
    g.input.push({g.frame() + 1, InputEvent::Kind::TouchBegan, {}, 0, {900, 300}});
    g.input.push({g.frame() + 2, InputEvent::Kind::TouchEnded, {}, 0, {900, 300}});
    g.rt.runFrames(3);
    g.press((std::string(names::object::TutoSkip) + " " + names::object::Tuto1).c_str());
    Deplacemennt& p = g.player();
    EXPECT_TRUE(p.Strt);
    EXPECT_FALSE(t->enabled());
    EXPECT_EQ(g.prefs.getInt(keys::Tuto), 1);
    EXPECT_FALSE(shown(names::object::FingerOnscreen));
    EXPECT_FALSE(shown(names::object::Tuto1));
    EXPECT_FALSE(shown(names::object::Gotoright));
    g.rt.runFrames(100);
    EXPECT_TRUE(p.Strt); // never held again
    // The next scene has no tutorial.
    g.rt.loadSceneAsync(names::SampleScene);
    g.rt.runFrames(2);
    EXPECT_FALSE(g.player().gameObject().getComponent<Tutoriel>()->enabled());
}

} // namespace
