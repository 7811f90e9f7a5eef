#include <gtest/gtest.h>

#include "collection/skin_catalogue.hpp"
#include "tests/collection/collection_fixture.hpp"

using namespace tessaro;
using test::CollectionFixture;

namespace {

// A catalogue of our own on a bare scene: the grid's placement rules, whatever the game's content.
struct Grid : ::testing::Test {
    Runtime rt{{}};
    test::CaptureLog log{rt.log()};
    Skin* skin = nullptr;
    // 40 entries: page one's rows, an unknown rarity, a skin not owned; page two's common row wraps after
    // x = 14.5, its legendary row goes on.
    static std::string rarityAt(size_t i) {
        if (i == 5 || (i >= 29 && i <= 33))
            return "legendary";
        if (i == 6)
            return "rare";
        if (i == 7)
            return "epic";
        return "common";
    }
    void SetUp() override {
        rt.registerScene("T", [this](Scene& s) {
            skin = &s.create("shop").addComponent<Skin>();
            skin->Player = &s.create("player");
            GameObject& templates = s.create("templates");
            templates.setActive(false);
            for (size_t i = 0; i < 40; ++i) {
                skin->Skin1.push_back(&s.create("S" + std::to_string(i), &templates));
                skin->skin_commun.push_back(rarityAt(i));
                rt.prefs().setInt("S" + std::to_string(i), i == 8 ? 0 : 1);
            }
            skin->Locker = &s.create("Locker", &templates);
            skin->RepèreSkin = &s.create("anchor");
        });
        rt.loadScene("T");
        rt.frame();
        skin->affichage();
    }
    Vec3 at(size_t i) { return skin->PrésentationSkin[i]->transform().localPosition(); }
};

TEST_F(Grid, EachRarityFillsItsRowFourALineAndTheSecondPageStartsAtIndex24) {
    struct Case {
        size_t index;
        Vec3 position;
    };
    const Case cases[] = {
        {0, {-4, -4, -2}}, // the worn skin steps towards the viewer
        {1, {-1.5f, -4, 0}}, {3, {3.5f, -4, 0}},
        {4, {-4, -6, 0}},                     // the fifth common skin of page one, a line lower
        {5, {-4, 6, 0}},     {6, {-4, 1, 0}}, // the first legendary and rare skins
        {8, {-1.5f, -6, 0}},                  // not owned: a locked block in its place
        {9, {1, -6, 0}},                      // the unknown rarity moved no cursor
        {24, {7, -4, 0}},    {27, {14.5f, -4, 0}},
        {28, {7, -6, 0}},                      // page two: a common row wraps after 14.5
        {29, {7, 6, 0}},     {33, {17, 6, 0}}, // a legendary row does not
    };
    for (const Case& c : cases) {
        ASSERT_NE(skin->PrésentationSkin[c.index], nullptr) << c.index;
        EXPECT_EQ(at(c.index), c.position) << c.index;
    }
    EXPECT_EQ(skin->PrésentationSkin[7], nullptr);
    EXPECT_TRUE(log.has(LogLevel::Error, "Il y a eu une erreur avec les skins et leur présentation"));
    EXPECT_EQ(skin->PrésentationSkin[8]->name(), "Locker(Clone)");
    EXPECT_EQ(skin->PrésentationSkin[1]->name(), "S1(Clone)");
    // Locked blocks and owned legendary skins are turned a quarter, the others keep their rotation.
    EXPECT_LT(std::fabs(skin->PrésentationSkin[8]->transform().rotation().eulerDegrees().y - 90), 0.01f);
    EXPECT_LT(std::fabs(skin->PrésentationSkin[5]->transform().rotation().eulerDegrees().y - 90), 0.01f);
    EXPECT_EQ(skin->PrésentationSkin[0]->transform().rotation(), Quat::identity());
}

TEST_F(Grid, ANewDrawingTakesOverAPendingRemovalAndAFinishedRemovalEmptiesEverySlot) {
    GameObject* first = skin->PrésentationSkin[0];
    skin->RemoveBloc();
    rt.runFrames(50); // within the 1.05 s wait
    skin->affichage();
    rt.runFrames(200); // past the first removal's time
    size_t live = 0;
    for (GameObject* o : skin->PrésentationSkin)
        live += o && rt.scene().get(o->id()) ? 1 : 0;
    EXPECT_EQ(live, 39u) << "the new grid is whole";
    EXPECT_NE(skin->PrésentationSkin[0], first);
    EXPECT_EQ(skin->RepèreSkin->children().size(), 39u) << "the old grid is gone";

    skin->RemoveBloc();
    rt.runFrames(110);
    for (GameObject* o : skin->PrésentationSkin)
        EXPECT_EQ(o, nullptr);
}

TEST_F(Grid, OnlyACatalogueNameIsFoundFromACopysName) {
    struct Case {
        const char* copy;
        int index; // -1: none
    };
    const Case cases[] = {
        {"S1(Clone)", 1}, {"S12(Clone)", 12}, {"S1(Clone)(Clone)", -1}, // a copy of a copy: never a store key
        {"(Clone)", -1}, // seven characters or fewer: nothing to cut
        {"S1", -1},       {"", -1},           {"Locker(Clone)", -1},
    };
    for (const Case& c : cases) {
        std::optional<int> i = catalogueIndex(skin->Skin1, withoutCopySuffix(c.copy));
        EXPECT_EQ(i.value_or(-1), c.index) << c.copy;
    }
}

// The draw's price follows "SkinPrix", clamped to the table; the buy control takes presses only when the
// wallet pays and a skin is left to win.
TEST(SkinShop, PriceLabelAndBuyControlFollowTheWalletAndThePriceIndex) {
    struct Case {
        int32_t skinPrix, coin;
        bool allOwned;
        const char* price;
        bool interactable;
    };
    const Case cases[] = {
        {0, 5, false, "5", true},           {0, 4, false, "5", false},
        {1, 20, false, "20", true},         {31, 5100, false, "5100", true},
        {32, 5299, false, "5300", false},   {37, 6800, false, "6800", true},
        {38, 10000, false, "6800", true}, // past the table: its last price
        {1000, 10000, false, "6800", true}, {-4, 5, false, "5", true},
        {0, 10000, true, "5", false}, // nothing left to win
    };
    for (const Case& c : cases) {
        CollectionFixture g;
        g.prefs.setInt(keys::SkinPrix, c.skinPrix);
        g.prefs.setInt(keys::Coin, c.coin);
        if (c.allOwned)
            g.skin().GetAllSkin();
        g.rt.runFrames(2);
        EXPECT_EQ(g.skin().BuySkinPrice->text, c.price) << c.skinPrix;
        EXPECT_EQ(g.skin().BuySkinButton->interactable, c.interactable) << c.skinPrix << " " << c.coin;
        EXPECT_EQ(g.attention().BuySkin->getBool(names::param::actif), c.interactable) << c.skinPrix;
        EXPECT_EQ(g.prefs.getInt(keys::SkinPrix), c.skinPrix) << "the index is only read";
    }
}

TEST(SkinShop, TheMenuCallsForAttentionOnANewSkinAndAnAffordableUpgrade) {
    struct Case {
        int32_t coin, duration, newSkin;
        bool upgrades, skins;
    };
    const Case cases[] = {
        {500, 1, 0, true, false}, // the first slow-motion duration level costs 500
        {499, 1, 0, false, false}, {999, 2, 0, false, false}, {2500, 9, 0, true, false}, // the gem multiplier
        {0, 1, 1, false, true},
    };
    for (const Case& c : cases) {
        CollectionFixture g;
        g.prefs.setInt(keys::Coin, c.coin);
        g.prefs.setInt(keys::SlowMotionDuration, c.duration);
        g.prefs.setInt(keys::NewSkin, c.newSkin);
        g.rt.runFrames(2);
        EXPECT_EQ(g.attention().Upgrades->getBool(names::param::actif), c.upgrades) << c.coin;
        EXPECT_EQ(g.attention().Skin->getBool(names::param::actif), c.skins) << c.coin;
    }
}

TEST(SkinShop, TappingAnOwnedSkinWearsItAndALockedBlockChangesNothing) {
    CollectionFixture g;
    g.prefs.setInt("Vert", 1);
    g.prefs.setInt("Gris", 1); // on the second page, behind the shop's right panel
    g.prefs.setInt(keys::NewSkin, 1);
    g.openShop();
    EXPECT_EQ(g.prefs.getInt(keys::NewSkin), 0) << "the grid shows the new skin";
    Skin& skin = g.skin();
    ASSERT_EQ(skin.worn(), 0);
    EXPECT_TRUE(skin.PrésentationSkin[0]->getComponent<Cube_Presentation>()->selected());

    g.tapAt(g.onScreen(*skin.PrésentationSkin[2])); // "Bleu", not owned: a locked block
    EXPECT_EQ(g.prefs.getInt(keys::Skin), 0);
    EXPECT_EQ(skin.worn(), 0);
    g.tapAt(g.onScreen(*skin.PrésentationSkin[24])); // hidden by the panel, which takes the press
    EXPECT_EQ(skin.worn(), 0);

    g.tapAt(g.onScreen(*skin.PrésentationSkin[1]));
    EXPECT_EQ(g.prefs.getInt(keys::Skin), 1);
    EXPECT_EQ(skin.wornCopy()->name(), "Vert(Clone)");
    EXPECT_EQ(skin.wornCopy()->parent(), &g.player().gameObject());
    EXPECT_EQ(skin._AffichageCube->preview()->name(), "Vert(Clone)") << "the menu's preview follows";
    EXPECT_TRUE(skin.PrésentationSkin[1]->getComponent<Cube_Presentation>()->selected());
    EXPECT_FALSE(skin.PrésentationSkin[0]->getComponent<Cube_Presentation>()->selected());
    // The worn copy changes nothing of the cube's body: no collider of its own, the cube's look hidden.
    EXPECT_EQ(skin.wornCopy()->getComponent<Collider>()->isActiveAndEnabled(), false);
    EXPECT_FALSE(g.player().gameObject().getComponent<MeshRenderer>()->isActiveAndEnabled());
}

TEST(SkinShop, ADragSlidesTheGridWithinItsBoundsAndTheArrowsGlideToEachPage) {
    CollectionFixture g;
    g.openShop();
    Transform& anchor = g.skin().RepèreSkin->transform();
    // A long drag to the left: the grid goes with the finger, and stops at the second page's bound.
    using K = InputEvent::Kind;
    int64_t f = g.frame() + 1;
    g.input.push({f, K::TouchBegan, {}, 0, {1500, 300}});
    for (int i = 1; i <= 60; ++i)
        g.input.push({f + i, K::TouchMoved, {}, 0, {1500.f - 40.f * static_cast<float>(i), 300}});
    g.input.push({f + 61, K::TouchEnded, {}, 0, {1500 - 2400, 300}});
    g.rt.runFrames(200);
    EXPECT_EQ(anchor.localPosition().x, -21.f);
    EXPECT_EQ(g.skin().rbSkin->velocity(), Vec3{});

    anchor.setLocalPosition({-9.7f, 0, 0});
    g.press(names::object::droite);
    EXPECT_FALSE(g.shown(names::object::droite));
    EXPECT_TRUE(g.shown(names::object::gauche));
    g.rt.runFrames(300);
    EXPECT_NEAR(anchor.position().x, -21.f, 0.06f); // held at the grid's own bound
    g.press(names::object::gauche);
    g.rt.runFrames(300);
    EXPECT_GT(anchor.position().x, -9.78f);
}

// Without a pointer, Q and D (the triggers on a gamepad) wear the previous and next owned skins, and the
// grid glides to the page that shows the one worn; a pointer resting where it was takes nothing back.
TEST(SkinShop, KeysWearTheOwnedSkinsInTurnOnTheirPage) {
    CollectionFixture g;
    g.prefs.setInt("Vert", 1); // index 1
    g.prefs.setInt("Gris", 1); // index 24, the second page
    g.openShop();
    Skin& skin = g.skin();
    Transform& anchor = skin.RepèreSkin->transform();
    const Vec2 vert = g.onScreen(*skin.PrésentationSkin[1]);
    g.tapAt(vert); // the pointer now rests over Vert
    ASSERT_EQ(skin.worn(), 1);

    struct Step {
        const char* key;
        int worn;
        bool secondPage;
    };
    for (Step s : {Step{"d", 24, true}, Step{"d", 0, false}, Step{"q", 24, true}, Step{"pad_lt", 1, false},
                   Step{"pad_rt", 24, true}}) {
        g.tapKey(s.key);
        g.rt.runFrames(300); // the glide, with the pointer left over Vert's place
        EXPECT_EQ(skin.worn(), s.worn) << s.key;
        EXPECT_EQ(g.prefs.getInt(keys::Skin), s.worn) << s.key;
        EXPECT_TRUE(
            skin.PrésentationSkin[static_cast<size_t>(s.worn)]->getComponent<Cube_Presentation>()->selected())
            << s.key;
        EXPECT_EQ(g.shown(names::object::gauche), s.secondPage) << s.key;
        if (s.secondPage)
            EXPECT_NEAR(anchor.position().x, -21.f, 0.06f) << s.key;
        else
            EXPECT_GT(anchor.position().x, -9.78f) << s.key;
    }
    // Back on the first page, the pointer moved a pixel: it picks again.
    g.tapKey("d");
    g.rt.runFrames(300);
    ASSERT_EQ(skin.worn(), 0);
    g.tapAt(vert + Vec2{1, 0});
    EXPECT_EQ(skin.worn(), 1);

    // With one skin owned the keys change nothing.
    CollectionFixture one;
    one.openShop();
    one.tapKey("d");
    EXPECT_EQ(one.skin().worn(), 0);
}

TEST(SkinShop, ASavedSkinOutsideTheCatalogueWearsTheFreeSkinWithAWarning) {
    for (int32_t saved : {33, 1000, -1}) {
        MemoryPreferencesStorage storage;
        storage.saved = {{std::string(keys::firstLaunch), 1}, {std::string(keys::Skin), saved}};
        Preferences prefs{&storage};
        Runtime rt{{.prefs = &prefs, .physics = [] { return makeBulletPhysicsWorld(); }}};
        test::CaptureLog log{rt.log()};
        content::registerScenes(rt);
        ASSERT_TRUE(rt.loadScene(names::SampleScene));
        rt.runFrames(3);
        Skin& skin = *content::skinShop(rt.scene());
        EXPECT_EQ(skin.worn(), 0) << saved;
        EXPECT_EQ(prefs.getInt(keys::Skin), 0) << saved;
        EXPECT_TRUE(log.contains("is not in the catalogue")) << saved;
    }
}

} // namespace
