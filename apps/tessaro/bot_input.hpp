#pragma once
// The input of a tessaro run: an optional script, plus a bot that answers the pseudo prompt and the daily
// reward's panel, claims a finished mission and buys decors or upgrades in the menu, presses the start
// control and the revive button through real touches, steers with "q" and "d" from ray casts ahead of the
// cube, and after its games works the leaderboard screen (friends, headers, search) with touches, typing,
// backspace and the wheel.
// Everything it does is an input event, so --record captures it and --input replays it exactly.
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "apps/tessaro/settings_request.hpp"
#include "platform/input_events.hpp"
#include "platform/runtime/runtime.hpp"

namespace tessaro::app {

class BotInput : public EventInput {
  public:
    struct Config {
        bool pressStartOnce = false; // --start
        bool pressStartEachScene = false;
        bool steer = false;       // --autopilot
        bool pressRevive = false; // take the revive offer when it shows
        std::string pseudo;       // --pseudo: typed into the pseudo prompt and confirmed
        SettingsRequest settings; // --settings: set through the settings screen before the first game
        // The leaderboard screen, once tableAfterGames games are finished: --friend, --sort, --search.
        std::vector<std::string> friends;
        std::vector<int> sorts; // headers, 1 to 5 from the left
        std::optional<std::string> search;
        int tableAfterGames = 0;
        bool playTutorial = false; // --tutorial: through the whole tutorial (else it is skipped)
        bool menuChores = false;   // before each game (and after the last): claim, then buy
        int draws = 0;             // --draws: roulette draws to buy in the menu, wearing each skin won
        enum class Buy { Nothing, Decor, Upgrades } buy = Buy::Nothing; // --buy
        std::optional<int64_t> captureAt; // --capture-at: the capture control is pressed at that frame
    };
    using Buy = Config::Buy;
    BotInput(Runtime& rt, Config c) : rt_(rt), config_(c) {}
    // Once a run has played all its games, a revive would only add another.
    void stopReviving() { config_.pressRevive = false; }
    void gamesFinished(int games) { gamesDone_ = games; }
    // The leaderboard work asked for is not done yet (the run goes on for it after its games).
    bool tableWorkPending() const;
    // Once a run has played all its games: no revive (it would only add another) and no new game.
    void gamesPlayed() {
        config_.pressRevive = false;
        allGamesPlayed_ = true;
    }
    // Whether the bot has nothing left to do in this scene's menu (a bot without chores: always, once the
    // scene has started).
    bool menuChoresDone() const;

  protected:
    void produce(int64_t frame, const Input& input) override;

  private:
    void tap(int64_t frame, Vec2 at);
    static constexpr int64_t kCalmFrames = 60; // 0.6 s at 100 frames a second: past the 0.5 s double tap
    Button* findButton(Scene& s, std::string_view name);
    // Shown, opaque and on the screen: a menu that slides in is not yet.
    static bool settled(const Widget& widget, float w, float h);
    void hold(int64_t frame, const char* key, bool on);
    void steer(int64_t frame);
    bool answerPseudoPrompt(int64_t frame, float w, float h);
    // The game's own screens and panels (bot_panels.cpp); each returns whether it acted this frame.
    GameObject* findObject(Scene& s, std::string_view name);
    Widget* findWidget(Scene& s, std::string_view name);
    bool tapWidget(int64_t frame, const Widget* w, float sw, float sh);
    bool settingsPending() const { return !config_.settings.empty() && !settingsDone_; }
    bool applySettings(int64_t frame, float sw, float sh);
    bool answerTutorial(int64_t frame, float sw, float sh);
    bool answerReview(int64_t frame, float sw, float sh);
    // A short swipe of the first finger: dir +1 to the right of the screen, -1 to the left.
    void swipe(int64_t frame, int dir, float sw, float sh, int moves);
    // Hold-to-play: a finger stays on the screen while the run is on.
    void holdFinger(int64_t frame, bool on, float sw, float sh);
    // The leaderboard work (bot_table.cpp): true when this frame's input is given to it.
    bool tableStep(int64_t frame, float w, float h);
    bool holdsStartForTable() const;
    bool typeSearch(int64_t frame, float w, float h, const std::string& text);
    bool addFriend(int64_t frame, float w, float h, const std::string& name);
    void endTableWork(int64_t frame);
    bool closeDailyPanel(int64_t frame, float w, float h);
    bool doChores(int64_t frame, float w, float h);
    bool claimChore(int64_t frame, float w, float h);
    bool decorChore(int64_t frame, float w, float h);
    bool upgradesChore(int64_t frame, float w, float h);
    int decorToBuy();   // the next paid theme the wallet pays (-1: none)
    int upgradeToBuy(); // the cheapest upgrade step the wallet pays (-1: none)
    bool menuWorkAhead();
    // Taps a button that can be pressed now (shown whole, interactable); false when it cannot be.
    bool press(int64_t frame, Button* b, float w, float h);
    // Opens a menu screen from its entry, or leaves the open one by its back button.
    bool openScreen(int64_t frame, const char* entry, float w, float h);
    bool leaveScreen(int64_t frame, float w, float h);
    Button* backOf(const char* screen);
    bool active() const;
    // Buys roulette draws from the menu through its controls, after the other chores; true while it keeps
    // the bot busy.
    bool drawSkins(int64_t frame, float w, float h);
    bool canStartDraw();

  public:
    // A roulette draw is under way, or one could start from this menu: a run waits for it before it ends.
    bool collectionBusy();

  private:
    Runtime& rt_;
    Config config_;
    int64_t lastSceneLoad_ = 0;
    int64_t sceneFrame_ = 0;
    bool startPressed_ = false;
    bool revivePressed_ = false;
    int64_t startPressedScene_ = -1;
    bool startDeferred_ = false; // the pseudo prompt hid the start control: press it once it shows
    int64_t reviveSeenAt_ = -1;
    int64_t gameOverSeenAt_ = -1;
    bool holdingLeft_ = false, holdingRight_ = false;
    int64_t busyUntil_ = 0;
    int committed_ = 0;
    int64_t promptScene_ = -1;
    int64_t typedPseudoScene_ = -1;
    int64_t buttonScene_ = -1;
    std::vector<std::pair<std::string, ObjectId>> buttonIds_;
    ObjectId promptId_ = 0;
    bool settingsDone_ = false;
    int settingsStep_ = 0;
    bool fingerHeld_ = false;
    int gamesDone_ = 0;
    enum class TableStage { Opening, Friends, Sorting, Searching, Leaving, Done };
    TableStage tableStage_ = TableStage::Opening;
    size_t tableItem_ = 0; // the friend or header at hand
    int tableStep_ = 0;    // within it: 0 focus the search, 1 clear it, 2 type, 3 act
    int64_t tableSince_ = -1;
    int64_t tableStepSince_ = -1;
    int64_t lastTapFrame_ = -1000;
    // The draw under way: open the roulette, press launch, wear the win, wait for the menu.
    enum class DrawStep { Idle, Launch, Reward, Menu };
    DrawStep drawStep_ = DrawStep::Idle;
    int64_t drawDeadline_ = 0;
    int drawsDone_ = 0;
    int64_t drawsGivenUpScene_ = -1;
    bool allGamesPlayed_ = false;
    enum class Chore { Claim, Buy, Done } chore_ = Chore::Claim;
    const char* openScreen_ = nullptr; // the menu screen the bot has opened, or null
    int64_t choreStart_ = 0;           // the frame the current screen was opened (a stuck screen is left)
    int32_t applyDecor_ = -1;          // a theme just bought, to apply next
};

} // namespace tessaro::app
