#pragma once
// The leaderboard client's widgets in "SampleScene": the pseudo prompt, the rank label on the main menu,
// the leaderboard entry, the leaderboard screen and the update-required panel.
#include "content/hud.hpp"
#include "leaderboard/connexion_server.hpp"

namespace tessaro::content {

// Call after wireMenuScreens, which makes the "Classement" screen.
void buildLeaderboardUi(Scene& s, Hud& hud, ConnexionServer& server);

} // namespace tessaro::content
