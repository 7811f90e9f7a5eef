// The skin collection's screens on the real "SampleScene": a menu frame with the shop open (its grid
// built, the pointer's ray cast every frame, also resting on a skin), the roulette waiting for a draw, and
// the owned-skin viewer, beside the bare menu's frame, with the allocations per frame. Each checks that
// its screen still shows after the frames measured.
#include <benchmark/benchmark.h>

#include "bench/sample_menu.hpp"
#include "collection/myskin.hpp"
#include "collection/skin.hpp"
#include "foundations/keys.hpp"
#include "platform/render.hpp"
#include "platform/ui/widgets.hpp"
#include "tests/support/allocation_counter.hpp"

using namespace tessaro;

namespace {

// The menu with a wallet and a few skins owned, and the collection's controls at hand.
struct Menu : bench::SampleMenu {
    Menu() {
        prefs.setInt(keys::Coin, 500);
        for (const char* owned : {"Vert", "Violet", "smiley"})
            prefs.setInt(owned, 1);
        rt.runFrames(2);
    }
    // False when there is no such button.
    bool click(const char* name) {
        GameObject* o = rt.scene().findAny(name);
        auto* b = o ? o->getComponent<Button>() : nullptr;
        if (!b)
            return false;
        b->onClick.invoke();
        rt.runFrames(300); // the menu slid away, the camera arrived, the screen stands
        return true;
    }
    Skin& skin() { return *content::skinShop(rt.scene()); }
};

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

// 0: the shop, 1: the shop with the pointer resting on the worn skin, 2: the roulette before a draw,
// 3: the owned-skin viewer.
static void BM_CollectionFrame(benchmark::State& state) {
    Menu m;
    const int which = static_cast<int>(state.range(0));
    const char* screens[] = {names::object::HUD_Skin, names::object::HUD_Skin, names::object::HUD_roullette,
                             names::object::HUD_MySkin};
    bool clicked = true;
    if (which <= 1)
        clicked = m.click(names::object::SkinsButton);
    if (which == 1) {
        // The worn skin's place on the screen: every frame's ray finds it, and wears nothing new.
        const Skin& skin = m.skin();
        GameObject* worn = skin.PrésentationSkin[static_cast<size_t>(skin.worn())];
        auto at = worn ? worldToScreenPoint(*skin.mainCamera, worn->transform().position(), 1920, 1080)
                       : std::nullopt;
        if (!at)
            return state.SkipWithError("the worn skin is not on the screen");
        m.rt.input().setMouse(*at);
    }
    if (which == 2)
        clicked = m.click(names::object::RouletteButton);
    if (which == 3)
        clicked = m.click(names::object::SkinsButton) && m.click(names::object::MySkinsButton);
    if (!clicked || !m.shows(screens[which]))
        return state.SkipWithError("the screen did not open");
    const int worn = m.skin().worn();
    const double allocs = test::allocationsPerIteration(state, [&] { m.rt.frame(); });
    if (!m.shows(screens[which]) || m.skin().worn() != worn)
        return state.SkipWithError("the screen closed, or a skin was put on, during the frames measured");
    state.counters["allocs_per_frame"] = allocs;
}
BENCHMARK(BM_CollectionFrame)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);
