#pragma once
// The JSON lines tessaro prints: one per finished game (at its game over), one per scene run, one each
// time the leaderboard table is drawn (a sort, a search), with its rows in the order drawn, one per
// purchase and per daily reward paid, and, when asked for (--screens), one each time another screen comes
// to answer the keys.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

#include "platform/runtime/runtime.hpp"

namespace tessaro {
class Deplacemennt;
class screenshot;
class ConnexionServer;
class Changement_decore;
class gestionUpgrades;
class PanelDayliRecompense;
class GestionMission;
class Skin;
} // namespace tessaro

namespace tessaro::app {

// A JSON string: quotes, backslashes and control characters escaped (texts may come from the server).
std::string jsonText(std::string_view s);

class GameReport {
  public:
    explicit GameReport(Runtime& rt, std::FILE* out) : rt_(rt), out_(out), wallStart_(clock::now()) {}
    // Call once per frame, after it is drawn.
    void afterFrame();
    // Call right after each scene is built (its counters start there).
    void sceneStarted();
    // A scene run ends (reload or exit): its line.
    void sceneEnded();
    int gamesFinished() const { return games_; }
    bool screens = false; // --screens: a line each time another screen answers the keys
    // Called after each game line, with the number of games finished so far.
    std::function<void(int)> onGame;
    double wallSeconds() const;

  private:
    using clock = std::chrono::steady_clock;
    Runtime& rt_;
    std::FILE* out_;
    clock::time_point wallStart_;
    int64_t sceneLoadSeen_ = -1;
    int64_t sceneStartFrame_ = 0, sceneStartSteps_ = 0;
    double sceneStartGameTime_ = 0;
    int64_t lastGameOverStep_ = -1;
    bool revivedThisScene_ = false;
    bool strtBefore_ = false;
    bool tutorialOn_ = false; // the tutorial runs in this scene
    int games_ = 0;
    tessaro::Deplacemennt* player_ = nullptr; // found once per scene
    tessaro::ConnexionServer* server_ = nullptr;
    tessaro::screenshot* screenshot_ = nullptr;
    int64_t capturesSeen_ = 0;
    int64_t tableDrawings_ = 0;
    void tableLine();
    // The economy's components (found once per scene) and what they had done at the last look.
    std::string progressFields() const;
    void reportPurchases();
    Changement_decore* decor_ = nullptr;
    gestionUpgrades* upgrades_ = nullptr;
    PanelDayliRecompense* daily_ = nullptr;
    GestionMission* missions_ = nullptr;
    int decorsBought_ = 0, upgradesBought_ = 0, dailyPaid_ = 0;
    // The skin collection (found once per scene) and its roulette's draws seen so far.
    std::string collectionFields() const;
    void reportDraws();
    Skin* shop_ = nullptr;
    int64_t drawsSeen_ = 0;
    int draws_ = 0;
    void screenshotLine(); // {"screenshot":PATH,"width":W,"height":H} per capture
    uint64_t screenSeen_ = 0;
    void screenLine(); // {"screen":NAME,"frame":F} when another screen answers the keys
};

} // namespace tessaro::app
