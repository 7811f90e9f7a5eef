/*
 * Prepares and reads the saved progress held in Preferences, which is the only state these
 * functions share. Two steps each guard themselves with a saved flag, so calling them at every
 * load writes their values once. The readers clamp damaged counts and levels instead of passing
 * them on, and the score list relies on the clamped game count.
 */
#include "foundations/saved_progress.hpp"

#include <algorithm>

#include "foundations/keys.hpp"
#include "platform/preferences.hpp"
#include "platform/util/log.hpp"

namespace tessaro {

bool runFirstLaunch(Preferences& prefs, std::span<const std::string> skinNames, std::string_view now) {
    // A flag stored as 0 counts as absent, so the defaults are written again.
    if (prefs.hasKey(keys::firstLaunch) && prefs.getInt(keys::firstLaunch, 0) != 0)
        return false;
    prefs.setInt(keys::GemmesM, 1);
    prefs.setInt(keys::SlowMotionDuration, 1);
    prefs.setInt(keys::SlowMotionStreght, 1);
    prefs.setInt(keys::Mute, 1);
    prefs.setInt(keys::id, -1);
    prefs.setInt(keys::firstLaunch, 1);
    prefs.setInt(keys::SkinPrix, 0);
    prefs.setFloat(keys::sensivity, 2.5f);
    prefs.setInt(keys::offfingers, 0);
    prefs.setInt(keys::CoinAll, 0);
    prefs.setInt(keys::nbrParties, 0);
    prefs.setInt(keys::Skin, 0);
    prefs.setInt(keys::MissionC, 0);
    prefs.setInt(keys::MissionCP, 0);
    prefs.setInt(keys::MissionG, 0);
    prefs.setInt(keys::MissionGP, 0);
    prefs.setInt(keys::MissionProgression, 0);
    // Written as an integer here; the mission manager replaces it with a text before it ever reads it.
    prefs.setInt(keys::MissionEnCours, 0);
    // Each catalogue name is itself the ownership key.
    for (const std::string& name : skinNames)
        prefs.setInt(name, 0);
    prefs.setString(keys::Time, now);
    return true;
}

bool tutorialWanted(const Preferences& prefs) {
    return !prefs.hasKey(keys::Tuto);
}

int32_t savedGameCount(const Preferences& prefs) {
    const int32_t count = prefs.getInt(keys::nbrParties);
    return count < 0 ? 0 : count;
}

void runEconomyMigration(Preferences& prefs) {
    if (prefs.getInt(keys::newEconomicSystem, 0) != 0)
        return;
    // Without this flag the draw price would return to index 0 at every call.
    prefs.setInt(keys::newEconomicSystem, 1);
    prefs.setInt(keys::SkinPrix, 0);
}

int32_t gemMultiplier(const Preferences& prefs) {
    // Absent reads as 0, so both 0 and -3 give 1.
    return std::max(prefs.getInt(keys::GemmesM), 1);
}

bool repairGemMultiplier(Preferences& prefs, Log& log) {
    // A value of another kind reads as 0, so it is mended too.
    if (!prefs.hasKey(keys::GemmesM) || prefs.getInt(keys::GemmesM) >= 1)
        return false;
    // Logged before the write below, so the message shows the old value.
    log.warning(LogLine() << "The saved gem multiplier " << prefs.getInt(keys::GemmesM)
                          << " is below 1: it reads as 1");
    prefs.setInt(keys::GemmesM, 1);
    return true;
}

std::vector<std::pair<int32_t, float>> storedGameScores(const Preferences& prefs) {
    const int32_t saved = savedGameCount(prefs);
    std::vector<std::pair<int32_t, float>> scores;
    // The range also covers keys such as "0f" and "10k", which gameIndexOf rejects.
    prefs.visitRange(keys::firstGameKey, keys::pastLastGameKey,
                     [&](std::string_view key, const PrefValue& v) {
                         auto index = keys::gameIndexOf(key);
                         const float* score = std::get_if<float>(&v);
                         // With 3 saved games only indices 0 to 2 pass; a score not stored as a
                         // float is skipped.
                         if (index && *index < saved && score)
                             scores.emplace_back(*index, *score);
                     });
    // As text "10" sorts before "2"; comparing the integer indices restores game order.
    std::sort(scores.begin(), scores.end());
    return scores;
}

} // namespace tessaro
