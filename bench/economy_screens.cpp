// The economy's screens and decor themes on the real "SampleScene": a menu frame with each screen open
// (decor, upgrades, missions with the statistics, the daily panel) beside the bare menu's frame, with the
// allocations per frame; and a theme swap on a built track (copies exchanged with the theme's own, made
// when the scene started) beside the same swap done by removing and copying every pooled piece anew.
// Each checks that its screen showed throughout, and the swaps that they left the same pieces.
#include <benchmark/benchmark.h>

#include "bench/sample_menu.hpp"
#include "collection/panel_dayli_recompense.hpp"
#include "content/sample_scene.hpp"
#include "foundations/names.hpp"
#include "platform/bullet/bullet_physics.hpp"
#include "platform/runtime/runtime.hpp"
#include "shell/menu_screens.hpp"
#include "tests/support/allocation_counter.hpp"
#include "track/changement_decore.hpp"
#include "track/object_pooler.hpp"

using namespace tessaro;

namespace {

// The menu, with what these benchmarks open in it.
struct Menu : bench::SampleMenu {
    template <class T> T* find(const char* name) {
        GameObject* o = rt.scene().findAny(name);
        return o ? o->getComponent<T>() : nullptr;
    }
    MenuScreens* screens() {
        for (const auto& o : rt.scene().objects())
            if (auto* m = o->getComponent<MenuScreens>())
                return m;
        return nullptr;
    }
    // False when the menu has no route to that screen.
    bool open(const char* screen) {
        MenuScreens* menu = screens();
        for (size_t i = 0; menu && i < kMenuRouteCount; ++i)
            if (std::string_view(kMenuRoutes[i].screen) == screen) {
                menu->open(i);
                return true;
            }
        return false;
    }
};

// The pieces of the two pools a swap exchanges: how many, and how many of them show.
std::pair<size_t, size_t> pieces(const Changement_decore& decor) {
    size_t all = 0, shown = 0;
    for (ObjectPooler* pool : {decor.SpawnObstable, decor.SpawnEmeraude})
        for (GameObject* copy : *pool->pooledObjects) {
            ++all;
            shown += copy->activeSelf();
        }
    return {all, shown};
}

// The swap's pools, or null (and the benchmark stopped) when the scene has none.
Changement_decore* decorOf(Menu& m, benchmark::State& state) {
    auto* decor = m.find<Changement_decore>(names::object::Decor);
    if (!decor || !decor->SpawnObstable || !decor->SpawnEmeraude || !decor->SpawnObstable->pooledObjects ||
        !decor->SpawnEmeraude->pooledObjects || decor->colorDécor.size() < 3) {
        state.SkipWithError("no decor themes and pools in the scene");
        return nullptr;
    }
    return decor;
}

constexpr const char* kPiecesChanged = "the swaps changed how many pieces the pools hold or show";

} // namespace

// The reference: the main menu with nothing open.
static void BM_MenuFrame(benchmark::State& state) {
    Menu m;
    const double allocs = test::allocationsPerIteration(state, [&] { m.rt.frame(); });
    if (!m.shows(names::object::HUD_Principale))
        return state.SkipWithError("the main menu does not show");
    state.counters["allocs_per_frame"] = allocs;
}
BENCHMARK(BM_MenuFrame)->Unit(benchmark::kMicrosecond);

// 0: decor, 1: upgrades, 2: missions and statistics, 3: the daily panel.
static void BM_ScreenOpenFrame(benchmark::State& state) {
    Menu m;
    const char* screens[] = {names::object::HUD_Decor, names::object::HUD_Upgrades,
                             names::object::HUD_Mission, names::object::PanelDailyRecompense};
    const char* screen = screens[state.range(0)];
    bool opened = false;
    if (state.range(0) < 3) {
        opened = m.open(screen);
    } else if (auto* daily = m.find<PanelDayliRecompense>(screen)) {
        daily->affichageDailyRecompense(false);
        opened = true;
    }
    m.rt.runFrames(120); // the menu slid away, the screen stands
    if (!opened || !m.shows(screen))
        return state.SkipWithError("the screen did not open");
    const double allocs = test::allocationsPerIteration(state, [&] { m.rt.frame(); });
    if (!m.shows(screen))
        return state.SkipWithError("the screen closed during the frames measured");
    state.counters["allocs_per_frame"] = allocs;
}
BENCHMARK(BM_ScreenOpenFrame)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

// A swap back and forth between two themes, then a frame.
static void BM_ThemeSwap(benchmark::State& state) {
    Menu m;
    auto* decor = decorOf(m, state);
    if (!decor)
        return;
    int theme = 1;
    size_t objects = m.rt.scene().objectCount();
    const auto before = pieces(*decor);
    const double allocs = test::allocationsPerIteration(state, [&] {
        decor->ChangeDécorMaterial(theme);
        theme = 3 - theme;
        m.rt.frame();
    });
    if (pieces(*decor) != before)
        return state.SkipWithError(kPiecesChanged);
    state.counters["allocs_per_swap"] = allocs;
    state.counters["objects_made"] = static_cast<double>(m.rt.scene().objectCount() - objects);
}
BENCHMARK(BM_ThemeSwap)->Unit(benchmark::kMicrosecond);

// The reference: the same pools' pieces removed and copied anew from the theme's templates, in place and
// state, then a frame (which removes the old ones).
static void BM_ThemeSwapByNewCopies(benchmark::State& state) {
    Menu m;
    auto* decor = decorOf(m, state);
    if (!decor)
        return;
    int theme = 1;
    const auto before = pieces(*decor);
    auto renew = [&](ObjectPooler* pool, GameObject* tmpl, bool obstacle) {
        for (GameObject*& copy : *pool->pooledObjects) {
            Vec3 at = copy->transform().position();
            bool active = copy->activeSelf();
            m.rt.scene().destroy(*copy);
            GameObject& fresh = m.rt.scene().instantiate(*tmpl, &pool->gameObject(), false);
            fresh.transform().setPosition(at);
            if (obstacle)
                fresh.transform().setLocalScale({2, 2, 2});
            fresh.setActive(active && !(at == Vec3{}));
            copy = &fresh;
        }
    };
    const double allocs = test::allocationsPerIteration(state, [&] {
        const ColorDécor& t = decor->colorDécor[static_cast<size_t>(theme)];
        renew(decor->SpawnObstable, t.Obstacle, true);
        renew(decor->SpawnEmeraude, t.G_emeraude, false);
        theme = 3 - theme;
        m.rt.frame();
    });
    if (pieces(*decor) != before)
        return state.SkipWithError(kPiecesChanged);
    state.counters["allocs_per_swap"] = allocs;
}
BENCHMARK(BM_ThemeSwapByNewCopies)->Unit(benchmark::kMicrosecond);
