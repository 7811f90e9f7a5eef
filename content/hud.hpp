#pragma once
// The user interface of "SampleScene": the main canvas with the menu, the in-game screen, the game-over
// and pause screens, and the screens that later features fill.
#include <vector>

#include "platform/animation.hpp"
#include "platform/scene.hpp"
#include "platform/widgets.hpp"

namespace tessaro {
class Cam;
class Deplacemennt;
} // namespace tessaro

namespace tessaro::content {

struct Hud {
    Canvas* Canvas_Principale = nullptr;
    Animator* HUD_Principale = nullptr; // main menu screen's state machine ("Active")
    GameObject* mainMenu = nullptr;
    GameObject* Boutaons_Principaux = nullptr;
    std::vector<GameObject*> GameObjectHUDtoHid;
    Button* play = nullptr;
    Text* Score3 = nullptr;
    Text* highscore = nullptr;
    GameObject* HUD_Basique = nullptr;
    Text* Score = nullptr;
    Text* coins = nullptr;
    GameObject* ButtonPause = nullptr;
    GameObject* HUD_GameOver = nullptr;
    Text* ScoreFini = nullptr;
    Text* Score2 = nullptr;
    Text* highscore2 = nullptr;
    Text* highScoreReward = nullptr;
    Text* Restart = nullptr;
    Button* Restart1 = nullptr;
    Button* share = nullptr;
    Button* skip = nullptr;
    GameObject* HUD_reward = nullptr;
    Button* Reward = nullptr;
    GameObject* Hud_Pause = nullptr;
    Button* resume = nullptr;
    GameObject* ScreenPause = nullptr;
    GameObject* RecompensedeMission = nullptr;
    Text* missionRecompense = nullptr;
    Text* NomDeMIssion = nullptr;
    Text* Fps = nullptr;
    GameObject* animCoins = nullptr;
    Animator* exitAnimator = nullptr;
    // Menu entries whose screens later features fill.
    Button* skinsButton = nullptr;
    Button* rouletteButton = nullptr;
    Button* leaderboardButton = nullptr;
    Button* missionsButton = nullptr;
    Button* settingsButton = nullptr;
    Button* upgradesButton = nullptr;
    Button* decorButton = nullptr;
};

Hud buildHud(Scene& s);
// Menu buttons to their screens (and the screens' back buttons to the main menu).
void wireMenuScreens(Scene& s, Hud& hud, Cam& cam, Deplacemennt& player);

} // namespace tessaro::content
