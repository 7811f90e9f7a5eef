#pragma once
// The menu's rules as data: which main-menu entry opens which screen, how that screen arrives and which
// camera view goes with it (kMenuRoutes), and the component that applies them to the scene's buttons
// (`MenuScreens`). Leaving a screen by its back button always comes back to the main menu.
#include <array>
#include <cstdint>
#include <iterator>

#include "foundations/names.hpp"
#include "platform/runtime/animation.hpp"
#include "platform/ui/widgets.hpp"
#include "shell/gestion_hud.hpp"

namespace tessaro {

// How a screen shows once the main menu has started to slide away.
enum class Arrival : uint8_t {
    AtOnce,     // straight away
    SkinShop,   // at the end of GestionHUD's transition to the skin shop (`BasiqueToSkin`)
    Roulette,   // at the end of GestionHUD's transition to the roulette (`BasiqueToRoullette`)
    ByItsOwner, // the entry belongs to another component, which opens the screen itself
};

struct MenuRoute {
    const char* entry;      // the main-menu button
    const char* screen;     // the screen it opens
    Arrival arrival;        // how the screen shows
    const char* cameraView; // the camera's boolean held true while the screen is open; null: none
};

// In the order the screens are built.
inline constexpr MenuRoute kMenuRoutes[] = {
    {names::object::SkinsButton, names::object::HUD_Skin, Arrival::SkinShop, names::param::Skin},
    // The roulette shares the upgrades' camera view (the reward screen clears it on leaving).
    {names::object::RouletteButton, names::object::HUD_roullette, Arrival::Roulette,
     names::param::Amélioration},
    {names::object::UpgradesButton, names::object::HUD_Upgrades, Arrival::AtOnce, names::param::Amélioration},
    {names::object::DecorButton, names::object::HUD_Decor, Arrival::AtOnce, nullptr},
    {names::object::MissionsButton, names::object::HUD_Mission, Arrival::AtOnce, nullptr},
    // The leaderboard client opens its screen only once a table has arrived.
    {names::object::RankingButton, names::object::Classement, Arrival::ByItsOwner, nullptr},
    {names::object::SettingsButton, names::object::HUD_Settings, Arrival::AtOnce, nullptr},
};
inline constexpr size_t kMenuRouteCount = std::size(kMenuRoutes);

// Applies kMenuRoutes: subscribes each entry and each screen's back button when it loads.
class MenuScreens : public ComponentOf<MenuScreens> {
  public:
    struct Screen {
        Button* entry = nullptr;
        GameObject* screen = nullptr;
        Button* back = nullptr;
    };
    std::array<Screen, kMenuRouteCount> screens; // entry i follows kMenuRoutes[i]
    GameObject* mainMenu = nullptr;
    GestionHUD* hud = nullptr;
    GestionAnimation* animations = nullptr;
    Animator* cameraAnimator = nullptr;

    // The main menu slides away, the camera takes the route's view, the screen arrives.
    void open(size_t route);
    // The screen goes, the camera leaves the route's view, the main menu comes back.
    void close(size_t route);

    void awake() override;
    void references(References& r) override;
};

} // namespace tessaro
