// Decor themes on the real scene: purchases at and above their prices, the nudges, a bad saved id, and a
// theme swap on a built track.
#include <gtest/gtest.h>

#include "foundations/keys.hpp"
#include "platform/render.hpp"
#include "shell/gestion_hud.hpp"
#include "tests/game/game_fixture.hpp"
#include "track/changement_decore.hpp"
#include "track/object_pooler.hpp"

using namespace tessaro;
using test::GameFixture;

namespace {

// decor() and shown() look their objects up in the current scene on each call. reload() loads the
// scene anew, so a reference taken before it must be fetched again afterwards.
struct Decor : ::testing::Test {
    GameFixture g;
    // A new scene over the store as the test left it (the saved theme applies at its start).
    void reload() {
        g.rt.loadScene(names::SampleScene);
        g.rt.frame();
    }
    Changement_decore& decor() {
        return *g.rt.scene().findAny(names::object::Decor)->getComponent<Changement_decore>();
    }
    // A missing object counts as not shown, so an expectation of false also passes when the name
    // is not in the scene.
    bool shown(const char* name) {
        GameObject* o = g.rt.scene().findAny(name);
        return o && o->activeSelf();
    }
};

// The cases run in order over one store, so each starts with the theme that the one before it
// applied. The coins are set afresh for each purchase.
TEST_F(Decor, APaidThemeNeedsMoreThanItsPriceAndIsAppliedByTheNextPress) {
    struct Case {
        void (Changement_decore::*buy)();
        std::string_view key;
        int price, id;
        const char *buyControl, *applyControl;
    };
    // The names do not all match the amounts: buy100k goes with the key decor30k and a price of
    // 30000.
    const Case cases[] = {
        {&Changement_decore::buy10k, keys::decor10k, 10000, 1, names::object::Buy10k, names::object::set10k},
        {&Changement_decore::buy100k, keys::decor30k, 30000, 2, names::object::Buy100k,
         names::object::set100k},
        {&Changement_decore::buy40K, keys::decor40k, 40000, 3, names::object::Buy40k, names::object::set40k},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.price);
        g.rt.frame();
        Changement_decore& d = decor();
        // The default of -1 tells a theme that was never saved from the free theme, whose id is 0.
        const int before = g.prefs.getInt(keys::decor, -1);
        g.prefs.setInt(keys::Coin, c.price); // exactly the price is not enough
        (d.*c.buy)();
        EXPECT_EQ(g.prefs.getInt(keys::Coin), c.price);
        EXPECT_FALSE(g.prefs.hasKey(c.key));
        // Zero again in each pass, because the reload at the end of the previous one brought a new
        // component with its own count.
        EXPECT_EQ(d.purchases(), 0);
        // One coin above the price is the smallest amount that buys: 10001 - 10000 leaves 1.
        g.prefs.setInt(keys::Coin, c.price + 1);
        (d.*c.buy)();
        EXPECT_EQ(g.prefs.getInt(keys::Coin), 1);
        EXPECT_EQ(g.prefs.getInt(c.key), 1);
        EXPECT_FALSE(shown(c.buyControl));
        EXPECT_TRUE(shown(c.applyControl));
        EXPECT_EQ(g.prefs.getInt(keys::decor, -1), before); // bought, not applied
        EXPECT_EQ(d.lastPurchase().price, c.price);
        (d.*c.buy)(); // owned: the press applies it, for free
        EXPECT_EQ(g.prefs.getInt(keys::decor), c.id);
        EXPECT_EQ(g.prefs.getInt(keys::Coin), 1);
        // Still one: applying an owned theme is not counted as a purchase.
        EXPECT_EQ(d.purchases(), 1);
        reload(); // the controls of owned themes stay swapped in a new scene once the screen refreshes
        decor().affichage();
        EXPECT_TRUE(shown(c.applyControl));
    }
    EXPECT_EQ(g.prefs.getInt(keys::decor), 3);
}

