#include <gtest/gtest.h>

#include "foundations/keys.hpp"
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
    EXPECT_EQ(a.snapshot(), b.snapshot());
    a.setInt(keys::SkinPrix, 4);
    runEconomyMigration(a);
    EXPECT_EQ(a.getInt(keys::SkinPrix), 4);
}

TEST(SavedProgress, BuiltKeys) {
    EXPECT_EQ(keys::gameScore(0).view(), "0");
    EXPECT_EQ(keys::gameScore(1234).view(), "1234");
    EXPECT_EQ(keys::friendName(2).view(), "2f");
}

} // namespace
