#include "run/enrengistrement.hpp"

#include "foundations/keys.hpp"
#include "platform/runtime.hpp"

namespace tessaro {

void Enrengistrement::enrengistrement(int Score) {
    Preferences& prefs = runtime().prefs();
    int n = prefs.getInt(keys::nbrParties);
    prefs.setFloat(keys::gameScore(n), static_cast<float>(Score));
    runtime().log().info(LogLine() << "Nouvelle enrengistememnt de " << Score << " points !");
    prefs.setInt(keys::nbrParties, prefs.getInt(keys::nbrParties) + 1);
}

void Enrengistrement::start() {
    Preferences& prefs = runtime().prefs();
    x = 0;
    Moyenne = 0;
    nbrParties = prefs.getInt(keys::nbrParties);
    while (x < prefs.getInt(keys::nbrParties)) {
        Moyenne += prefs.getFloat(keys::gameScore(x), 0.f);
        x += 1;
    }
    if (nbrParties != 0)
        Moyenne = Moyenne / static_cast<float>(nbrParties);
    prefs.setFloat(keys::Moyenne, Moyenne);
}

} // namespace tessaro
