#pragma once
// The leaderboard client's widgets in "SampleScene": the pseudo prompt, the rank label on the main menu,
// the leaderboard entry, the leaderboard screen and the update-required panel.
#include "leaderboard/connexion_server.hpp"
#include "platform/runtime/scene.hpp"

namespace tessaro::content {

// Call after buildMenuScreens, which makes the "Classement" screen.
void buildLeaderboardUi(Scene& s, ConnexionServer& server);

} // namespace tessaro::content
