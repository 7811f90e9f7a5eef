// The mission manager and its kinds on the real scene: the cycle of kinds and targets, the claim, the
// screen and pause texts, banking at the end of a game, and the statistics panel.
#include <gtest/gtest.h>

#include <functional>

#include "collection/skin.hpp"
#include "foundations/keys.hpp"
#include "missions/gestion_mission.hpp"
#include "missions/mission_kinds.hpp"
#include "missions/ui_score.hpp"
#include "tests/game/game_fixture.hpp"

using namespace tessaro;
using test::GameFixture;

namespace {

// Each test gets its own game, with its own preferences and log. The mission manager is looked up
// at each use, so after reload() the tests reach the one in the new scene.
struct Missions : ::testing::Test {
    GameFixture g;
    void SetUp() override { g.rt.frame(); } // the first scene starts: the first mission is set up
    // Neither the object nor the component is checked for null: the scene must hold the mission
    // manager under this name.
    GestionMission& m() {
        return *g.rt.scene().findAny(names::object::Missions)->getComponent<GestionMission>();
    }
    // The preferences belong to the fixture and outlive the scene, so what a test saves before
    // this call is what the new scene starts from. References into the old scene, such as the
    // player, must be fetched again afterwards.
    void reload() {
        g.rt.loadScene(names::SampleScene);
        g.rt.runFrames(2);
    }
    // Lists the kinds in a fixed order, C, CP, G, GP. Tests compare the whole list with a single
    // code, so a second kind left on fails them as surely as a missing one.
    std::vector<std::string_view> enabledKinds() {
        std::vector<std::string_view> on;
        if (m().missionC->enabled())
            on.push_back(MissionC::kMeasure.code);
        if (m().missionCP->enabled())
            on.push_back(MissionCP::kMeasure.code);
        if (m().missionG->enabled())
            on.push_back(MissionG::kMeasure.code);
        if (m().missionGP->enabled())
            on.push_back(MissionGP::kMeasure.code);
        return on;
    }
    // The game just ended with this figure, and its 1.5 s have passed.
    void endGame(int score, int gems) {
        Deplacemennt& p = g.player();
        p.score = score;
        p.coinsParty = gems;
        // The flag is set directly, with no run played. The frames that follow let the enabled
        // kind see the end of the game with the figures above.
        p.GameOvers = true;
        g.rt.runFrames(2);
    }
};

TEST_F(Missions, TheCycleOfKindsWithTargetsAndRewardsThatGrow) {
    struct Step {
        std::string_view code;
        int target, reward;
    };
    // The kinds come round in the order C, G, CP, GP, each with its own growth. "C" asks 5, 15,
    // then 25 and pays twice its target, while "CP" goes from 5 to only 7 but pays 35 the second
    // time.
    const Step cycle[] = {{"C", 5, 10},  {"G", 5, 10},  {"CP", 5, 10}, {"GP", 5, 10}, {"C", 15, 30},
                          {"G", 15, 30}, {"CP", 7, 35}, {"GP", 8, 30}, {"C", 25, 50}};
    int wallet = 0;
    for (const Step& step : cycle) {
        SCOPED_TRACE(step.code);
        // A claim only moves the saved code on; these frames let the scene set up the new mission
        // before its target and its enabled kind are read.
        g.rt.runFrames(2);
        EXPECT_EQ(g.prefs.getString(keys::MissionEnCours), step.code);
        EXPECT_EQ(m().actualObjectif, step.target);
        EXPECT_EQ(m().actuallMissionRécompense, step.reward);
        EXPECT_EQ(enabledKinds(), std::vector<std::string_view>{step.code}); // the previous kind stops
        // A claim needs progress above the target, so exactly the target would be refused. The 3
        // extra also give the zero check below a surplus to catch.
        g.prefs.setInt(keys::MissionProgression, step.target + 3);
        m().Get();
        wallet += step.reward;
        EXPECT_EQ(g.prefs.getInt(keys::Coin), wallet);
        EXPECT_EQ(g.prefs.getInt(keys::MissionProgression), 0); // the surplus is not carried over
    }
    // The nine steps claim "C" at the first, fifth and ninth, and "GP" at the fourth and eighth.
    EXPECT_EQ(g.prefs.getInt(keys::MissionC), 3);
    EXPECT_EQ(g.prefs.getInt(keys::MissionGP), 2);
}

TEST_F(Missions, TheClaimNeedsMoreThanTheTargetAndIsPressedOnTheMissionScreen) {
    g.prefs.setInt(keys::MissionProgression, 5); // target 5: reached, not passed
    g.press(names::object::MissionsButton);
    EXPECT_FALSE(g.rt.scene().findAny(names::object::Getbutton)->activeSelf());
    // The reward is drawn at double size while the claim button is hidden, and goes back to normal
    // size once the mission can be claimed.
    EXPECT_EQ(m().O_MissionRécompense->transform().localScale(), (Vec3{2, 2, 1}));
    // Called past the hidden button: the method itself has to refuse, leaving both the coins and
    // the current mission as they were.
    m().Get();
    EXPECT_EQ(g.prefs.getInt(keys::Coin), 0);
    EXPECT_EQ(g.prefs.getString(keys::MissionEnCours), "C");

    g.prefs.setInt(keys::MissionProgression, 6);
    g.rt.runFrames(2); // the screen follows the saved progress
    EXPECT_EQ(m().O_MissionRécompense->transform().localScale(), (Vec3{1, 1, 1}));
    g.press(names::object::Getbutton);
    EXPECT_EQ(g.prefs.getInt(keys::Coin), 10);
    EXPECT_EQ(g.prefs.getString(keys::MissionEnCours), "G");
    // The refused call above is not counted, only the claim that paid.
    EXPECT_EQ(m().claims(), 1);
    g.rt.runFrames(2);
    EXPECT_EQ(m().O_MissionDescription->text, "Collect 5 gems");
    EXPECT_EQ(m().O_MissionProgression_Objectif->text, "0 / 5");
    EXPECT_FALSE(g.rt.scene().findAny(names::object::Getbutton)->activeSelf());
}

TEST_F(Missions, ProgressPastTheTargetShowsCappedOnTheScreenAndWholeOnThePause) {
    g.prefs.setString(keys::MissionEnCours, "C");
    // One earlier claim of "C" gives its second target, 15, and its reward of 30. It is saved
    // before reload() because the mission is set up when the scene starts.
    g.prefs.setInt(keys::MissionC, 1); // target 15
    g.prefs.setInt(keys::MissionProgression, 40);
    reload();
    EXPECT_EQ(m().O_MissionProgression_Objectif->text, "15 / 15");
    EXPECT_EQ(m().actuallProgression, 40); // the cap leaves the kind's figure alone
    // The pause texts are filled by this call. They show the raw 40 where the mission screen stops
    // at 15.
    m().AffichageMissionPause();
    EXPECT_EQ(m().P_MissionProgression_Objectif->text, "40 / 15");
    EXPECT_EQ(m().P_MissionDescription->text, "Do a total score of 15");
    EXPECT_EQ(m().P_MissionRécompense->text, "30");
}

TEST_F(Missions, EachKindBanksItsFigureOnceTheGameIsOver) {
    // k is the number of earlier claims, which sets the target, and saved is the progress before
    // this game. "C" and "G" add the game's figure to it, as in 9 + 4 = 13 and 4 + 3 = 7. "CP" and
    // "GP" take the game's figure alone, so a saved 9 becomes 3. The notice comes when the banked
    // figure reaches the target, one short of what a claim needs.
    struct Case {
        std::string_view code;
        int k, saved;
        int score, gems;   // this game
        int shown, banked; // before and after banking
        bool notice;
    };
    const Case cases[] = {
        {"C", 1, 9, 4, 0, 13, 13, false}, // target 15
        {"C", 1, 13, 2, 0, 15, 15, true}, // reaches it: the banner, but the claim needs 16
        {"CP", 1, 0, 9, 0, 9, 9, true},   // target 7
        {"CP", 1, 9, 3, 0, 3, 3, false},  // a poorer game lowers the saved progress again
        {"G", 0, 4, 0, 3, 7, 7, true},    // target 5
        {"GP", 0, 4, 0, 3, 3, 3, false},  // one game's gems only
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.code) + " " + std::to_string(c.saved));
        g.prefs.setString(keys::MissionEnCours, c.code);
        // The count of claims is stored under the kind's own code.
        g.prefs.setInt(c.code, c.k);
        g.prefs.setInt(keys::MissionProgression, c.saved);
        reload();
        // Taken after reload(), which brings a new player.
        Deplacemennt& p = g.player();
        p.score = c.score;
        p.coinsParty = c.gems;
        g.rt.runFrames(2);
        // The figure already includes the running game before anything is banked.
        EXPECT_EQ(m().actuallProgression, c.shown);
        // The log is emptied so that the banner's message checked below can only come from this
        // game's end.
        g.log.clear();
        endGame(c.score, c.gems);
        EXPECT_EQ(g.prefs.getInt(keys::MissionProgression), c.banked);
        EXPECT_EQ(m().actuallProgression, c.banked);
        EXPECT_EQ(p.RécompensedeMission->activeSelf(), c.notice);
        EXPECT_EQ(g.log.has("Il y a une tentavive d'affichage"), c.notice);
        // A second banking would show in the adding kinds: the first case would go from 13 to 17.
        endGame(c.score, c.gems); // banked once per game
        EXPECT_EQ(g.prefs.getInt(keys::MissionProgression), c.banked);
        g.prefs.deleteKey(c.code);
    }
}

