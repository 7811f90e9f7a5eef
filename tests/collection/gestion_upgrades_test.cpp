// The upgrades shop on the real scene, bought with real presses: prices and controls, the effect, and
// what the levels change in the run.
#include <gtest/gtest.h>

#include "collection/gestion_upgrades.hpp"
#include "foundations/keys.hpp"
#include "tests/game/game_fixture.hpp"

using namespace tessaro;
using test::GameFixture;

namespace {

// Each test gets its own game and wallet. open() stores the coins before it presses the menu's
// control, so prices and controls are judged against that amount.
struct Upgrades : ::testing::Test {
    GameFixture g;
    gestionUpgrades& shop() {
        return *g.rt.scene().findAny(names::object::Upgrades)->getComponent<gestionUpgrades>();
    }
    Button& buy(const char* name) { return *g.rt.scene().findAny(name)->getComponent<Button>(); }
    void open(int coin) {
        g.prefs.setInt(keys::Coin, coin);
        g.press(names::object::UpgradesButton);
    }
};

TEST_F(Upgrades, PricesFollowTheLevelsAndOnlyWhatTheWalletPaysCanBePressed) {
    open(500);
    EXPECT_EQ(shop().Text_GemmesCollected->text, "X1");
    EXPECT_EQ(shop().Text_slowMotionDuration->text, "1");
    EXPECT_EQ(shop().Text_StrenghtSlowMotion->text, "1");
    // A price is a base times the current level: the duration upgrade costs 1 x 500 here, and 2 x
    // 500 = 1000 once level 2 is bought.
    EXPECT_EQ(shop().Prix_GemmesCollected->text, "2500");
    EXPECT_EQ(shop().prix_slowMotionDuration->text, "500");
    EXPECT_EQ(shop().prix_StrenghtSlowMotion->text, "1500");
    EXPECT_FALSE(buy(names::object::Button_GemmesCollected).interactable);
    EXPECT_TRUE(buy(names::object::Button_slowMotionDuration).interactable);
    EXPECT_FALSE(buy(names::object::Button_StrenghtSlowMotion).interactable);
    EXPECT_EQ(shop().Coins->text, "500");

    g.press(names::object::Button_slowMotionDuration);
    EXPECT_EQ(g.prefs.getInt(keys::Coin), 0);
    EXPECT_EQ(g.prefs.getInt(keys::SlowMotionDuration), 2);
    EXPECT_EQ(shop().prix_slowMotionDuration->text, "1000");
    for (const char* b : {names::object::Button_GemmesCollected, names::object::Button_slowMotionDuration,
                          names::object::Button_StrenghtSlowMotion})
        EXPECT_FALSE(buy(b).interactable) << b;
    shop().BuySomething(keys::SlowMotionDuration); // asked anyway: the wallet is checked again
    EXPECT_EQ(g.prefs.getInt(keys::SlowMotionDuration), 2);

    struct Case {
        int coin, level;
        std::string_view key;
        bool payable;
    };
    // The first four rows sit one coin either side of a price: 1 x 2500 and 10 x 1500. A level of
    // -4 must still give a price that 1000 coins cover. In the last row 2500 x 2000000000 is
    // 5000000000000; wrapped to 32 bits it would be 658067456, which the wallet could pay, so the
    // refusal shows that the price does not wrap.
    const Case cases[] = {{2499, 1, keys::GemmesM, false},
                          {2500, 1, keys::GemmesM, true},
                          {14999, 10, keys::SlowMotionStreght, false},
                          {15000, 10, keys::SlowMotionStreght, true},
                          {1000, -4, keys::SlowMotionDuration, true},
                          {2000000000, 2000000000, keys::GemmesM, false}};
    for (const Case& c : cases) {
        g.prefs.setInt(keys::Coin, c.coin);
        g.prefs.setInt(c.key, c.level);
        // The count runs on across the cases, so only the difference belongs to this one.
        int before = shop().purchases();
        shop().BuySomething(c.key);
        EXPECT_EQ(shop().purchases() - before, c.payable ? 1 : 0) << c.coin << " " << c.key;
        EXPECT_GE(g.prefs.getInt(keys::Coin), 0);
    }
}

TEST_F(Upgrades, EachPurchasePlaysItsOwnEffectForTwoSeconds) {
    open(5000);
    // An effect is recognised as an active direct child of the duration label; objects marked
    // destroyed but still listed by the scene are left out.
    auto effects = [&] {
        int n = 0;
        for (auto& o : g.rt.scene().objects())
            n += o->activeInHierarchy() && !o->destroyed() &&
                 o->parent() == &shop().Text_slowMotionDuration->gameObject();
        return n;
    };
    g.press(names::object::Button_slowMotionDuration);
    g.rt.runFrames(50);
    // At 100 frames a second this effect starts about half a second after the first, so 150 frames
    // later only the first has lived its 200.
    g.press(names::object::Button_slowMotionDuration);
    EXPECT_EQ(effects(), 2);
    g.rt.runFrames(150); // 2 s after the first
    EXPECT_EQ(effects(), 1);
    g.rt.runFrames(52);
    EXPECT_EQ(effects(), 0);
    EXPECT_EQ(g.prefs.getInt(keys::SlowMotionDuration), 3);
}

// The run's slow motion, counted in fixed steps: falling, then recovering.
struct SlowMotion {
    int down = 0, up = 0;
    float lowest = 1;
};
// Starts a run, sets isSlowing and compares the time scale with the previous frame's: a drop adds
// to down, a rise to up, an unchanged frame to neither. The 8000 frames are only a ceiling, so a
// scale that never recovers ends in wrong counts instead of a hang.
SlowMotion slowMotion(GameFixture& g) {
    g.startRun();
    g.player().isSlowing = true;
    SlowMotion m;
    float last = 1;
    Transform& cube = g.player().transform();
    for (int i = 0; i < 8000; ++i) {
        cube.setPosition({cube.position().x, 6, 0}); // above the obstacles: the run goes on
        g.rt.frame();
        float now = g.rt.time().timeScale();
        m.down += now < last;
        m.up += now > last;
        m.lowest = std::min(m.lowest, now);
        last = now;
        // The scale is also 1 before the fall begins, so a rise must have been seen before 1 means
        // recovered.
        if (now >= 1 && m.up > 0)
            break;
    }
    return m;
}

TEST_F(Upgrades, BoughtLevelsChangeTheRun) {
    open(100000);
    g.press(names::object::Button_StrenghtSlowMotion);
    g.press(names::object::Button_GemmesCollected);
    g.press((std::string(names::object::HUD_Upgrades) + " back").c_str());
    g.rt.runFrames(60); // the main menu slides back
    EXPECT_EQ(g.prefs.getInt(keys::SlowMotionStreght), 2);
    EXPECT_EQ(g.prefs.getInt(keys::GemmesM), 2);
    SlowMotion strong = slowMotion(g);
    // Falling 1 - 0.195 = 0.805 in 161 steps is about 0.005 a step; recovering over 1610 is about
    // 0.0005, ten times slower.
    EXPECT_EQ(strong.down, 161); // the strength-2 figures of the cube's own tests
    EXPECT_EQ(strong.up, 1610);
    EXPECT_NEAR(strong.lowest, 0.195f, 0.006f);
}

} // namespace
