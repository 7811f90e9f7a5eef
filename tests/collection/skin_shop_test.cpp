#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "collection/skin_catalogue.hpp"
#include "platform/headless/memory_preferences_storage.hpp"
#include "platform/key_bindings.hpp"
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

// The shop's windows: the headless input's landscape screen, and a portrait window, where the view closes in
// on the page and the screen lays itself out as a column.
constexpr Vec2 kShopWindows[] = {{1920, 1080}, {720, 1280}};

std::string windowName(Vec2 w) {
    return std::to_string(static_cast<int>(w.x)) + "x" + std::to_string(static_cast<int>(w.y));
}

TEST(SkinShop, TappingAnOwnedSkinWearsItAndALockedBlockChangesNothing) {
    for (Vec2 window : kShopWindows) {
        SCOPED_TRACE(windowName(window));
        CollectionFixture g;
        g.useWindow(window.x, window.y);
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
}

// A desktop mouse passing over the grid, on its way to BACK or the arrows, dresses nothing: only its press
// (a finger) wears the skin under it.
TEST(SkinShop, AMouseHoveringOverASkinWearsItOnlyWhenPressed) {
    CollectionFixture g;
    g.prefs.setInt("Vert", 1);
    g.openShop();
    Skin& skin = g.skin();
    ASSERT_EQ(skin.worn(), 0);
    const Vec2 vert = g.onScreen(*skin.PrésentationSkin[1]);
    g.input.push({g.frame() + 1, InputEvent::Kind::Pointer, {}, 1, vert}); // the mouse over the window
    g.rt.runFrames(5);
    EXPECT_EQ(skin.worn(), 0);
    EXPECT_EQ(g.prefs.getInt(keys::Skin), 0);
    g.tapAt(vert);
    EXPECT_EQ(skin.worn(), 1);
    EXPECT_EQ(g.prefs.getInt(keys::Skin), 1);
}

// The worn skin steps towards the camera and spins in its own line, within its rarity's band: the skins of
// the page's top and bottom lines, stepping straight ahead, spilled over the page's edge and its arrows.
TEST(SkinShop, TheWornSkinStaysInItsLineOnEveryLineOfThePage) {
    for (Vec2 window : kShopWindows) {
        SCOPED_TRACE(windowName(window));
        CollectionFixture g;
        g.useWindow(window.x, window.y);
        Skin& skin = g.skin();
        for (GameObject* t : skin.Skin1)
            g.prefs.setInt(t->name(), 1);
        g.openShop();
        g.rt.runFrames(100);                                       // the camera at the shop
        for (size_t i = 0; i < 24 && i < skin.Skin1.size(); ++i) { // the first page
            skin.changeSkin(static_cast<int>(i));
            skin.affichagePourcentage();
            GameObject* copy = skin.PrésentationSkin[i];
            ASSERT_NE(copy, nullptr) << i;
            ASSERT_TRUE(copy->getComponent<Cube_Presentation>()->selected()) << i;
            const Vec3 at = copy->transform().position();
            EXPECT_EQ(copy->transform().localPosition().z, -2) << i; // two steps towards the camera
            const std::string rarity = skin.skin_commun[i];
            std::string band = rarity == "legendary" ? "Row band LEGENDARY"
                               : rarity == "rare"    ? "Row band RARE"
                                                     : "Row band COMMON";
            GameObject* bandObject = g.rt.scene().findAny(band);
            ASSERT_NE(bandObject, nullptr) << band;
            const Vec3 b = bandObject->transform().position(), size = bandObject->transform().lossyScale();
            const float front = b.z - size.z / 2;
            const float reach = 0.87f * copy->transform().lossyScale().y; // half the spinning cube's diagonal
            const float top = g.onScreen({at.x, at.y + reach, at.z}, window.x, window.y).y,
                        bottom = g.onScreen({at.x, at.y - reach, at.z}, window.x, window.y).y;
            const float bandTop = g.onScreen({at.x, b.y + size.y / 2, front}, window.x, window.y).y,
                        bandBottom = g.onScreen({at.x, b.y - size.y / 2, front}, window.x, window.y).y;
            EXPECT_LE(top, bandTop) << i << " " << skin.Skin1[i]->name();
            EXPECT_GE(bottom, bandBottom) << i << " " << skin.Skin1[i]->name();
        }
    }
}

TEST(SkinShop, ADragSlidesTheGridWithinItsBoundsAndTheArrowsGlideToEachPage) {
    for (Vec2 window : kShopWindows) {
        SCOPED_TRACE(windowName(window));
        CollectionFixture g;
        g.useWindow(window.x, window.y);
        g.openShop();
        Transform& anchor = g.skin().RepèreSkin->transform();
        // A long drag to the left: the grid goes with the finger, and stops at the second page's bound.
        using K = InputEvent::Kind;
        int64_t f = g.frame() + 1;
        const Vec2 from{window.x * 0.78f, window.y * 0.28f};
        g.input.push({f, K::TouchBegan, {}, 0, from});
        for (int i = 1; i <= 60; ++i)
            g.input.push({f + i, K::TouchMoved, {}, 0, from - Vec2{40.f * static_cast<float>(i), 0}});
        g.input.push({f + 61, K::TouchEnded, {}, 0, from - Vec2{2400, 0}});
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
}

// Without a pointer, Q and D (the triggers on a gamepad) wear the previous and next owned skins, and the
// grid glides to the page that shows the one worn; a pointer resting where it was takes nothing back.
TEST(SkinShop, KeysWearTheOwnedSkinsInTurnOnTheirPage) {
    for (Vec2 window : kShopWindows) {
        SCOPED_TRACE(windowName(window));
        CollectionFixture g;
        g.useWindow(window.x, window.y);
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
        for (Step s : {Step{"d", 24, true}, Step{"d", 0, false}, Step{"q", 24, true},
                       Step{"pad_lt", 1, false}, Step{"pad_rt", 24, true}}) {
            g.tapKey(s.key);
            g.rt.runFrames(300); // the glide, with the pointer left over Vert's place
            EXPECT_EQ(skin.worn(), s.worn) << s.key;
            EXPECT_EQ(g.prefs.getInt(keys::Skin), s.worn) << s.key;
            EXPECT_TRUE(skin.PrésentationSkin[static_cast<size_t>(s.worn)]
                            ->getComponent<Cube_Presentation>()
                            ->selected())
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
        one.useWindow(window.x, window.y);
        one.openShop();
        one.tapKey("d");
        EXPECT_EQ(one.skin().worn(), 0);
    }
}

// In a portrait window the page spans most of the window's width, the view closed in on it: the first
// page's skins show inside it, larger than a landscape window shows them, and the second page's stay behind
// the side panels; each rarity's name sits over its row, in the gap under the row above; the arrows and
// the controls come under the page. Whatever the portrait shape, and after a resize. Back in the menu the
// camera sees with its own field of view again, and a landscape window never changes it.
TEST(SkinShop, InAPortraitWindowThePageFillsTheWidthWithEachRaritysNameOverItsRow) {
    CollectionFixture g;
    g.useWindow(720, 1280);
    g.openShop();
    g.rt.runFrames(150); // the camera's arrival is over
    Scene& scene = g.rt.scene();
    Skin& skin = g.skin();
    const float own = 60;
    auto rectOf = [&](const std::string& name, float w, float h) {
        GameObject* o = scene.findAny(name);
        EXPECT_NE(o, nullptr) << name;
        return o ? widgetRect(*o->getComponent<Widget>(), w, h) : ScreenRect{};
    };
    auto bandEdge = [&](const char* row, float side, float w, float h) { // side 1: its top, -1: its bottom
        const Transform& band = scene.findAny(std::string("Row band ") + row)->transform();
        const Vec3 c = band.position(), size = band.lossyScale();
        return worldToScreenPoint(*skin.mainCamera, {c.x, c.y + side * size.y / 2, c.z - size.z / 2}, w, h)
            .value_or(Vec2{})
            .y;
    };
    const std::string shop = names::object::HUD_Skin;
    for (Vec2 window : {Vec2{720, 1280}, Vec2{1080, 2400}, Vec2{768, 1024}}) {
        SCOPED_TRACE(windowName(window));
        g.useWindow(window.x, window.y);
        g.rt.runFrames(2);
        const float w = window.x, h = window.y;
        const ScreenRect left = rectOf(shop + " left", w, h), right = rectOf(shop + " right", w, h),
                         below = rectOf(shop + " below", w, h);
        const float pageLeft = left.x + left.w, pageRight = right.x, pageBottom = below.y + below.h;
        if (h / w >= 16.f / 9) {
            EXPECT_GT(pageRight - pageLeft, 0.8f * w) << "the page across most of the width";
        }
        EXPECT_LT(skin.mainCamera->fieldOfView, own);
        for (size_t i = 0; i < skin.PrésentationSkin.size(); ++i) {
            const GameObject& copy = *skin.PrésentationSkin[i];
            const Vec2 p = g.onScreen(copy);
            if (i < 24) {
                EXPECT_GT(p.x, pageLeft) << i;
                EXPECT_LT(p.x, pageRight) << i;
                EXPECT_GT(p.y, pageBottom) << i;
                EXPECT_LT(p.y, h) << i;
                EXPECT_FALSE(interfaceCovers(scene, p, w, h)) << i << " shows";
            } else {
                EXPECT_TRUE(interfaceCovers(scene, p, w, h)) << i << " is hidden";
            }
        }
        // A skin larger than a landscape window with the same shorter side shows it (36 pixels at 1280 x
        // 720).
        const Transform& first = skin.PrésentationSkin[1]->transform();
        const auto a = worldToScreenPoint(*skin.mainCamera, first.position() - Vec3{0.5f, 0, 0}, w, h),
                   b = worldToScreenPoint(*skin.mainCamera, first.position() + Vec3{0.5f, 0, 0}, w, h);
        ASSERT_TRUE(a && b);
        EXPECT_GT(b->x - a->x, 36 * std::min(w, h) / 720);
        const char* rows[] = {"LEGENDARY", "RARE", "COMMON"};
        for (size_t r = 0; r < 3; ++r) {
            const ScreenRect name = rectOf(std::string("Row ") + rows[r], w, h);
            EXPECT_GE(name.y, bandEdge(rows[r], 1, w, h) - 2) << rows[r] << " over its row";
            if (r > 0) {
                EXPECT_LE(name.y + name.h, bandEdge(rows[r - 1], -1, w, h) + 2)
                    << rows[r] << " under the row above";
            }
            EXPECT_GE(name.x, pageLeft - 1) << rows[r];
            const ScreenRect text = rectOf(std::string("Row label ") + rows[r], w, h);
            EXPECT_GE(40 * text.unit, 20) << rows[r] << " readable"; // 12 pixels high before
        }
        for (const char* control : {names::object::BuySkinButton, names::object::MySkinsButton, "Skin price",
                                    names::object::droite}) {
            const ScreenRect c = rectOf(control, w, h);
            EXPECT_LT(c.y + c.h, pageBottom) << control << " under the page";
            EXPECT_GE(c.y, 0) << control;
        }
    }
    g.useWindow(720, 1280);
    g.press(names::object::ShopBack);
    g.rt.runFrames(200);
    EXPECT_EQ(skin.mainCamera->fieldOfView, own);

    CollectionFixture wide;
    wide.openShop();
    wide.rt.runFrames(150);
    EXPECT_EQ(wide.skin().mainCamera->fieldOfView, own);
}

// A player of the keys or a gamepad is told which keys wear the previous and next skin, as keys.conf
// binds them; a mouse or touch player is not.
TEST(SkinShop, TheKeysThatWearTheNextSkinShowToAPlayerOfTheKeys) {
    CollectionFixture g;
    g.openShop(); // by a touch
    auto hint = [&]() -> Text* {
        GameObject* o = g.rt.scene().findAny("Skin keys");
        return o ? o->getComponent<Text>() : nullptr;
    };
    ASSERT_NE(hint(), nullptr);
    EXPECT_FALSE(g.shown("Skin keys"));
    g.tapKey("tab");
    EXPECT_TRUE(g.shown("Skin keys"));
    EXPECT_EQ(hint()->text, "Q / D   LT / RT");
    g.tapAt({10, 10}); // the mouse again, on the side panel
    EXPECT_FALSE(g.shown("Skin keys"));

    struct Case {
        const char* conf;
        const char* caption; // null: no hint at all
    };
    for (Case c :
         {Case{"skin_previous = a pad_lb stick_left\nskin_next = right_shift\n", "A / RIGHT SHIFT   LB / -"},
          Case{"skin_previous = pad_x\nskin_next = pad_y\n", "X / Y"},
          Case{"skin_previous =\nskin_next =\n", nullptr}}) {
        KeyBindings keys;
        std::vector<std::string> problems;
        keys.apply(c.conf, problems);
        ASSERT_TRUE(problems.empty()) << c.conf;
        g.rt.input().setBindings(&keys);
        g.rt.loadScene(names::SampleScene);
        if (c.caption)
            EXPECT_EQ(hint() ? hint()->text : "none", c.caption) << c.conf;
        else
            EXPECT_EQ(hint(), nullptr) << c.conf;
        g.rt.input().setBindings(nullptr);
    }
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
