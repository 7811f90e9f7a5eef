#include "content/economy.hpp"
#include "content/economy_ui.hpp"

namespace tessaro::content {

void buildUpgradesScreen(Scene& s, GameObject& screen, Button&) {
    label(s, &screen, "Upgrades soon", "Coming soon", {{0.5f, 0.5f}, {0, 0}, {900, 80}}, 48, economy::kInk);
}

} // namespace tessaro::content
