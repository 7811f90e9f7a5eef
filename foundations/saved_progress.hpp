#pragma once
// The load-time steps that prepare the saved preferences: first-launch initialisation, the tutorial
// switch and the economy migration.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tessaro {

class Preferences;
class Log;

// Writes the first-launch values when "firstLaunch" is absent or 0; returns whether it did.
// skinNames: the skin catalogue in catalogue order (each gets an ownership key = 0).
// now: the current local date and time in the game's text form (the daily-reward reference).
bool runFirstLaunch(Preferences& prefs, std::span<const std::string> skinNames, std::string_view now);

// Whether the tutorial should run in this scene: only while "Tuto" is absent.
bool tutorialWanted(const Preferences& prefs);

// The saved number of finished games; a negative count (a damaged or edited save) reads as 0.
int32_t savedGameCount(const Preferences& prefs);

// The stored score of each counted game, (index, score) in game order. Only the scores actually stored
// are read, not every index up to the count: a count edited far beyond the history costs nothing.
std::vector<std::pair<int32_t, float>> storedGameScores(const Preferences& prefs);

// Resets the roulette price once, the first time this version of the economy meets the store.
void runEconomyMigration(Preferences& prefs);

// The gems a gem pickup adds: the saved multiplier level, below 1 (a damaged or edited save, or a value
// of another kind) read as 1.
int32_t gemMultiplier(const Preferences& prefs);
// A saved multiplier below 1 is written back as 1, with a warning: the store is mended once, at a load.
// An absent level is left absent (the first pickup repairs it). Returns whether it mended it.
bool repairGemMultiplier(Preferences& prefs, Log& log);

} // namespace tessaro