// DECOR opened from the menu: the BUY of a theme the wallet cannot pay (strictly more than its price) is out
// of reach, as the upgrades' are; a purchase spends the wallet and the BUYs left follow it.
TEST_F(Decor, OnlyTheThemesTheWalletCanPayHaveTheirBuyWithinReach) {
    g.rt.runFrames(5);
    g.prefs.setInt(keys::Coin, 30001);
    g.press(names::object::DecorButton);
    ASSERT_TRUE(g.runUntil([&] { return shown(names::object::HUD_Decor); }, 200));
    auto reachable = [&](const char* buy) {
        return g.rt.scene().findAny(buy)->getComponent<Button>()->interactable;
    };
    EXPECT_TRUE(reachable(names::object::Buy10k));
    EXPECT_TRUE(reachable(names::object::Buy100k)); // 30000
    EXPECT_FALSE(reachable(names::object::Buy40k)); // 40000
    g.rt.runFrames(100);
    g.press(names::object::Buy100k);
    EXPECT_EQ(g.prefs.getInt(keys::Coin), 1);
    EXPECT_FALSE(reachable(names::object::Buy10k)); // 1 gem left
    EXPECT_FALSE(reachable(names::object::Buy40k));
}

TEST_F(Decor, AppliedThemeRecoloursTheWorldAndComesBackWithTheScene) {
    Changement_decore& d = decor();
    const ColorDécor& night = d.colorDécor[2];
    d.ChangeDécorMaterial(2);
    EXPECT_EQ(d.Ground->color, night.groundMaterial);
    EXPECT_EQ(d.Obsacle->color, night.ObstacleMaterial);
    EXPECT_EQ(d.Emeraude->color, night.Emeraude);
    EXPECT_EQ(d.BordureD->color, night.Bordure);
    EXPECT_EQ(d.CameraComp->backgroundColor, night.skyColor);
    EXPECT_EQ(d.CameraComp->fogColor, night.fogColor);
    EXPECT_EQ(g.prefs.getInt(keys::decor), 2);
    // d and night belong to the scene being replaced, so the lines below call decor() again.
    reload();
    EXPECT_EQ(decor().Ground->color, decor().colorDécor[2].groundMaterial);
    // The pool must also start from the saved theme's obstacle, or new pieces would not match the
    // colours.
    EXPECT_EQ(decor().SpawnObstable->itemsToPool[0].objectToPool, decor().colorDécor[2].Obstacle);
}

// Valid ids run from 0 to 3, so -1 and 4 lie just outside either end.
TEST_F(Decor, ABadThemeIdChangesNothingAndABadSavedOneStartsWithTheFreeTheme) {
    Changement_decore& d = decor();
    // Starts from theme 1 rather than 0, so that a wrong fall back to the free theme would show.
    d.ChangeDécorMaterial(1);
    for (int bad : {-1, 4, 1000}) {
        // Cleared for each id, so that the message from the previous one cannot satisfy the check.
        g.log.clear();
        d.ChangeDécorMaterial(bad);
        EXPECT_EQ(g.prefs.getInt(keys::decor), 1) << bad;
        EXPECT_EQ(d.Ground->color, d.colorDécor[1].groundMaterial) << bad;
        EXPECT_TRUE(g.log.contains("does not exist")) << bad;
    }
    // Written straight to the store, past the check in ChangeDécorMaterial(), so only the scene's
    // start can catch it.
    g.prefs.setInt(keys::decor, 77);
    reload();
    EXPECT_EQ(g.prefs.getInt(keys::decor), 0);
    EXPECT_EQ(decor().Ground->color, decor().colorDécor[0].groundMaterial);
    EXPECT_TRUE(g.log.contains("The saved decor 77 does not exist"));
}