TEST_F(Missions, AfterAClaimOnlyTheNewKindBanks) {
    g.prefs.setInt(keys::MissionProgression, 6);
    g.rt.runFrames(2);
    m().Get(); // "C" claimed in the menu: "G" is current
    g.rt.runFrames(2);
    // The claim emptied the progress, so 4 gems give 4. Were "C" still banking, the score of 30
    // would show in the saved figure too.
    endGame(30, 4);
    EXPECT_EQ(g.prefs.getInt(keys::MissionProgression), 4); // the gems alone, no score added
    EXPECT_EQ(enabledKinds(), std::vector<std::string_view>{"G"});
}

// A code the cycle does not know would leave every kind off for good: the cycle starts again at its first
// mission, said once, and the next scene sets it up without a word.
TEST_F(Missions, AnUnknownCodeGoesBackToTheFirstMissionOnce) {
    struct Case {
        const char* name;
        std::function<void(Preferences&)> damage;
    };
    const Case cases[] = {
        {"unknown text", [](Preferences& p) { p.setString(keys::MissionEnCours, "Z"); }},
        {"an integer", [](Preferences& p) { p.setInt(keys::MissionEnCours, 2); }},
        {"missing", [](Preferences& p) { p.deleteKey(keys::MissionEnCours); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The reset keeps the count of claims, so "C" comes back with its third target and not
        // with 5. The progress of 40 is dropped: kept, it would pass the target of 25 and could be
        // claimed at once.
        g.prefs.setInt(keys::MissionC, 2); // k = 2 for "C": target 25, reward 50
        g.prefs.setInt(keys::MissionProgression, 40);
        c.damage(g.prefs);
        g.log.clear();
        reload();
        EXPECT_TRUE(g.log.has(LogLevel::Warning, "Il y a un problème avec les missions !!!"));
        EXPECT_EQ(g.prefs.getString(keys::MissionEnCours), "C");
        EXPECT_EQ(g.prefs.getInt(keys::MissionProgression), 0);
        EXPECT_EQ(enabledKinds(), std::vector<std::string_view>{"C"});
        EXPECT_EQ(m().actualObjectif, 25);
        EXPECT_EQ(m().actuallMissionRécompense, 50);
        EXPECT_EQ(m().O_MissionProgression_Objectif->text, "0 / 25");
        g.log.clear();
        // The first reload saved a valid code, so this one has nothing to repair.
        reload();
        EXPECT_FALSE(g.log.contains("Il y a un problème avec les missions"));
    }
}

// With a revive offered, the game-over screen stays for the countdown: the banner shows there.
TEST(MissionBanner, AFinishedGameBanksAndShowsTheBannerOnTheGameOverScreen) {
    GameFixture g(VideoOutcome::Skipped);
    g.rt.frame();
    g.prefs.setInt(keys::MissionProgression, 5); // "C", target 5: any game completes it
    g.startRun();
    Deplacemennt& p = g.player();
    p.transform().setPosition({p.transform().position().x, p.transform().position().y, 11}); // over the edge
    ASSERT_TRUE(g.runUntil([&] { return p.GameOvers; }, 1500));
    g.rt.runFrames(2);
    // No scene has been loaded since the first, so p still refers to the player on screen.
    ASSERT_EQ(g.rt.sceneLoads(), 1);
    // "C" adds the score to the 5 saved, so even a score of 0 reaches the target and shows the
    // banner.
    EXPECT_EQ(g.prefs.getInt(keys::MissionProgression), 5 + p.score);
    EXPECT_TRUE(widgetVisible(*p.NomDeMIssion));
    EXPECT_EQ(p.NomDeMIssion->text, "Mission completed");
    EXPECT_EQ(p.missionRecompense->text, "10");
}

struct Statistics : Missions {
    Ui_score& stats() { return *g.rt.scene().findAny(names::object::HUD_Mission)->getComponent<Ui_score>(); }
    // The bar's horizontal scale is the share still missing: 1 at 0 % and 0.67 at 33 %.
    float bar(GameObject* o) { return o->transform().localScale().x; }
};

TEST_F(Statistics, SharesOfSkinsAndMissionsWithTheirBars) {
    struct Case {
        int skins, missions;
        const char *skinText, *missionText, *globalText;
        float skinBar, missionBar, globalBar;
    };
    // 11 of 33 skins are 33.3 %, shown as 33 %, and the bar follows the whole figure: 1 - 0.33 =
    // 0.67. The global share is the mean of the two: (33 + 7) / 2 = 20. In the second case it is
    // 4.5, which the text shows as 4 % while the bar keeps the half: 1 - 0.045 = 0.955.
    const Case cases[] = {
        {11, 7, "33%", "7%", "20%", 0.67f, 0.93f, 0.80f},
        {3, 0, "9%", "0%", "4%", 0.91f, 1.f, 0.955f},
        {0, 130, "0%", "130%", "65%", 1.f, -0.3f, 0.35f}, // no clamp past 100 %
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.skinText);
        std::vector<GameObject*>& catalogue = stats().skin->Skin1;
        ASSERT_EQ(catalogue.size(), 33u);
        // Every skin is written, owned or not, so none stays owned from the case before.
        for (size_t i = 0; i < catalogue.size(); ++i)
            g.prefs.setInt(catalogue[i]->name(), static_cast<int>(i) < c.skins ? 1 : 0);
        // The mission share is the sum of the kinds' claims, one percent each, so 7 is split into
        // 3 and 4.
        g.prefs.setInt(keys::MissionC, c.missions / 2);
        g.prefs.setInt(keys::MissionG, c.missions - c.missions / 2);
        stats().SetScrore();
        EXPECT_EQ(stats().SkinGlobalProgression->text, c.skinText);
        EXPECT_EQ(stats().MissionProgressionPourcentage->text, c.missionText);
        EXPECT_EQ(stats().PourcentageGlobalProgression->text, c.globalText);
        EXPECT_NEAR(bar(stats().SkinProgression), c.skinBar, 1e-5);
        EXPECT_NEAR(bar(stats().MissionProgression), c.missionBar, 1e-5);
        EXPECT_NEAR(bar(stats().GlobalProgression), c.globalBar, 1e-5);
        EXPECT_EQ(stats().SkinProgression->transform().localScale().z, 0.f);
    }
}

TEST_F(Statistics, RecordFiguresAndTheAverageRoundedHalfToEven) {
    EXPECT_EQ(g.prefs.getInt(keys::nbrParties), 0);
    g.log.clear();
    stats().SetScrore();
    EXPECT_EQ(stats().TotalScore->text, "0");
    EXPECT_EQ(stats().Moyenne->text, "0");
    EXPECT_TRUE(g.log.has("0c'est le nombre de partie"));
    EXPECT_TRUE(g.log.has("total score :0"));

    struct Case {
        float average;
        const char* shown;
    };
    // Exact halves go to the even neighbour, 2.5 to 2 and 3.5 to 4. -0.5 must read "0", without a
    // minus sign.
    for (Case c :
         {Case{2.5f, "2"}, Case{3.5f, "4"}, Case{2.49f, "2"}, Case{21.666666f, "22"}, Case{-0.5f, "0"}}) {
        g.prefs.setFloat(keys::Moyenne, c.average);
        stats().SetScrore();
        EXPECT_EQ(stats().Moyenne->text, c.shown) << c.average;
    }
    // The total is added up from the stored scores, 10 + 20 + 35 = 65, and not derived from the
    // average, which still holds the last value set above.
    const float scores[] = {10, 20, 35};
    for (int i = 0; i < 3; ++i)
        g.prefs.setFloat(keys::gameScore(i), scores[i]);
    g.prefs.setInt(keys::nbrParties, 3);
    g.prefs.setInt(keys::HighScore, 35);
    g.prefs.setInt(keys::CoinAll, 321);
    stats().SetScrore();
    EXPECT_EQ(stats().TotalScore->text, "65");
    EXPECT_EQ(stats().NombredeGame->text, "3");
    EXPECT_EQ(stats().HighScore->text, "35");
    EXPECT_EQ(stats().GemmesCollected->text, "321");
    EXPECT_TRUE(g.log.has("total score :65"));
    // The count still fits a 32-bit int; the total must stay at the three scores that exist.
    g.prefs.setInt(keys::nbrParties, 2000000000); // an edited count reads only what is stored
    stats().SetScrore();
    EXPECT_EQ(stats().TotalScore->text, "65");
}

} // namespace
