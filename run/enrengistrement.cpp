#include "run/enrengistrement.hpp"

#include <algorithm>
#include <utility>
#include <vector>

#include "foundations/keys.hpp"
#include "foundations/saturating.hpp"
#include "foundations/saved_progress.hpp"
#include "platform/runtime/runtime.hpp"

namespace tessaro {

void Enrengistrement::enrengistrement(int Score) {
    Preferences& prefs = runtime().prefs();
    int n = savedGameCount(prefs);
    prefs.setFloat(keys::gameScore(n), static_cast<float>(Score));
    runtime().log().info(LogLine() << "Nouvelle enrengistememnt de " << Score << " points !");
    prefs.setInt(keys::nbrParties, saturatingAdd(savedGameCount(prefs), 1));
}

void Enrengistrement::start() {
    Preferences& prefs = runtime().prefs();
    // The sum runs in game order, as the scores were recorded.
    std::vector<std::pair<int32_t, float>> scores = storedGameScores(prefs);
    // The games that exist: up to the highest stored score; a gap inside the history counts as 0.
    nbrParties = scores.empty() ? 0 : scores.back().first + 1;
    x = nbrParties;
    Moyenne = 0;
    for (auto& [index, score] : scores)
        Moyenne += score;
    if (nbrParties != 0)
        Moyenne = Moyenne / static_cast<float>(nbrParties);
    prefs.setFloat(keys::Moyenne, Moyenne);
}

} // namespace tessaro
