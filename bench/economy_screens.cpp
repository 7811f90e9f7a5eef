// The economy's screens and decor themes on the real "SampleScene": a menu frame with each screen open
// (decor, upgrades, missions with the statistics, the daily panel) beside the bare menu's frame, with the
// allocations per frame; and a theme swap on a built track (copies exchanged with the theme's own, made
// when the scene started) beside the same swap done by removing and copying every pooled piece anew.
#include <benchmark/benchmark.h>

#include "bench/alloc_counter.hpp"
#include "bench/sample_menu.hpp"
#include "collection/panel_dayli_recompense.hpp"
#include "content/sample_scene.hpp"
#include "foundations/names.hpp"
#include "platform/bullet/bullet_physics.hpp"
#include "platform/runtime.hpp"
#include "shell/menu_screens.hpp"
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
    void open(const char* screen) {
        for (size_t i = 0; i < kMenuRouteCount; ++i)
            if (std::string_view(kMenuRoutes[i].screen) == screen)
                screens()->open(i);
    }
};

} // namespace

// The reference: the main menu with nothing open.
static void BM_MenuFrame(benchmark::State& state) {
    Menu m;
    state.counters["allocs_per_frame"] = bench::allocationsPerIteration(state, [&] { m.rt.frame(); });
}
BENCHMARK(BM_MenuFrame)->Unit(benchmark::kMicrosecond);

// 0: decor, 1: upgrades, 2: missions and statistics, 3: the daily panel.
static void BM_ScreenOpenFrame(benchmark::State& state) {
    Menu m;
    const char* screens[] = {names::object::HUD_Decor, names::object::HUD_Upgrades,
                             names::object::HUD_Mission};
    if (state.range(0) < 3)
        m.open(screens[state.range(0)]);
    else
        m.find<PanelDayliRecompense>(names::object::PanelDailyRecompense)->affichageDailyRecompense(false);
    m.rt.runFrames(120); // the menu slid away, the screen stands
    state.counters["allocs_per_frame"] = bench::allocationsPerIteration(state, [&] { m.rt.frame(); });
}
BENCHMARK(BM_ScreenOpenFrame)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

// A swap back and forth between two themes, then a frame.
static void BM_ThemeSwap(benchmark::State& state) {
    Menu m;
    auto* decor = m.find<Changement_decore>(names::object::Decor);
    int theme = 1;
    size_t objects = m.rt.scene().objectCount();
    state.counters["allocs_per_swap"] = bench::allocationsPerIteration(state, [&] {
        decor->ChangeDécorMaterial(theme);
        theme = 3 - theme;
        m.rt.frame();
    });
    state.counters["objects_made"] = static_cast<double>(m.rt.scene().objectCount() - objects);
}
BENCHMARK(BM_ThemeSwap)->Unit(benchmark::kMicrosecond);

// The reference: the same pools' pieces removed and copied anew from the theme's templates, in place and
// state, then a frame (which removes the old ones).
static void BM_ThemeSwapByNewCopies(benchmark::State& state) {
    Menu m;
    auto* decor = m.find<Changement_decore>(names::object::Decor);
    int theme = 1;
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
    state.counters["allocs_per_swap"] = bench::allocationsPerIteration(state, [&] {
        const ColorDécor& t = decor->colorDécor[static_cast<size_t>(theme)];
        renew(decor->SpawnObstable, t.Obstacle, true);
        renew(decor->SpawnEmeraude, t.G_emeraude, false);
        theme = 3 - theme;
        m.rt.frame();
    });
}
BENCHMARK(BM_ThemeSwapByNewCopies)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
