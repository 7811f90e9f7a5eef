#pragma once
// The statistics panel: the player's record figures (best score, games, average, gems collected, total
// score) and three shares with their bars: the skin catalogue owned, the missions completed (one percent
// each) and the average of the two. Filled from the saved preferences each time the panel opens.
#include <cstdint>

#include "platform/runtime/component.hpp"

namespace tessaro {

class GameObject;
class Text;
class Skin;
class Preferences;

// The average as the panel shows it: to the nearest integer, a half going to the even neighbour
// (2.5 gives 2, 3.5 gives 4); what is not a number shows 0.
int64_t roundHalfToEven(float value);

class Ui_score : public ComponentOf<Ui_score> {
  public:
    Text* HighScore = nullptr;                     // best score
    Text* NombredeGame = nullptr;                  // number of games
    Text* Moyenne = nullptr;                       // average score
    Text* GemmesCollected = nullptr;               // gems collected over all games
    Text* TotalScore = nullptr;                    // total score over all games
    Skin* skin = nullptr;                          // the skin catalogue
    GameObject* GlobalProgression = nullptr;       // the global bar
    Text* PourcentageGlobalProgression = nullptr;  // its percentage
    GameObject* SkinProgression = nullptr;         // the skin bar
    Text* SkinGlobalProgression = nullptr;         // its percentage
    GameObject* MissionProgression = nullptr;      // the mission bar
    Text* MissionProgressionPourcentage = nullptr; // its percentage

    void SetScrore(); // fills the panel

    void references(References& r) override;
};

} // namespace tessaro
