#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <limits>

#include "foundations/keys.hpp"
#include "foundations/time_scale.hpp"
#include "platform/headless/recording_audio.hpp"
#include "run/game_over.hpp"
#include "run/game_over_choice.hpp"
#include "shell/menu_screens.hpp"
#include "tests/game/game_fixture.hpp"
#include "track/object_pooler.hpp"

using namespace tessaro;
using test::GameFixture;

namespace {

GameObject* nextObstacleAhead(Scene& s, float x) {
    GameObject* best = nullptr;
    for (GameObject* o : s.findAllWithTag(names::tag::Obstacle)) {
        float ox = o->transform().position().x;
        if (ox > x + 5 && (!best || ox < best->transform().position().x))
            best = o;
    }
    return best;
}

// Puts the running cube in line with the next obstacle, `gap` units before it.
void aimAtNextObstacle(GameFixture& g, float gap = 6) {
    Deplacemennt& p = g.player();
    Vec3 at = p.transform().position();
    GameObject* o = nextObstacleAhead(g.rt.scene(), at.x);
    ASSERT_NE(o, nullptr);
    Vec3 op = o->transform().position();
    p.transform().setPosition({op.x - gap, at.y, op.z});
    p.rb->setVelocity({p.vitesse, 0, 0});
}

bool visible(Scene& s, const char* name) {
    GameObject* o = s.find(name);
    return o && o->activeInHierarchy();
}

// The game-over SHARE button is wired to the capture: the game stands still for it, and without a screen
// to read (headless) it says so and the game goes on at its pace. It shows on a new best score.
TEST(Game, TheGameOverShareButtonAsksForACapture) {
    GameFixture g;
    g.startRun();
    g.player().ScoreRalentissement = 10;
    aimAtNextObstacle(g);
    ASSERT_TRUE(g.runUntil([&] { return g.player().gameOverRan(); }, 500));
    ASSERT_TRUE(g.runUntil([&] { return visible(g.rt.scene(), names::object::share); }, 300));
    float scale = g.rt.time().timeScale();
    ASSERT_GT(scale, 0.f);
    g.press(names::object::share);
    EXPECT_TRUE(g.log.contains("no screen to read"));
    EXPECT_EQ(g.rt.time().timeScale(), scale);
}

// With a screen to read, SHARE freezes the game with the freeze toggle while its preview shows: the
// restart waits however long the player looks. CLOSE lets the game go on at the pace it had, a game that
// ended in slow motion at its slowed pace.
TEST(Game, TheSharePreviewFreezesTheGameUntilItClosesAndThePaceComesBack) {
    struct Screen : ScreenReader {
        std::optional<Image24> readScreen() override {
            return Image24{32, 18, std::vector<uint8_t>(32 * 18 * 3)};
        }
    };
    for (float pace : {1.f, 0.5f}) {
        Screen screen;
        GameFixture g(VideoOutcome::NeverLoads, 1, test::Player::Returning, &screen);
        g.startRun();
        g.player().ScoreRalentissement = 10;
        aimAtNextObstacle(g);
        ASSERT_TRUE(g.runUntil([&] { return g.player().gameOverRan(); }, 500));
        ASSERT_TRUE(g.runUntil([&] { return visible(g.rt.scene(), names::object::share); }, 300));
        setGameTimeScale(g.rt.time(), pace);
        g.press(names::object::share);
        EXPECT_EQ(g.rt.time().timeScale(), 0.f) << pace;
        ASSERT_TRUE(visible(g.rt.scene(), names::object::HUD_Share)) << pace;
        g.rt.runFrames(1000);
        EXPECT_EQ(g.rt.sceneLoads(), 1) << pace; // the restart waits
        EXPECT_EQ(g.rt.time().timeScale(), 0.f) << pace;
        g.press(names::object::ShareClose);
        EXPECT_FALSE(visible(g.rt.scene(), names::object::HUD_Share)) << pace;
        EXPECT_EQ(g.rt.time().timeScale(), pace);
        EXPECT_EQ(g.rt.time().fixedDeltaTime(), pace * 0.01f) << pace;
    }
}

TEST(Game, HittingTheFirstObstacleEndsTheRunRecordsItAndRestarts) {
    GameFixture g;
    g.startRun();
    aimAtNextObstacle(g);
    ASSERT_TRUE(g.runUntil([&] { return g.player().gameOverRan(); }, 500));
    Deplacemennt& p = g.player();
    int score = p.scoreTotal;
    EXPECT_FALSE(p.Strt);
    EXPECT_TRUE(g.cam().Plouf_);
    EXPECT_NE(p._rbCam, nullptr);
    EXPECT_TRUE(g.log.has("somthing ?"));
    EXPECT_EQ(g.prefs.getInt(keys::LastScore, -1), score);
    EXPECT_EQ(g.prefs.getInt(keys::nbrParties), 1);
    EXPECT_EQ(g.prefs.getFloat(keys::gameScore(0), -1), static_cast<float>(score));
    EXPECT_TRUE(visible(g.rt.scene(), names::object::HUD_GameOver));
    EXPECT_FALSE(p.GameOvers);
    // MENU at once: the restart still waits for GameOvers, so the game's figures are banked before the
    // reload.
    g.press(names::object::GameOverMenu);
    g.rt.runFrames(140);
    EXPECT_FALSE(p.GameOvers); // 1.5 s of game time, not at once
    EXPECT_EQ(g.rt.sceneLoads(), 1);
    bool overWhenUnloaded = false;
    g.rt.onSceneUnloading = [&](Scene& s) { overWhenUnloaded = content::player(s)->GameOvers; };
    ASSERT_TRUE(g.runUntil([&] { return g.rt.sceneLoads() == 2; }, 100));
    EXPECT_TRUE(overWhenUnloaded);
    EXPECT_EQ(g.log.count("Nouvelle enrengistememnt de " + std::to_string(score) + " points !"), 1u);
    EXPECT_GE(g.storage.commits, 1); // flushed before the reload
    // The next scene starts over from the saved store, in the menu.
    g.rt.runFrames(5);
    EXPECT_FALSE(g.player().Strt);
    EXPECT_TRUE(visible(g.rt.scene(), names::object::Play));
    EXPECT_EQ(g.prefs.getFloat(keys::Moyenne), static_cast<float>(score));
    EXPECT_EQ(g.storage.saved.count(std::string(keys::nbrParties)), 1u);
}

TEST(Game, TheFinishedGameIsOnDiskBeforeTheRestart) {
    GameFixture g;
    g.startRun();
    Transform& cube = g.player().transform();
    cube.setPosition({1200, cube.position().y, 0});
    g.rt.runFrames(60); // the spawner places one obstacle a frame until the row is ahead again
    aimAtNextObstacle(g);
    ASSERT_TRUE(g.runUntil([&] { return g.player().gameOverRan(); }, 500));
    g.rt.frame();
    ASSERT_EQ(g.rt.sceneLoads(), 1);
    // What a crash now would leave behind: the game's count, score, last score and new best.
    int score = g.player().scoreTotal;
    ASSERT_GT(score, 0);
    auto saved = [&](std::string_view key) -> PrefValue {
        auto it = g.storage.saved.find(key);
        return it == g.storage.saved.end() ? PrefValue{std::string("absent")} : it->second;
    };
    EXPECT_EQ(saved(keys::nbrParties), PrefValue{int32_t{1}});
    EXPECT_EQ(saved("0"), PrefValue{static_cast<float>(score)});
    EXPECT_EQ(saved(keys::LastScore), PrefValue{int32_t{score}});
    EXPECT_EQ(saved(keys::HighScore), PrefValue{int32_t{score}});
}

TEST(Game, FallingOffTheTrackEndsTheGameOnceWithTheSplash) {
    GameFixture g;
    g.startRun();
    Deplacemennt& p = g.player();
    Vec3 at = p.transform().position();
    p.transform().setPosition({at.x, at.y, 11}); // over the edge volume
    ASSERT_TRUE(g.runUntil([&] { return p.gameOverRan(); }, 800));
    EXPECT_TRUE(p.rb->useGravity());
    auto& audio = static_cast<RecordingAudio&>(g.rt.audio());
    EXPECT_TRUE(std::any_of(audio.played.begin(), audio.played.end(),
                            [](auto& played) { return played.clip == names::clip::splash; }));
    g.rt.runFrames(100);
    EXPECT_EQ(g.prefs.getInt(keys::nbrParties), 1);
    EXPECT_TRUE(g.log.has(LogLevel::Error, "False")); // no video: restart at once
}

// A pickup volume dropped on the standing cube: the physics reports the contact at the next step.
void dropPickupOnTheCube(GameFixture& g, const char* tag) {
    GameObject& o = g.rt.scene().create(tag);
    o.setTag(tag);
    o.addComponent<BoxCollider>().isTrigger = true;
    o.transform().setPosition(g.player().transform().position());
    g.rt.runFrames(3);
}

TEST(Game, SavedCountersStopAtTheIntegerLimitWhenPickupsPay) {
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    struct Case {
        const char* name;
        int32_t coin, coinAll, multiplier;
        int32_t coinAfter, coinAllAfter;
    };
    const Case cases[] = {
        {"full wallet", kMax, 0, 1, kMax, 1},
        {"full history", 5, kMax, 1, 6, kMax},
        {"largest multiplier", 5, 7, kMax, kMax, kMax},
        // A multiplier below 1 (a damaged save) reads as 1: a pickup never takes gems away.
        {"largest debt, damaged multiplier", std::numeric_limits<int32_t>::min(), 0, -1,
         std::numeric_limits<int32_t>::min() + 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameFixture g;
        g.rt.runFrames(2);
        g.prefs.setInt(keys::Coin, c.coin);
        g.prefs.setInt(keys::CoinAll, c.coinAll);
        g.prefs.setInt(keys::GemmesM, c.multiplier);
        g.prefs.setInt(keys::saphir, kMax);
        dropPickupOnTheCube(g, names::tag::Emeraude);
        dropPickupOnTheCube(g, names::tag::saphir);
        EXPECT_EQ(g.player().coinsParty, 1);
        EXPECT_EQ(g.prefs.getInt(keys::Coin), c.coinAfter);
        EXPECT_EQ(g.prefs.getInt(keys::CoinAll), c.coinAllAfter);
        EXPECT_EQ(g.prefs.getInt(keys::saphir), kMax);
        EXPECT_EQ(g.player().coins->text, std::to_string(c.coinAfter));
    }
}

// A multiplier below 1 took gems away at every pickup: it reads as 1, is mended at the next load and said
// once. An absent one stays absent (the first pickup repairs it, paying nothing).
TEST(Game, AGemMultiplierBelowOneIsMendedToOneAtTheLoadAndSaidOnce) {
    struct Case {
        const char* name;
        std::function<void(Preferences&)> damage;
    };
    const Case cases[] = {
        {"-1", [](Preferences& p) { p.setInt(keys::GemmesM, -1); }},
        {"0", [](Preferences& p) { p.setInt(keys::GemmesM, 0); }},
        {"the lowest integer",
         [](Preferences& p) { p.setInt(keys::GemmesM, std::numeric_limits<int32_t>::min()); }},
        {"a float", [](Preferences& p) { p.setFloat(keys::GemmesM, 2.5f); }},
        {"a text", [](Preferences& p) { p.setString(keys::GemmesM, "3"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameFixture g;
        g.rt.frame();
        g.prefs.setInt(keys::Coin, 100);
        c.damage(g.prefs);
        g.log.clear();
        g.rt.loadScene(names::SampleScene);
        g.rt.runFrames(2);
        EXPECT_EQ(g.prefs.getInt(keys::GemmesM), 1);
        EXPECT_TRUE(g.log.contains("is below 1: it reads as 1"));
        dropPickupOnTheCube(g, names::tag::Emeraude);
        EXPECT_EQ(g.prefs.getInt(keys::Coin), 101);
        g.log.clear();
        g.rt.loadScene(names::SampleScene);
        g.rt.runFrames(2);
        EXPECT_FALSE(g.log.contains("gem multiplier"));
    }
    GameFixture g;
    g.rt.frame();
    g.prefs.deleteKey(keys::GemmesM);
    g.rt.loadScene(names::SampleScene);
    g.rt.runFrames(2);
    EXPECT_FALSE(g.prefs.hasKey(keys::GemmesM));
    dropPickupOnTheCube(g, names::tag::Emeraude);
    EXPECT_EQ(g.prefs.getInt(keys::Coin), 0);
    EXPECT_EQ(g.prefs.getInt(keys::GemmesM), 1);
}

TEST(Game, ObstacleTouchingTheStandingCubeEndsNothing) {
    GameFixture g;
    g.rt.runFrames(5);
    Deplacemennt& p = g.player();
    GameObject* o = nextObstacleAhead(g.rt.scene(), -10);
    ASSERT_NE(o, nullptr);
    o->transform().setPosition(p.transform().position() + Vec3{1.2f, 0.8f, 0});
    g.rt.runFrames(200);
    EXPECT_FALSE(p.gameOverRan());
    EXPECT_FALSE(visible(g.rt.scene(), names::object::HUD_GameOver));
    EXPECT_EQ(g.rt.sceneLoads(), 1);
}

// Every menu entry of the real scene, pressed through touches: its screen arrives, and its back button,
// Escape or a gamepad's B brings the main menu back.
TEST(Game, MenuEntriesOpenTheirScreensAndBackButtonsEscapeAndBReturn) {
    GameFixture g;
    Scene& s = g.rt.scene();
    if (GameObject* prompt = s.find(names::object::Pseudo))
        prompt->setActive(false); // no pseudo yet: the prompt covers the menu
    s.findAny(names::object::HUD_Principale)->setActive(true);
    MenuScreens* menu = nullptr;
    for (auto& o : s.objects())
        if (!menu)
            menu = o->getComponent<MenuScreens>();
    ASSERT_NE(menu, nullptr);
    for (const char* way : {"the back button", "escape", "pad_b"}) {
        for (size_t i = 0; i < kMenuRouteCount; ++i) {
            if (kMenuRoutes[i].arrival == Arrival::ByItsOwner)
                continue;        // the leaderboard client's, shown once a table arrives (tests/leaderboard)
            g.rt.runFrames(100); // the main menu's slide back
            g.press(kMenuRoutes[i].entry);
            GameObject* screen = menu->screens[i].screen;
            ASSERT_TRUE(g.runUntil([&] { return screen->activeInHierarchy(); }, 200))
                << kMenuRoutes[i].screen << ", " << way;
            if (std::string_view(way) == "the back button")
                g.press(*menu->screens[i].back);
            else
                g.tapKey(way);
            EXPECT_FALSE(screen->activeSelf()) << kMenuRoutes[i].screen << ", " << way;
            EXPECT_TRUE(visible(s, names::object::HUD_Principale)) << kMenuRoutes[i].screen << ", " << way;
        }
    }
}

// A screen that covers the menu's wallet with its veil and spends nothing itself shows the wallet on its
// own card where the menu's is, with the menu's amount, kept up to date while it is open (a claimed
// mission pays meanwhile); the menu's wallet under the veil looked greyed out.
Text* shownWallet(GameObject& screen, const Text& menuWallet, Vec2 window) {
    const Vec2 at = widgetRect(menuWallet, window.x, window.y).center();
    Text* found = nullptr;
    std::function<void(GameObject&)> walk = [&](GameObject& o) {
        if (!o.activeInHierarchy())
            return;
        if (auto* t = o.getComponent<Text>();
            t && widgetVisible(*t) && widgetRect(*t, window.x, window.y).contains(at))
            found = t;
        for (GameObject* c : o.children())
            walk(*c);
    };
    walk(screen);
    return found;
}

TEST(Game, TheMissionsAndSettingsScreensShowTheWalletOnTheirOwnCard) {
    GameFixture g;
    g.prefs.setInt(keys::Coin, 225);
    Scene& s = g.rt.scene();
    if (GameObject* prompt = s.find(names::object::Pseudo))
        prompt->setActive(false); // no pseudo yet: the prompt covers the menu
    g.rt.runFrames(100);
    g.player().UpdateEmeraude();
    const Text& menuWallet = *g.player().coins;
    for (const char* entry : {names::object::MissionsButton, names::object::SettingsButton}) {
        g.press(entry);
        g.rt.runFrames(60);
        GameObject* screen =
            s.find(std::string_view(entry) == names::object::MissionsButton ? names::object::HUD_Mission
                                                                            : names::object::HUD_Settings);
        ASSERT_NE(screen, nullptr) << entry;
        Text* wallet = shownWallet(*screen, menuWallet, g.window);
        ASSERT_NE(wallet, nullptr) << entry;
        EXPECT_EQ(wallet->text, menuWallet.text) << entry;
        g.player().addCoin(30);
        g.rt.frame();
        EXPECT_EQ(wallet->text, menuWallet.text) << entry;
        EXPECT_EQ(wallet->text, std::to_string(g.prefs.getInt(keys::Coin))) << entry;
        g.tapKey("escape");
        g.rt.runFrames(100);
    }
}

TEST(Game, RewardedVideoRevivesTheRun500UnitsBack) {
    GameFixture g(VideoOutcome::Rewarded);
    g.startRun();
    Deplacemennt& p = g.player();
    p.transform().setPosition({1800, p.transform().position().y, 0});
    g.rt.runFrames(60); // the spawner places one obstacle a frame until the row is ahead again
    aimAtNextObstacle(g);
    ASSERT_TRUE(g.runUntil([&] { return p.gameOverRan(); }, 500));
    float xAtEnd = p.transform().position().x;
    ASSERT_GE(p.scoreTotal, 11);
    g.rt.runFrames(30);
    g.press(names::object::Reward);
    ASSERT_TRUE(g.runUntil([&] { return p.Strt; }, 100));
    Vec3 at = p.transform().position();
    EXPECT_NEAR(at.x, xAtEnd - 500, 60); // moved back 500, then ran on for a few frames
    EXPECT_NEAR(at.z, 0, 0.5f);
    EXPECT_FALSE(g.cam().Plouf_);
    // The 7 s countdown was cancelled: no reload under the revived run (kept clear of obstacles here).
    for (int i = 0; i < 1000; ++i) {
        for (GameObject* o : g.rt.scene().findAllWithTag(names::tag::Obstacle))
            o->setActive(false);
        g.rt.frame();
    }
    ASSERT_TRUE(p.Strt);
    EXPECT_EQ(g.rt.sceneLoads(), 1);
    EXPECT_TRUE(p.GameOvers);
    EXPECT_TRUE(g.log.has("HandleRewardedAdClosed event received"));
    // The next end is a second recorded game (a fall over the edge this time).
    p.transform().setPosition(p.transform().position() + Vec3{0, 0, 11});
    ASSERT_TRUE(g.runUntil([&] { return !p.Strt; }, 500));
    g.rt.runFrames(5);
    EXPECT_EQ(g.prefs.getInt(keys::nbrParties), 2);
}

TEST(Game, ReviveTakesBackARestartAlreadyUnderWay) {
    // A reward that reaches the game after a choice already set the reload on its way (the video's events
    // come later than the press that showed it) must stop that reload.
    GameFixture g(VideoOutcome::Rewarded);
    g.startRun();
    Deplacemennt& p = g.player();
    p.transform().setPosition({1500, p.transform().position().y, 0});
    g.rt.runFrames(60);
    aimAtNextObstacle(g, 3);
    ASSERT_TRUE(g.runUntil([&] { return p.gameOverRan(); }, 500));
    g.rt.runFrames(10);
    g.press(names::object::Reward);
    auto* choice = g.rt.scene().findAny(names::object::HUD_GameOver)->getComponent<GameOverChoice>();
    choice->playAgain();
    ASSERT_TRUE(g.runUntil([&] { return p.Strt; }, 100));
    for (int i = 0; i < 600; ++i) {
        for (GameObject* o : g.rt.scene().findAllWithTag(names::tag::Obstacle))
            o->setActive(false);
        g.rt.frame();
    }
    EXPECT_EQ(g.rt.sceneLoads(), 1);
    EXPECT_TRUE(p.Strt);
}

TEST(Game, PoolsNeverGrowDuringARun) {
    GameFixture g;
    auto poolSizes = [&] {
        std::vector<size_t> sizes;
        for (auto& o : g.rt.scene().objects())
            if (auto* pool = o->getComponent<ObjectPooler>())
                for (auto& list : pool->pooledObjectsList)
                    sizes.push_back(list.size());
        return sizes;
    };
    auto before = poolSizes();
    ASSERT_EQ(before.size(), 8u);
    g.startRun();
    Deplacemennt& p = g.player();
    // Run far without dying: lift the obstacles' threat by riding along an empty lane far ahead.
    for (int i = 0; i < 30; ++i) {
        p.transform().setPosition({p.transform().position().x + 200, p.transform().position().y, 0});
        p.Strt = true;
        g.cam().Plouf_ = false;
        g.rt.runFrames(20);
    }
    EXPECT_GT(p.transform().position().x, 5000);
    EXPECT_EQ(poolSizes(), before);
}

// Every object's position after a scripted game, hashed bit for bit.
uint64_t scriptedGameHash(uint64_t seed) {
    GameFixture g(VideoOutcome::NeverLoads, seed);
    g.startRun();
    using K = InputEvent::Kind;
    for (int64_t f : {300, 700, 1100, 1500})
        g.input.push({f, K::KeyDown, names::input::SteerLeft, 0, {}}),
            g.input.push({f + 40, K::KeyUp, names::input::SteerLeft, 0, {}});
    g.rt.runFrames(1800);
    uint64_t h = 1469598103934665603ull;
    for (auto& o : g.rt.scene().objects()) {
        Vec3 p = o->transform().position();
        uint32_t bits[3];
        std::memcpy(bits, &p, sizeof bits);
        for (uint32_t b : bits)
            h = (h ^ b) * 1099511628211ull;
    }
    return h;
}

TEST(Game, TheSameSeedAndInputReplayTheSameGame) {
    EXPECT_EQ(scriptedGameHash(7), scriptedGameHash(7));
    EXPECT_NE(scriptedGameHash(7), scriptedGameHash(8));
}

// The simulation of a scripted game, pinned. A change that alters any position of any object fails here:
// if the change is meant (new content, new rules), put the new value in, saying why in the commit.
TEST(Game, GoldenHashOfAScriptedGame) {
    EXPECT_EQ(scriptedGameHash(7), 17890554658585722257ull);
}

} // namespace
