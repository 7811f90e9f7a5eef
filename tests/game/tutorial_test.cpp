// The first game's tutorial in the whole game: the direction screen, the two panels while the cube is
// held, the holds in front of the first obstacles, the go-right hint, and skipping it all.
#include <gtest/gtest.h>

#include "foundations/keys.hpp"
#include "platform/key_bindings.hpp"
#include "run/tutoriel.hpp"
#include "tests/game/game_fixture.hpp"

using namespace tessaro;
using test::GameFixture;
using K = InputEvent::Kind;

namespace {

// A fresh store's first game (a test may play several side by side).
struct FreshGame {
    GameFixture g{VideoOutcome::NeverLoads, 1, test::Player::New};
    Tutoriel* t = nullptr;

    void begin() {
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
    // An obstacle straight ahead of the cube, at that distance from its centre (the pool's copy moved),
    // `across` off its line.
    GameObject& obstacleAhead(float distance, float across = 0) {
        GameObject* o = g.rt.scene().findWithTag(names::tag::Obstacle);
        Vec3 c = g.player().transform().position();
        o->transform().setPosition({c.x + distance + 1, c.y, c.z + across}); // its near face is 1 nearer
        return *o;
    }
    // Nothing ahead but what the test puts there.
    void clearTheTrack() {
        for (GameObject* o : g.rt.scene().findAllWithTag(names::tag::Obstacle))
            o->transform().setPosition({-1000, -50, 0});
    }
    void tapKey(const char* key, int frames) {
        g.input.push({g.frame() + 1, InputEvent::Kind::KeyDown, key, 0, {}});
        g.input.push({g.frame() + 1 + frames, InputEvent::Kind::KeyUp, key, 0, {}});
    }
    std::string focused() {
        GameObject* o = g.rt.scene().get(g.rt.navigation().focused());
        return o ? o->name() : "";
    }
    // Moves the focus with that key until it is on the widget, then presses confirm.
    void reachAndConfirm(const std::string& name, const char* focusKey, const char* confirm) {
        for (int i = 0; i < 12 && focused() != name; ++i)
            g.tapKey(focusKey);
        ASSERT_EQ(focused(), name);
        g.tapKey(confirm);
    }
    // The cube a few units before the go-right hint's volume, nothing in the way: its hint shows.
    Gotoright& underTheGoRightHint() {
        auto* hint = g.rt.scene().findAny(names::object::Gotoright)->getComponent<Gotoright>();
        for (GameObject* o : g.rt.scene().findAllWithTag(names::tag::Obstacle))
            o->setActive(false);
        Vec3 at = hint->transform().position();
        g.player().transform().setPosition({at.x - 3, g.player().transform().position().y, 0});
        EXPECT_TRUE(g.runUntil([&] { return hint->shown != 0; }, 50));
        g.rt.runFrames(2);
        return *hint;
    }
};

struct FirstGame : ::testing::Test, FreshGame {
    void SetUp() override { begin(); }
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

// The choice turns swipes only (a key steers the same way whichever is chosen): to a player of the keys or
// a pad the question says so, naming the keys; a finger reads the designers' line.
TEST_F(FirstGame, TheDirectionQuestionTellsAPlayerOfTheKeysThatItTurnsSwipesOnly) {
    Text* hint = g.rt.scene().findAny("Choose mode hint")->getComponent<Text>();
    const std::pair<const char*, const char*> cases[] = {
        {"tab", "For swipes only: D or \u2192 always goes right"},
        {"pad_rb", "For swipes only: D-PAD \u2192 or STICK \u2192 always goes right"},
        {nullptr, "You can change it later in the settings."},
    };
    for (const auto& [key, said] : cases) {
        SCOPED_TRACE(key ? key : "a touch");
        if (key) {
            g.tapKey(key);
        } else {
            g.input.push({g.frame() + 1, InputEvent::Kind::TouchBegan, {}, 0, {960, 1000}});
            g.input.push({g.frame() + 2, InputEvent::Kind::TouchEnded, {}, 0, {960, 1000}});
            g.rt.runFrames(2);
        }
        ASSERT_TRUE(shown(names::object::HUD_CHooseMode));
        EXPECT_EQ(hint->text, said);
    }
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

// The first dodge forgives: at a hold, a swipe of any length (a finger's, or the quick drag of a mouse)
// or one press of a steering key (the stick and the d-pad too) takes the cube round the obstacle, on the
// side asked unless the track ends there, never off the track, never into the obstacle; then the run
// goes on. Near the edge of the track, beside the obstacle's middle, and where only the cube's side
// would meet it (the ray from its middle passes), at the speed the end of the first stretch reaches.
TEST_F(FirstGame, AnySwipeOrOnePressOfASteeringKeyTakesTheHeldCubeRoundTheObstacle) {
    chooseNormalAndStart();
    throughThePanels();
    Deplacemennt& p = g.player();
    struct Gesture {
        const char* name;
        float pxPerMove; // a swipe: so many pixels a frame...
        int moves;       // ...for so many frames
        const char* key; // or a steering key, pressed for a tenth of a second
        float towardsZ;  // the side asked for
    };
    const Gesture gestures[] = {
        {"finger 20 px", 20, 1, nullptr, -1},
        {"finger 60 px", 20, 3, nullptr, -1},
        {"finger 150 px", 15, 10, nullptr, -1},
        {"finger 300 px", 20, 15, nullptr, -1},
        {"finger 600 px", 20, 30, nullptr, -1},
        {"finger 150 px left", -15, 10, nullptr, 1},
        {"mouse 20 px", 10, 2, nullptr, -1},
        {"mouse 60 px", 30, 2, nullptr, -1},
        {"mouse 150 px", 75, 2, nullptr, -1},
        {"mouse 300 px", 150, 2, nullptr, -1},
        {"mouse 600 px", 300, 2, nullptr, -1},
        {"mouse 600 px left", -300, 2, nullptr, 1},
        {"q", 0, 0, "q", 1},
        {"d", 0, 0, "d", -1},
        {"left", 0, 0, "left", 1},
        {"right", 0, 0, "right", -1},
        {"d-pad left", 0, 0, "pad_left", 1},
        {"d-pad right", 0, 0, "pad_right", -1},
        {"stick left", 0, 0, "stick_left", 1},
        {"stick right", 0, 0, "stick_right", -1},
    };
    struct Place {
        float cubeZ;
        float across; // the obstacle's middle off the cube's
    };
    const Place places[] = {{0, 0}, {0, 0.9f}, {0, -1.5f}, {5.5f, 0}, {-5.5f, 0.5f}};
    for (Place at : places)
        for (const Gesture& ge : gestures) {
            SCOPED_TRACE(testing::Message() << ge.name << ", cube at z " << at.cubeZ << ", obstacle "
                                            << at.across << " off its middle");
            clearTheTrack();
            p.vitesse = 45;
            Vec3 c = p.transform().position();
            p.transform().setPosition({60, c.y, at.cubeZ});
            p.rb->setVelocity({45, 0, 0});
            GameObject& o = obstacleAhead(9.6f, at.across);
            ASSERT_TRUE(g.runUntil([&] { return t->holding(); }, 5));
            const Vec3 obstacle = o.transform().position();
            if (ge.key) {
                tapKey(ge.key, 10);
            } else {
                Vec2 from{900, 300};
                g.input.push({g.frame() + 1, InputEvent::Kind::TouchBegan, {}, 0, from});
                for (int i = 1; i <= ge.moves; ++i)
                    g.input.push({g.frame() + 1 + i,
                                  InputEvent::Kind::TouchMoved,
                                  {},
                                  0,
                                  {from.x + ge.pxPerMove * static_cast<float>(i), from.y}});
                g.input.push({g.frame() + ge.moves + 2,
                              InputEvent::Kind::TouchEnded,
                              {},
                              0,
                              {from.x + ge.pxPerMove * static_cast<float>(ge.moves), from.y}});
            }
            float widest = 0, lowest = 10;
            bool passed = g.runUntil(
                [&] {
                    Vec3 q = p.transform().position();
                    widest = std::max(widest, std::fabs(q.z));
                    lowest = std::min(lowest, q.y);
                    return q.x > obstacle.x + 3 || p.gameOverRan();
                },
                300);
            ASSERT_TRUE(passed);
            ASSERT_FALSE(p.gameOverRan());
            EXPECT_TRUE(p.Strt);
            EXPECT_FALSE(shown(names::object::AvoidObject));
            EXPECT_LT(widest, 8.f - 0.75f); // the cube's side never past the track's edge
            EXPECT_GT(lowest, 0.7f);        // nor did it start to fall
            float side = p.transform().position().z - obstacle.z;
            EXPECT_GE(std::fabs(side), 1.75f); // beside the obstacle, a gap between them
            bool room = std::fabs(obstacle.z + ge.towardsZ * 2.5f) <= t->laneHalfWidth;
            EXPECT_EQ(side > 0, room ? ge.towardsZ > 0 : ge.towardsZ < 0);
            // Past it, the steering is the player's again.
            g.rt.runFrames(5);
            EXPECT_FALSE(t->guiding());
            EXPECT_FALSE(p.guided);
        }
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

// A player of the keys, or of a gamepad, passes every wait of the first game with them: the question
// and PLAY by confirm, the finger hint by the finger's key, the panels by confirm (the steering keys
// move the held cube there, as a swipe does, and leave the focus alone), an obstacle's hold and the
// go-right hint by a steering key.
TEST_F(FirstGame, KeysOrAGamepadAlonePassEveryWaitOfTheTutorial) {
    struct Device {
        const char* name;
        const char *confirm, *finger, *right, *left;
    };
    for (Device d : {Device{"keyboard", "return", "space", "right", "q"},
                     Device{"gamepad", "pad_a", "pad_a", "stick_right", "pad_left"}}) {
        SCOPED_TRACE(d.name);
        FreshGame fresh;
        fresh.begin();
        GameFixture& f = fresh.g;
        Tutoriel& tu = *fresh.t;
        Deplacemennt& p = f.player();
        f.tapKey(d.confirm); // NORMAL
        EXPECT_EQ(f.prefs.getInt(keys::reverse), 1);
        f.rt.runFrames(60);
        f.tapKey(d.confirm); // PLAY
        ASSERT_TRUE(f.runUntil([&] { return tu.tuto; }, 1000));
        ASSERT_TRUE(fresh.shown(names::object::FingerOnscreen));
        f.tapKey(d.finger);
        ASSERT_TRUE(fresh.shown(names::object::Tuto1));
        // The steering key moves the held cube to the right (towards -z) and not the focus off NEXT.
        float z = p.transform().position().z;
        f.holdKey(d.right, true);
        f.rt.runFrames(10);
        f.holdKey(d.right, false);
        EXPECT_LT(p.transform().position().z, z - 0.1f);
        EXPECT_NEAR(p.transform().position().x, 0.1f, 0.1f); // still held
        f.tapKey(d.confirm);
        ASSERT_TRUE(fresh.shown(names::object::Tuto2));
        f.tapKey(d.confirm);
        ASSERT_TRUE(tu.firstPartTuto);
        EXPECT_TRUE(p.Strt);
        // An obstacle's hold.
        fresh.clearTheTrack();
        fresh.obstacleAhead(9.6f);
        ASSERT_TRUE(f.runUntil([&] { return tu.holding(); }, 5));
        fresh.tapKey(d.left, 5);
        ASSERT_TRUE(f.runUntil([&] { return p.Strt && !tu.holding(); }, 200));
        // The go-right hint.
        Gotoright& hint = fresh.underTheGoRightHint();
        ASSERT_EQ(f.rt.time().timeScale(), 0.f);
        f.rt.runFrames(30);
        EXPECT_NE(hint.shown, 0u);
        f.tapKey(d.right);
        EXPECT_EQ(hint.shown, 0u);
        EXPECT_EQ(f.rt.time().timeScale(), 1.f);
        EXPECT_FALSE(p.gameOverRan());
    }
}

// Without the keys that pass it, an obstacle's hold waits: confirm, the finger's key, a tap and the
// arrows on the pause screen do not take the cube round (the trap was that nothing a keyboard does could).
TEST_F(FirstGame, AHoldWaitsForASteeringGesture) {
    chooseNormalAndStart();
    throughThePanels();
    clearTheTrack();
    obstacleAhead(9.6f);
    ASSERT_TRUE(g.runUntil([&] { return t->holding(); }, 5));
    float x = g.player().transform().position().x;
    for (const char* key : {"return", "space", "pad_a", "s"})
        g.tapKey(key);
    g.input.push({g.frame() + 1, K::TouchBegan, {}, 0, {900, 300}});
    g.input.push({g.frame() + 2, K::TouchEnded, {}, 0, {900, 300}});
    g.rt.runFrames(100);
    // Nor do the arrows that move the pause screen's focus.
    g.tapKey("escape");
    ASSERT_TRUE(shown(names::object::Hud_Pause));
    g.tapKey("left");
    g.tapKey("escape");
    g.rt.runFrames(320);
    EXPECT_TRUE(t->holding());
    EXPECT_FALSE(t->guiding());
    EXPECT_EQ(g.player().transform().position().x, x);
}

// The held cube of the panels steers by the keys, but stops at the end of its lane: it would fall off
// the track with no game over to come, the run being stopped.
TEST_F(FirstGame, TheCubeHeldForThePanelsStaysOnTheTrack) {
    chooseNormalAndStart();
    g.tapKey("space");
    ASSERT_TRUE(shown(names::object::Tuto1));
    Deplacemennt& p = g.player();
    float widest = 0;
    auto run = [&](int frames) {
        for (int i = 0; i < frames; ++i) {
            g.rt.frame();
            widest = std::max(widest, std::fabs(p.transform().position().z));
        }
    };
    for (auto [key, side] : {std::pair{"q", 1.f}, std::pair{"d", -1.f}}) {
        g.holdKey(key, true);
        run(300);
        g.holdKey(key, false);
        run(100);
        EXPECT_GT(p.transform().position().z * side, t->laneHalfWidth - 0.5f) << key; // it went that way
    }
    // A swipe as long as a mouse throws, outwards.
    g.input.push({g.frame() + 1, K::TouchBegan, {}, 0, {100, 300}});
    for (int i = 1; i <= 4; ++i)
        g.input.push({g.frame() + 1 + i, K::TouchMoved, {}, 0, {100.f + 450.f * static_cast<float>(i), 300}});
    g.input.push({g.frame() + 6, K::TouchEnded, {}, 0, {1900, 300}});
    run(100);
    EXPECT_LT(widest, t->laneHalfWidth + 0.25f); // its side well inside the track's edge (8)
    EXPECT_FALSE(p.rb->useGravity());
    EXPECT_TRUE(shown(names::object::Tuto1));
}

// SKIP TUTORIAL from every wait, by the keys and by the pad: on the pause screen (which offers it while
// the tutorial is ahead), and on the panels themselves. The run goes on: a held cube runs after the
// resume's countdown, a frozen game thaws, nothing of the tutorial stays on the screen.
TEST_F(FirstGame, SkipTutorialIsReachedFromEveryWaitByKeysAndByThePad) {
    enum class Wait { Finger, Panel1, Panel2, Hold, GoRight };
    struct Device {
        const char *name, *pause, *focusNext, *confirm;
    };
    const Device devices[] = {{"keyboard", "escape", "tab", "return"},
                              {"gamepad", "pad_start", "pad_rb", "pad_a"}};
    for (Wait w : {Wait::Finger, Wait::Panel1, Wait::Panel2, Wait::Hold, Wait::GoRight})
        for (const Device& d : devices)
            for (bool fromPanel : {false, true}) {
                if (fromPanel && w != Wait::Panel1 && w != Wait::Panel2)
                    continue;
                SCOPED_TRACE(testing::Message() << "wait " << static_cast<int>(w) << ", " << d.name
                                                << (fromPanel ? ", on the panel" : ", on the pause screen"));
                FreshGame fresh;
                fresh.begin();
                GameFixture& f = fresh.g;
                fresh.chooseNormalAndStart();
                if (w != Wait::Finger)
                    f.tapKey("space");
                if (w == Wait::Panel2)
                    f.tapKey("return");
                if (w == Wait::Hold || w == Wait::GoRight) {
                    f.tapKey("return");
                    f.tapKey("return");
                    ASSERT_TRUE(fresh.t->firstPartTuto);
                }
                if (w == Wait::Hold) {
                    fresh.clearTheTrack();
                    fresh.obstacleAhead(9.6f);
                    ASSERT_TRUE(f.runUntil([&] { return fresh.t->holding(); }, 5));
                }
                if (w == Wait::GoRight)
                    fresh.underTheGoRightHint();
                Deplacemennt& p = f.player();
                const std::string panelSkip =
                    std::string(names::object::TutoSkip) + " " + (w == Wait::Panel1 ? "Tuto1" : "Tuto2");
                const std::string pauseSkip = std::string(names::object::TutoSkip) + " Hud_Pause";
                if (fromPanel) {
                    fresh.reachAndConfirm(panelSkip, d.focusNext, d.confirm);
                } else {
                    f.tapKey(d.pause);
                    ASSERT_TRUE(fresh.shown(names::object::Hud_Pause));
                    fresh.reachAndConfirm(pauseSkip, d.focusNext, d.confirm);
                    EXPECT_FALSE(fresh.shown(names::object::Hud_Pause));
                    f.rt.runFrames(310); // the resume's countdown
                }
                EXPECT_FALSE(fresh.t->enabled());
                EXPECT_EQ(f.prefs.getInt(keys::Tuto), 1);
                for (const char* name :
                     {names::object::FingerOnscreen, names::object::Tuto1, names::object::Tuto2,
                      names::object::AvoidObject, names::object::Gotoright})
                    EXPECT_FALSE(fresh.shown(name)) << name;
                EXPECT_EQ(f.rt.scene().findAny(names::object::Gotoright)->getComponent<Gotoright>()->shown,
                          0u);
                EXPECT_TRUE(p.Strt);
                EXPECT_FALSE(p.heldByHint);
                EXPECT_EQ(f.rt.time().timeScale(), 1.f);
                float x = p.transform().position().x;
                f.rt.runFrames(20);
                EXPECT_GT(p.transform().position().x, x);
                // Nothing left to skip: the pause screen no longer offers it.
                f.tapKey(d.pause);
                EXPECT_TRUE(fresh.shown(names::object::Hud_Pause));
                EXPECT_FALSE(fresh.shown(pauseSkip.c_str()));
            }
}

// Past the tutorial's stretch, and for a player who has done it, the pause screen offers no skip.
TEST_F(FirstGame, ThePauseScreenOffersTheSkipOnlyWhileTheTutorialIsAhead) {
    const std::string pauseSkip = std::string(names::object::TutoSkip) + " Hud_Pause";
    chooseNormalAndStart();
    g.tapKey("escape");
    EXPECT_TRUE(shown(pauseSkip.c_str())); // the panels are ahead
    g.tapKey("escape");
    g.rt.runFrames(310);
    g.tapKey("space");
    g.tapKey("return");
    g.tapKey("return");
    clearTheTrack();
    g.tapKey("p");
    EXPECT_TRUE(shown(pauseSkip.c_str())); // the holds are ahead
    g.tapKey("p");
    g.rt.runFrames(310);
    Deplacemennt& p = g.player();
    p.transform().setPosition({Tutoriel::kHoldsEndX + 10, p.transform().position().y, 0});
    g.rt.runFrames(2);
    g.tapKey("p");
    EXPECT_TRUE(shown(names::object::Hud_Pause));
    EXPECT_FALSE(shown(pauseSkip.c_str()));

    GameFixture returning;
    returning.startRun();
    returning.tapKey("p");
    EXPECT_TRUE(returning.rt.scene().find(names::object::Hud_Pause));
    EXPECT_FALSE(returning.rt.scene().find(pauseSkip.c_str()));
}

// Skipped or played to its end, the tutorial leaves the same store: "Tuto" = 1 and the direction chosen.
TEST_F(FirstGame, SkippingLeavesTheStoreAsTheTutorialsEndDoes) {
    chooseNormalAndStart();
    g.tapKey("space");
    g.tapKey("return");
    g.tapKey("return");
    ASSERT_TRUE(t->firstPartTuto);
    FreshGame skipped;
    skipped.begin();
    skipped.chooseNormalAndStart();
    skipped.g.tapKey("space");
    skipped.g.press((std::string(names::object::TutoSkip) + " " + names::object::Tuto1).c_str());
    EXPECT_EQ(g.prefs.snapshot(), skipped.g.prefs.snapshot());
    EXPECT_EQ(skipped.g.prefs.getInt(keys::Tuto), 1);
}

// Touch keeps the designers' texts; a player of the keys reads the keys keys.conf binds, a player of a
// gamepad its buttons, and the texts follow the last device used.
TEST_F(FirstGame, ThePromptsNameTheControlInUse) {
    Scene& s = g.rt.scene();
    auto text = [&](const char* object) {
        return s.findAny(std::string(object) + " text")->getComponent<Text>()->text;
    };
    g.press(names::object::SteerNormal);
    g.rt.runFrames(60);
    g.press(names::object::Play);
    ASSERT_TRUE(g.runUntil([&] { return t->tuto; }, 1000));
    for (const char* panel : {names::object::Tuto1, names::object::Tuto2, names::object::AvoidObject})
        s.findAny(panel)->setActive(true); // all at once, to read them
    struct Case {
        const char* key; // the last press (null: a touch)
        const char *finger, *panel1, *panel2, *avoid, *next;
    };
    const Case cases[] = {
        {"d", "PRESS SPACE (THE FINGER ON THE SCREEN)", "press D or \u2192 to go to the right",
         "press Q or \u2190 to go to the left", "PRESS Q / D OR \u2190 / \u2192\nTO GET AROUND THE OBSTACLE",
         "NEXT (RETURN)"},
        {nullptr, "PUT YOUR FINGER ON THE SCREEN", "swipe with your finger right to go to the right",
         "swipe with your finger left to go to the left", "SWIPE TO GET AROUND THE OBSTACLE", "NEXT"},
        {"pad_x", "PRESS A (THE FINGER ON THE SCREEN)",
         "press D-PAD \u2192 or STICK \u2192 to go to the right",
         "press D-PAD \u2190 or STICK \u2190 to go to the left",
         "PRESS D-PAD \u2190 / \u2192 OR STICK \u2190 / \u2192\nTO GET AROUND THE OBSTACLE", "NEXT (A)"},
        {"escape", "PRESS SPACE (THE FINGER ON THE SCREEN)", "press D or \u2192 to go to the right",
         "press Q or \u2190 to go to the left", "PRESS Q / D OR \u2190 / \u2192\nTO GET AROUND THE OBSTACLE",
         "NEXT (RETURN)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key ? c.key : "a touch");
        if (c.key) {
            g.holdKey(c.key, true);
            g.holdKey(c.key, false);
        } else {
            g.input.push({g.frame() + 1, K::TouchBegan, {}, 0, {960, 150}});
            g.input.push({g.frame() + 2, K::TouchEnded, {}, 0, {960, 150}});
            g.rt.runFrames(2);
        }
        if (c.key && std::string(c.key) == "escape")
            g.tapKey("escape"); // out of the pause it opened
        s.findAny(names::object::FingerOnscreen)->setActive(true);
        g.rt.frame();
        EXPECT_EQ(text(names::object::FingerOnscreen), c.finger);
        EXPECT_EQ(t->text_tuto1->text, c.panel1);
        EXPECT_EQ(t->text_tuto2->text, c.panel2);
        EXPECT_EQ(text(names::object::AvoidObject), c.avoid);
        EXPECT_EQ(s.findAny(std::string(names::object::TutoNext) + " caption")->getComponent<Text>()->text,
                  c.next);
        // The arrows: for a finger the way to swipe, for keys the way the cube goes (here the same).
        EXPECT_NEAR(std::fabs(t->image_tuto1->transform().localRotation().eulerDegrees().z), 180.f, 0.01f);
    }
}

// The prompts name the keys of keys.conf, not the defaults; inverted steering turns a finger's texts and
// arrows, not the keys' (a key steers the same way whichever way a swipe goes).
TEST(TutorialPrompts, NameTheKeysOfKeysConfAndKeepTheWayTheCubeGoes) {
    KeyBindings remapped;
    std::vector<std::string> problems;
    remapped.apply("steer_left = a left\nsteer_right = l\nfinger = f\nconfirm = keypad_enter\n", problems);
    ASSERT_TRUE(problems.empty());
    GameFixture g{VideoOutcome::NeverLoads, 1, test::Player::New};
    g.rt.input().setBindings(&remapped);
    g.prefs.setInt(keys::reverse, 2);
    g.prefs.deleteKey(keys::Tuto);
    g.rt.loadSceneAsync(names::SampleScene); // the texts are made with the scene
    g.rt.runFrames(2);
    Scene& s = g.rt.scene();
    if (GameObject* prompt = s.find(names::object::Pseudo))
        prompt->setActive(false);
    auto* t = g.player().gameObject().getComponent<Tutoriel>();
    g.tapKey("keypad_enter"); // PLAY
    ASSERT_TRUE(g.runUntil([&] { return t->tuto; }, 1000));
    g.tapKey("f");
    ASSERT_TRUE(s.findAny(names::object::Tuto1)->activeInHierarchy());
    EXPECT_EQ(t->text_tuto1->text, "press L to go to the right");
    EXPECT_NEAR(std::fabs(t->image_tuto1->transform().localRotation().eulerDegrees().z), 180.f, 0.01f);
    EXPECT_EQ(s.findAny(std::string(names::object::TutoNext) + " caption")->getComponent<Text>()->text,
              "NEXT (KEYPAD ENTER)");
    g.tapKey("keypad_enter");
    ASSERT_TRUE(s.findAny(names::object::Tuto2)->activeInHierarchy());
    EXPECT_EQ(t->text_tuto2->text, "press A or \u2190 to go to the left");
    EXPECT_NEAR(t->image_tuto2->transform().localRotation().eulerDegrees().z, 0.f, 0.01f);
    // A finger: the scene's texts and arrows of the inverted steering.
    g.input.push({g.frame() + 1, K::TouchBegan, {}, 0, {960, 150}});
    g.input.push({g.frame() + 2, K::TouchEnded, {}, 0, {960, 150}});
    g.rt.runFrames(3);
    EXPECT_EQ(t->text_tuto2->text, "swipe with your finger right to go to the left");
    EXPECT_NEAR(std::fabs(t->image_tuto2->transform().localRotation().eulerDegrees().z), 180.f, 0.01f);
}

} // namespace
