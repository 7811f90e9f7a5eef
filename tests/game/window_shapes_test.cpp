// Every screen of the game laid out in windows of every shape (landscape, portrait, ultra-wide, 4K, 4:3,
// small): nothing drawn leaves the window, texts stay readable, controls do not overlap, and the run's
// HUD keeps to the window's corners.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "content/menu_row.hpp"
#include "foundations/keys.hpp"
#include "platform/ui/widgets.hpp"
#include "tests/game/game_fixture.hpp"

using namespace tessaro;

namespace {

struct WindowShape {
    float w, h;
    const char* name;
};
constexpr WindowShape kShapes[] = {{1280, 720, "landscape"},   {720, 1280, "portrait"},
                                   {2560, 1080, "ultra-wide"}, {3840, 2160, "4K"},
                                   {1024, 768, "4:3"},         {800, 600, "small"}};

// Texts smaller than this (screen pixels, once shrunk to fit their box) are hard to read in a window
// whose shorter side is 720 pixels; in a smaller one, texts may be smaller in proportion.
constexpr float kReadablePixels = 10;

bool insideScrolledContent(const Widget& w) {
    for (const GameObject* o = w.gameObject().parent(); o; o = o->parent())
        if (const GameObject* p = o->parent())
            if (auto* view = p->getComponent<ScrollView>(); view && view->content == o)
                return true;
    return false;
}

// Whether the widget puts anything on the screen (empty panels only place their children).
bool drawsSomething(const Widget& w) {
    switch (w.widgetKind()) {
    case WidgetKind::Plain:
    case WidgetKind::ScrollView:
        return w.color.a > 0.01f;
    case WidgetKind::Text:
        return !static_cast<const Text&>(w).text.empty() && w.color.a > 0.01f;
    case WidgetKind::Image:
        return w.color.a > 0.01f || static_cast<const Image&>(w).material;
    default:
        return true;
    }
}

// The screen a widget belongs to: its nearest parent that answers the keyboard (a screen's root).
const GameObject* screenOf(const Widget& w) {
    for (const GameObject* o = &w.gameObject(); o; o = o->parent())
        if (o->getComponent<ScreenControls>())
            return o;
    return nullptr;
}

bool interactive(const Widget& w) {
    switch (w.widgetKind()) {
    case WidgetKind::Button:
    case WidgetKind::Toggle:
    case WidgetKind::Slider:
    case WidgetKind::Scrollbar:
    case WidgetKind::InputField:
        return true;
    default:
        return false;
    }
}

size_t characters(const std::string& s) {
    return static_cast<size_t>(std::count_if(
        s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

std::string describe(const Widget& w, const ScreenRect& r) {
    return w.gameObject().name() + " at " + std::to_string(static_cast<int>(r.x)) + "," +
           std::to_string(static_cast<int>(r.y)) + " size " + std::to_string(static_cast<int>(r.w)) + "x" +
           std::to_string(static_cast<int>(r.h));
}

bool within(const GameObject& o, const GameObject* root) {
    for (const GameObject* p = &o; p; p = p->parent())
        if (p == root)
            return true;
    return false;
}

// What is wrong with the scene's visible widgets (those under `root` only, when given) in such a window.
std::vector<std::string> layoutFaults(Scene& scene, float W, float H, const GameObject* root = nullptr) {
    std::vector<std::string> faults;
    std::vector<std::pair<const Widget*, ScreenRect>> controls;
    for (Widget* w : scene.drawables().widgets) {
        if (!widgetVisible(*w) || widgetAlpha(*w) < 0.02f || !drawsSomething(*w) || insideScrolledContent(*w))
            continue;
        if (root && !within(w->gameObject(), root))
            continue;
        ScreenRect r = widgetRect(*w, W, H);
        if (r.w <= 0 || r.h <= 0)
            continue;
        bool out = r.x < -0.5f || r.y < -0.5f || r.x + r.w > W + 0.5f || r.y + r.h > H + 0.5f;
        if (out && !w->rect.bleeds)
            faults.push_back("outside the window: " + describe(*w, r));
        if (w->widgetKind() == WidgetKind::Text) {
            const auto& t = static_cast<const Text&>(*w);
            float px = static_cast<float>(t.fontSize) * r.unit;
            // Bold capitals run about 0.72 em wide, mixed text about 0.6; the window shrinks a text wider
            // than its box to fit.
            float wide = static_cast<float>(characters(t.text)) * px * (t.bold ? 0.72f : 0.6f);
            if (wide > r.w && wide > 0)
                px *= r.w / wide;
            if (px < kReadablePixels * std::min(1.f, std::min(W, H) / 720))
                faults.push_back("text too small (" + std::to_string(px) + " px): " + describe(*w, r) +
                                 " \"" + t.text + "\"");
        }
        if (interactive(*w))
            controls.push_back({w, r});
    }
    for (size_t i = 0; i < controls.size(); ++i)
        for (size_t j = i + 1; j < controls.size(); ++j) {
            if (screenOf(*controls[i].first) != screenOf(*controls[j].first))
                continue; // a question over a screen covers its controls on purpose
            const ScreenRect &a = controls[i].second, &b = controls[j].second;
            float ow = std::min(a.x + a.w, b.x + b.w) - std::max(a.x, b.x);
            float oh = std::min(a.y + a.h, b.y + b.h) - std::max(a.y, b.y);
            if (ow > 1 && oh > 1)
                faults.push_back("overlapping controls: " + describe(*controls[i].first, a) + " and " +
                                 describe(*controls[j].first, b));
        }
    return faults;
}

void expectWholeInEveryShape(Scene& scene, const std::string& state, const GameObject* root = nullptr) {
    for (const WindowShape& shape : kShapes)
        for (const std::string& fault : layoutFaults(scene, shape.w, shape.h, root))
            ADD_FAILURE() << state << ", " << shape.name << " window: " << fault;
}

struct Screens : ::testing::Test {
    test::GameFixture g;
    void SetUp() override {
        g.prefs.setString(keys::Name, "Shapes");
        g.rt.loadScene(names::SampleScene);
        g.rt.runFrames(100);
    }
    Widget* widget(const char* name) {
        GameObject* o = g.rt.scene().findAny(name);
        return o ? o->getComponent<Widget>() : nullptr;
    }
    // The leaderboard entry as the client shows it once ten games are played and a table came (the
    // client hides it again at its next frame step here); the row makes room at the frame's end.
    void showRanking(bool shown) {
        widget(names::object::RankingButton)->gameObject().setActive(shown);
        GameObject* row = g.rt.scene().findAny(names::object::MainButtons);
        ASSERT_TRUE(row && row->getComponent<content::MenuRow>());
        row->getComponent<content::MenuRow>()->onGui();
    }
    void click(const char* name) {
        auto* b = dynamic_cast<Button*>(widget(name));
        ASSERT_NE(b, nullptr) << name;
        b->click();
        g.rt.runFrames(250); // every arrival and slide is over
    }
};

TEST_F(Screens, ThePseudoPromptAndTheUpdatePanelShowWholeInEveryWindow) {
    test::GameFixture fresh; // offline: the prompt is shown as the client would show it
    fresh.rt.runFrames(60);
    GameObject* prompt = fresh.rt.scene().findAny(names::object::Pseudo);
    fresh.rt.scene().findAny(names::object::HUD_Principale)->setActive(false);
    prompt->setActive(true);
    fresh.rt.scene().findAny(names::object::MustHave)->setActive(true);
    expectWholeInEveryShape(fresh.rt.scene(), "pseudo prompt");
    prompt->setActive(false);
    fresh.rt.scene().findAny("PanelLowerVersion")->setActive(true);
    expectWholeInEveryShape(fresh.rt.scene(), "update panel");
}

TEST_F(Screens, TheMenuAndEachOfItsScreensShowWholeInEveryWindow) {
    expectWholeInEveryShape(g.rt.scene(), "menu");
    // The leaderboard entry shows once ten games are played and a table came.
    showRanking(true);
    expectWholeInEveryShape(g.rt.scene(), "menu with the ranking entry");
    for (const char* entry :
         {names::object::SkinsButton, names::object::RouletteButton, names::object::UpgradesButton,
          names::object::DecorButton, names::object::MissionsButton, names::object::SettingsButton}) {
        click(entry);
        expectWholeInEveryShape(g.rt.scene(), entry);
        // Back to the menu by the screen's back action, as a player would.
        g.tapKey("escape");
        g.rt.runFrames(100);
    }
    // The skin shop as a player of the keys sees it, with the hint at its keys.
    click(names::object::SkinsButton);
    g.tapKey("tab");
    ASSERT_TRUE(g.rt.scene().findAny("Skin keys")->activeInHierarchy());
    expectWholeInEveryShape(g.rt.scene(), "skin shop with its keys");
    g.tapKey("escape");
    g.rt.runFrames(100);
    click(names::object::SettingsButton);
    click(names::object::EraseProgress);
    expectWholeInEveryShape(g.rt.scene(), "erase question");
}

// Every screen the scene has (each answers the keyboard), shown on its own as it is built, whoever built it.
TEST_F(Screens, EveryScreenOfTheSceneShowsWholeInEveryWindow) {
    std::vector<GameObject*> screens;
    for (auto& o : g.rt.scene().objects())
        if (o->getComponent<ScreenControls>())
            screens.push_back(o.get());
    EXPECT_GT(screens.size(), 10u);
    for (GameObject* screen : screens) {
        std::vector<GameObject*> shown;
        for (GameObject* o = screen; o; o = o->parent())
            if (!o->activeSelf()) {
                o->setActive(true);
                shown.push_back(o);
            }
        expectWholeInEveryShape(g.rt.scene(), screen->name(), screen);
        for (GameObject* o : shown)
            o->setActive(false);
    }
}

TEST_F(Screens, TheRunItsPauseAndItsEndShowWholeInEveryWindowWithTheHudInItsCorners) {
    g.startRun();
    g.rt.runFrames(200);
    expectWholeInEveryShape(g.rt.scene(), "run");
    for (const WindowShape& shape : kShapes) {
        float margin = 0.1f * std::min(shape.w, shape.h);
        ScreenRect pause = widgetRect(*widget(names::object::ButtonPause), shape.w, shape.h);
        ScreenRect wallet = widgetRect(*widget("Wallet"), shape.w, shape.h);
        ScreenRect score = widgetRect(*widget("Score"), shape.w, shape.h);
        EXPECT_LT(pause.x, margin) << shape.name;
        EXPECT_GT(pause.y + pause.h, shape.h - margin) << shape.name;
        EXPECT_GT(wallet.x + wallet.w, shape.w - margin) << shape.name;
        EXPECT_GT(wallet.y + wallet.h, shape.h - margin) << shape.name;
        EXPECT_NEAR(score.center().x, shape.w / 2, 1) << shape.name;
        EXPECT_GT(score.y + score.h, shape.h - margin) << shape.name;
    }
    g.tapKey("p");
    g.rt.runFrames(50);
    expectWholeInEveryShape(g.rt.scene(), "pause");
    g.tapKey("p");
    GameObject* over = g.rt.scene().findAny(names::object::HUD_GameOver);
    ASSERT_TRUE(g.runUntil([&] { return over->activeInHierarchy(); }, 20000));
    for (const char* shown : {"share", "skip", names::object::HUD_reward, "RécompensedeMission"})
        g.rt.scene().findAny(shown)->setActive(true);
    expectWholeInEveryShape(g.rt.scene(), "game over");
}

} // namespace

// The menu's entries stand centred under PLAY, row by row, whether the ranking entry shows or not: it
// closes up over the hidden one, and makes room when it shows.
TEST_F(Screens, TheMenuEntriesStandCentredUnderPlayWithOrWithoutTheRankingEntry) {
    const char* entries[] = {names::object::SkinsButton,    names::object::RouletteButton,
                             names::object::UpgradesButton, names::object::DecorButton,
                             names::object::MissionsButton, names::object::SettingsButton,
                             names::object::RankingButton};
    for (bool ranking : {false, true, false}) {
        showRanking(ranking);
        for (WindowShape shape : {WindowShape{1280, 720, "landscape"}, WindowShape{720, 1280, "portrait"}}) {
            SCOPED_TRACE(std::string(shape.name) + (ranking ? ", ranking shown" : ", ranking hidden"));
            const float middle = widgetRect(*widget(names::object::Play), shape.w, shape.h).center().x;
            EXPECT_NEAR(middle, shape.w / 2, 1);
            struct Row {
                float y, left, right;
                int count;
            };
            std::vector<Row> rows;
            for (const char* name : entries) {
                Widget* w = widget(name);
                if (!w->gameObject().activeInHierarchy())
                    continue;
                ScreenRect r = widgetRect(*w, shape.w, shape.h);
                auto row = std::find_if(rows.begin(), rows.end(), [&](const Row& o) { return o.y == r.y; });
                if (row == rows.end())
                    rows.push_back({r.y, r.x, r.x + r.w, 1});
                else
                    *row = {r.y, std::min(row->left, r.x), std::max(row->right, r.x + r.w), row->count + 1};
            }
            int shown = 0;
            for (const Row& row : rows) {
                EXPECT_NEAR((row.left + row.right) / 2, middle, 1) << "the row at " << row.y;
                shown += row.count;
            }
            EXPECT_EQ(shown, ranking ? 7 : 6);
        }
    }
    expectWholeInEveryShape(g.rt.scene(), "menu after the ranking entry came and went");
}
