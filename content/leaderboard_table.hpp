#pragma once
// The leaderboard screen's table ("Classement"): the search field, the column headers with their sort
// icons, the rows' scroll view and row template, the platform panel; and the new-high-score list on the
// game-over screen.
#include "platform/runtime/scene.hpp"
#include "platform/ui/widgets.hpp"

namespace tessaro::content {

// Fills the leaderboard screen (made with its title and back button by buildMenuScreens) for the
// scene's leaderboard client, after buildHud has made the game-over screen.
void buildLeaderboardTable(Scene& s, GameObject& screen, Button& back);

} // namespace tessaro::content
