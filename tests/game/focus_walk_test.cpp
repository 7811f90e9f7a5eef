// Every screen of the game by the keys alone: on each, Tab reaches every control that takes a press, and
// so do the arrows from where the focus starts. A control a mouse can use and the keys cannot is a player
// of the keyboard or the gamepad locked out of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "foundations/keys.hpp"
#include "platform/ui/widgets.hpp"
#include "run/game_over.hpp"
#include "tests/game/game_fixture.hpp"

using namespace tessaro;

namespace {

// Whatever a pointer can press, drag or type into.
bool takesPresses(const Widget& w) {
    switch (w.widgetKind()) {
    case WidgetKind::Button:
        return static_cast<const Button&>(w).interactable;
    case WidgetKind::Toggle:
    case WidgetKind::Slider:
    case WidgetKind::Scrollbar:
    case WidgetKind::InputField:
    case WidgetKind::ColorPicker:
        return true;
    default:
        return false;
    }
}

bool isScreenRoot(const GameObject& o) {
    return o.getComponent<ScreenControls>() != nullptr;
}

// The controls a player sees on the screen (those of a screen nested in it belong to that one).
void controlsUnder(const GameObject& o, bool top, std::vector<const Widget*>& out) {
    if (!o.activeInHierarchy() || (!top && isScreenRoot(o)))
        return;
    for (const auto& c : o.components())
        if (c->drawKind() == DrawKind::Widget) {
            const auto& w = static_cast<const Widget&>(*c);
            if (takesPresses(w) && w.raycastTarget && widgetVisible(w) && widgetAlpha(w) > 0.01f)
                out.push_back(&w);
        }
    for (const GameObject* child : o.children())
        controlsUnder(*child, false, out);
}

uint64_t focused(test::GameFixture& g) {
    return g.rt.navigation().focused();
}

// The focus starts again where the screen starts it: the screen goes for a frame and comes back.
void restart(test::GameFixture& g, GameObject& screen) {
    screen.setActive(false);
    g.rt.frame();
    screen.setActive(true);
    g.rt.runFrames(2);
}

// On the screen shown (and answering the keys): Tab once round and a little more reaches every control,
// and so do the arrows, way after way from where the focus starts. Returns how many controls it has.
size_t expectEveryControlReached(test::GameFixture& g, GameObject& screen) {
    SCOPED_TRACE(screen.name());
    std::vector<const Widget*> controls;
    controlsUnder(screen, true, controls);
    if (controls.empty())
        return 0;
    std::set<uint64_t> byTab;
    for (size_t i = 0; i < controls.size() + 2; ++i) {
        g.tapKey("tab");
        byTab.insert(focused(g));
    }
    restart(g, screen); // the focus shows (a key moved it) where the screen starts it
    EXPECT_NE(focused(g), 0u);
    std::map<uint64_t, std::vector<const char*>> paths{{focused(g), {}}};
    std::deque<uint64_t> queue{focused(g)};
    while (!queue.empty()) {
        uint64_t at = queue.front();
        queue.pop_front();
        for (const char* way : {"up", "down", "left", "right"}) {
            restart(g, screen);
            for (const char* step : paths[at])
                g.tapKey(step);
            g.tapKey(way);
            uint64_t to = focused(g);
            if (to && !paths.count(to)) {
                paths[to] = paths[at];
                paths[to].push_back(way);
                queue.push_back(to);
            }
        }
    }
    for (const Widget* w : controls) {
        uint64_t id = w->gameObject().id();
        EXPECT_TRUE(byTab.count(id)) << "Tab never reaches " << w->gameObject().name();
        EXPECT_TRUE(paths.count(id)) << "the arrows never reach " << w->gameObject().name();
    }
    return controls.size();
}

// Shows this screen alone: every other screen that is not one of its parents goes, its parents come.
// Returns what it changed, to put back.
std::vector<std::pair<GameObject*, bool>> showAlone(Scene& scene, GameObject& screen) {
    std::vector<std::pair<GameObject*, bool>> changed;
    auto set = [&](GameObject* o, bool on) {
        if (o->activeSelf() != on) {
            changed.push_back({o, o->activeSelf()});
            o->setActive(on);
        }
    };
    std::set<const GameObject*> parents;
    for (GameObject* o = &screen; o; o = o->parent())
        parents.insert(o);
    for (auto& o : scene.objects())
        if (isScreenRoot(*o) && !parents.count(o.get()))
            set(o.get(), false);
    for (GameObject* o = &screen; o; o = o->parent())
        set(o, true);
    return changed;
}

} // namespace

// Each screen the scene has, shown on its own as it is built, whoever built it; the developer's tool too.
TEST(FocusWalk, TabAndTheArrowsReachEveryControlOfEveryScreen) {
    for (bool devTools : {false, true}) {
        SCOPED_TRACE(devTools ? "with the developer's tool" : "without the developer's tool");
        AppSettings settings;
        settings.devTools = devTools;
        test::GameFixture g{VideoOutcome::NeverLoads, 1, test::Player::Returning, nullptr, settings};
        g.prefs.setString(keys::Name, "Walker");
        g.rt.loadScene(names::SampleScene);
        g.rt.runFrames(100);
        std::vector<GameObject*> screens;
        for (auto& o : g.rt.scene().objects())
            if (auto* c = o->getComponent<ScreenControls>(); c && !c->play)
                screens.push_back(o.get());
        int walked = 0;
        bool devToolWalked = false;
        for (GameObject* screen : screens) {
            auto changed = showAlone(g.rt.scene(), *screen);
            g.rt.runFrames(120); // screens that fade or slide in stand still
            if (expectEveryControlReached(g, *screen) > 0) {
                ++walked;
                devToolWalked |= screen->name() == names::object::HUD_Dev;
            }
            for (auto it = changed.rbegin(); it != changed.rend(); ++it)
                it->first->setActive(it->second);
            g.rt.runFrames(2);
        }
        EXPECT_GT(walked, 15);
        EXPECT_EQ(devToolWalked, devTools);
    }
}

// The run's own screens, as a run brings them: the pause, and the game over.
TEST(FocusWalk, ThePauseAndTheGameOverByTheKeysAlone) {
    test::GameFixture g;
    g.rt.runFrames(5);
    g.tapKey("return"); // PLAY
    ASSERT_TRUE(g.runUntil([&] { return g.player().Strt; }, 1000));
    g.tapKey("p");
    GameObject* pause = g.rt.scene().findAny(names::object::Hud_Pause);
    ASSERT_TRUE(pause->activeInHierarchy());
    EXPECT_GT(expectEveryControlReached(g, *pause), 0u);
    g.tapKey("p");
    ASSERT_TRUE(g.runUntil([&] { return !g.player().isPaused; }, 400));
    Vec3 at = g.player().transform().position();
    g.player().transform().setPosition({at.x, at.y, 11}); // off the track
    GameObject* over = g.rt.scene().findAny(names::object::HUD_GameOver);
    ASSERT_TRUE(g.runUntil([&] { return over->activeInHierarchy() && g.player().GameOvers; }, 800));
    // The screen stays for the walk: no video to offer, the restart was under way at once.
    g.rt.scene().findAny("Rewind")->getComponent<tessaro::rewind>()->cancel();
    g.rt.runFrames(60);
    EXPECT_GT(expectEveryControlReached(g, *over), 0u);
    EXPECT_EQ(g.rt.sceneLoads(), 1);
}
