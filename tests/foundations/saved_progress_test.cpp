/*
 * Pins down the rules for saved progress: what a first launch writes and when it runs, how the
 * economy migration combines with it, which keys stand for game scores, and where growing integers
 * stop. The saved firstLaunch flag decides whether runFirstLaunch does its work, and the return
 * value tells whether it did, so clearing the flag or the whole store lets it run again. The tests
 * that need a store build their own empty one and can run in any order.
 */
#include <gtest/gtest.h>

#include <limits>

#include "foundations/keys.hpp"
#include "foundations/saturating.hpp"
#include "foundations/saved_progress.hpp"
#include "platform/preferences.hpp"

using namespace tessaro;

namespace {

const std::vector<std::string> kSkins = {"Rouge", "Vert", "Bleu ciel", "smiley"};

TEST(SavedProgress, FirstLaunchWritesItsKeysAndNothingElse) {
    Preferences p;
    ASSERT_TRUE(runFirstLaunch(p, kSkins, "23/12/2026 10:00:00"));
    struct IntKey {
        std::string_view key;
        int32_t value;
    };
    // 99 is none of the expected values, so a key that was never written fails instead of passing
    // as 0.
    for (IntKey k : {IntKey{keys::GemmesM, 1},
                     {keys::SlowMotionDuration, 1},
                     {keys::SlowMotionStreght, 1},
                     {keys::Mute, 1},
                     {keys::id, -1},
                     {keys::firstLaunch, 1},
                     {keys::SkinPrix, 0},
                     {keys::offfingers, 0},
                     {keys::CoinAll, 0},
                     {keys::nbrParties, 0},
                     {keys::Skin, 0},
                     {keys::MissionC, 0},
                     {keys::MissionCP, 0},
                     {keys::MissionG, 0},
                     {keys::MissionGP, 0},
                     {keys::MissionProgression, 0},
                     {keys::MissionEnCours, 0}})
        EXPECT_EQ(p.getInt(k.key, 99), k.value) << k.key;
    EXPECT_EQ(p.getFloat(keys::sensivity), 2.5f);
    EXPECT_EQ(p.getString(keys::Time), "23/12/2026 10:00:00");
    for (const auto& skin : kSkins)
        EXPECT_EQ(p.getInt(skin, 99), 0) << skin;
    // "MissionEnCours" is an integer here: read as text it is absent.
    EXPECT_EQ(p.getString(keys::MissionEnCours, "none"), "none");
    // hasKey is needed here because a missing integer can read as 0, as Coin does below; "0" is
    // the key of game 0's score.
    for (auto key : {keys::Coin, keys::HighScore, keys::LastScore, keys::Moyenne, std::string_view("0")})
        EXPECT_FALSE(p.hasKey(key)) << key;
    EXPECT_EQ(p.getInt(keys::Coin), 0);
}

TEST(SavedProgress, FirstLaunchRunsOnlyWhileTheFlagIsAbsentOrZero) {
    Preferences p;
    runFirstLaunch(p, kSkins, "t");
    p.setInt(keys::GemmesM, 3);
    EXPECT_FALSE(runFirstLaunch(p, kSkins, "t2"));
    EXPECT_EQ(p.getInt(keys::GemmesM), 3);
    // A zero flag counts like a missing one, and the rerun puts GemmesM back from 3 to 1.
    p.setInt(keys::firstLaunch, 0);
    EXPECT_TRUE(runFirstLaunch(p, kSkins, "t3"));
    EXPECT_EQ(p.getInt(keys::GemmesM), 1);
}

TEST(SavedProgress, EraseMakesTheNextLoadAFirstLaunchWithTheTutorial) {
    Preferences p;
    runFirstLaunch(p, kSkins, "t");
    p.setInt(keys::Tuto, 1);
    EXPECT_FALSE(tutorialWanted(p));
    p.deleteAll();
    EXPECT_TRUE(runFirstLaunch(p, kSkins, "t"));
    EXPECT_TRUE(tutorialWanted(p));
}

TEST(SavedProgress, EconomyMigrationRunsOnceAndCommutesWithTheFirstLaunch) {
    Preferences a, b;
    runFirstLaunch(a, kSkins, "t");
    runEconomyMigration(a);
    runEconomyMigration(b);
    runFirstLaunch(b, kSkins, "t");
    // Whole stores are compared, so a key written in just one of the orders, or with another
    // value, fails.
    EXPECT_EQ(a.snapshot(), b.snapshot());
    a.setInt(keys::SkinPrix, 4);
    runEconomyMigration(a);
    EXPECT_EQ(a.getInt(keys::SkinPrix), 4);
}

TEST(SavedProgress, BuiltKeysAndTheGameIndexTheyStandFor) {
    EXPECT_EQ(keys::gameScore(0).view(), "0");
    EXPECT_EQ(keys::gameScore(1234).view(), "1234");
    EXPECT_EQ(keys::friendName(2).view(), "2f");
    for (int32_t i : {0, 7, 1234, std::numeric_limits<int32_t>::max()})
        EXPECT_EQ(keys::gameIndexOf(keys::gameScore(i)), i);
    // Only the exact text gameScore writes counts as an index: 07 is not how 7 is written, 1f has
    // the form of a friend's key, and 2147483648 is one past the largest int32_t.
    for (std::string_view other : {"", "07", "-1", "+1", "1f", " 1", "1e3", "2147483648", "Coin"})
        EXPECT_FALSE(keys::gameIndexOf(other).has_value()) << other;
}

TEST(SavedProgress, GrowingSavedIntegersStopAtTheLimits) {
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max(), kMin = std::numeric_limits<int32_t>::min();
    struct Case {
        int32_t a, b, sum;
    };
    // kMin + kMax has extreme inputs but a sum in range, so it must come out as exactly -1; only
    // sums past a limit are cut.
    for (Case c : {Case{1, 2, 3},
                   {kMax, 1, kMax},
                   {kMax - 1, 1, kMax},
                   {kMax, kMax, kMax},
                   {kMin, -1, kMin},
                   {kMin, kMax, -1},
                   {-5, 3, -2}}) {
        EXPECT_EQ(saturatingAdd(c.a, c.b), c.sum) << c.a << " + " << c.b;
        EXPECT_EQ(saturatingAdd(c.b, c.a), c.sum) << c.b << " + " << c.a;
    }
    EXPECT_EQ(saturatingAdd<int64_t>(INT64_MAX, 1), INT64_MAX);
    Preferences p;
    EXPECT_EQ(addToSavedInt(p, keys::Coin, 5), 5); // absent reads as 0
    p.setInt(keys::Coin, kMax - 2);
    EXPECT_EQ(addToSavedInt(p, keys::Coin, 10), kMax);
    EXPECT_EQ(p.getInt(keys::Coin), kMax);
    // The 8 cut off by the limit above are gone for good: kMax - kMax gives 0.
    EXPECT_EQ(addToSavedInt(p, keys::Coin, -kMax), 0);
}

TEST(SavedProgress, ANegativeGameCountReadsAsZero) {
    Preferences p;
    EXPECT_EQ(savedGameCount(p), 0);
    for (int32_t stored : {-1, std::numeric_limits<int32_t>::min()}) {
        p.setInt(keys::nbrParties, stored);
        EXPECT_EQ(savedGameCount(p), 0);
    }
    p.setInt(keys::nbrParties, 12);
    EXPECT_EQ(savedGameCount(p), 12);
}

} // namespace