TEST_F(Decor, MenuNudgesCallForTheDecorAndTheScoreboard) {
    struct Case {
        int coin, games, boardUsed;
        bool ownAll, decorCall, boardCall;
    };
    // The decor call needs more than the cheapest price, 10000, and a theme still to buy: 10001
    // coins raise it, but 40001 with all owned do not. The scoreboard call comes at 10 games, not
    // at 9, and a board already used silences it even at 12.
    const Case cases[] = {
        {10000, 0, 0, false, false, false}, {10001, 0, 0, false, true, false},
        {40001, 0, 0, true, false, false},  {0, 10, 0, false, false, true},
        {0, 9, 0, false, false, false},     {0, 12, 1, false, false, false},
    };
    for (const Case& c : cases) {
        g.prefs.setInt(keys::Coin, c.coin);
        g.prefs.setInt(keys::nbrParties, c.games);
        g.prefs.setInt(keys::scoardboarduse, c.boardUsed);
        // Written in both directions, since ownership set by the third case would otherwise carry
        // over into the later ones.
        for (const PaidDecor& p : kPaidDecors)
            g.prefs.setInt(p.ownedKey, c.ownAll ? 1 : 0);
        reload();
        g.rt.runFrames(2); // menu frames
        auto& attention =
            *g.rt.scene().findAny(names::object::HUDAnimations)->getComponent<GestionAnimation>();
        EXPECT_EQ(attention.Decor->getBool(names::param::actif), c.decorCall) << c.coin << " " << c.games;
        EXPECT_EQ(attention.ScoreBoard->getBool(names::param::actif), c.boardCall)
            << c.coin << " " << c.games;
    }
}

TEST_F(Decor, ASwapKeepsEveryPlacedPieceWhereItIsAndCreatesNothing) {
    g.startRun();
    g.rt.runFrames(200); // a stretch of track built ahead
    Changement_decore& d = decor();
    // Reference to the pool's own list, not a copy, so after each swap it shows the copies that
    // are in the pool then.
    ObjectPooler::PooledList& obstacles = *d.SpawnObstable->pooledObjects;
    ObjectPooler::PooledList& gems = *d.SpawnEmeraude->pooledObjects;
    // A copy put away by hand off the origin stays away: the new copy takes the replaced one's state.
    obstacles[0]->setActive(false);
    obstacles[0]->transform().setPosition({5, 1.6f, 0});
    // Copies positions and active flags by value, because the objects behind the pointers may be
    // replaced by a swap.
    auto snapshot = [](const ObjectPooler::PooledList& list) {
        std::vector<std::pair<Vec3, bool>> out;
        for (GameObject* o : list)
            out.push_back({o->transform().position(), o->activeSelf()});
        return out;
    };
    auto obstaclesBefore = snapshot(obstacles), gemsBefore = snapshot(gems);
    size_t objects = g.rt.scene().objectCount();
    // Adds each active flag as 0 or 1. Without more than five active obstacles the comparisons
    // below would say little about a built track.
    int placed = 0;
    for (auto& [at, on] : obstaclesBefore)
        placed += on;
    ASSERT_GT(placed, 5);

    // Each step moves to a different theme and the free one is reached from a paid one, so all
    // four obstacle models are swapped in.
    for (int theme : {2, 3, 0, 1}) {
        SCOPED_TRACE(theme);
        d.ChangeDécorMaterial(theme);
        // The size is compared first because the loop below indexes obstaclesBefore by the new
        // list's positions.
        EXPECT_EQ(snapshot(obstacles).size(), obstaclesBefore.size());
        EXPECT_EQ(snapshot(gems), gemsBefore);
        auto now = snapshot(obstacles);
        for (size_t i = 0; i < now.size(); ++i) {
            EXPECT_EQ(now[i], obstaclesBefore[i]) << i;
            EXPECT_EQ(obstacles[i]->transform().localScale(), (Vec3{2, 2, 2}));
            // rfind() with position 0 can only match at the start, so this checks that the copy's
            // name begins with the theme's model name and allows a suffix.
            EXPECT_EQ(obstacles[i]->name().rfind(d.colorDécor[theme].Obstacle->name(), 0), 0u);
        }
        EXPECT_EQ(gems[0]->name().rfind(d.colorDécor[theme].G_emeraude->name(), 0), 0u);
        EXPECT_EQ(g.rt.scene().objectCount(), objects); // nothing made, nothing removed
    }
    g.rt.runFrames(300); // the spawner goes on with the swapped copies
    // Nothing steers the player during these frames, so a run that has ended in a game over is
    // accepted as well as one still going.
    EXPECT_TRUE(g.player().Strt || g.player().gameOverRan());
}

} // namespace
