#pragma once
// What the game-over screen offers once the revive offer is over: PLAY AGAIN (the screen's confirm:
// Return, A) reloads the scene and starts the next run at once, MENU (its back: Escape, B) reloads into
// the menu. A player who presses neither is taken back to the menu after kChoiceSeconds, as the restart
// always did. While the offer stands (the restart countdown runs with the revive button shown, or a video
// shown has not ended) the revive button is the confirm and the screen's line counts the offer down;
// after it the line counts down to the menu, and once a choice is made it says which comes.
#include "platform/runtime/component.hpp"
#include "platform/ui/widgets.hpp"

namespace tessaro {

class HighScore;
class rewind;
class videoRecompense;
class ScreenControls;

class GameOverChoice : public ComponentOf<GameOverChoice> {
  public:
    HighScore* highScore = nullptr;    // its restart countdown is the revive offer
    rewind* Rewind = nullptr;          // the reload, into the next run or into the menu
    videoRecompense* video = nullptr;  // a video shown ends the offer when it ends
    GameObject* reviveOffer = nullptr; // the revive panel, hidden once the offer is over
    Button* revive = nullptr;          // the revive button
    Button* skip = nullptr;            // ends the offer at once (shown on a new best)
    Button* playAgainButton = nullptr;
    Button* menuButton = nullptr;
    Text* line = nullptr;               // what comes next, and when
    ScreenControls* controls = nullptr; // the screen's keys: confirm presses the revive while it stands

    static constexpr float kChoiceSeconds = 7.f; // the choice stands this long, then the menu comes

    // The offer is over (its countdown has run out, or the end had none): the choice stands from now.
    void offerOver();
    void playAgain();
    void toMenu();
    // The revive can still be taken here.
    bool offerStanding() const;
    // The choice stands (the offer is over, nothing chosen yet).
    bool choosing() const { return choosing_ && !leaving(); }
    bool leaving() const;

    void awake() override;
    void onEnable() override; // a new end: the offer first
    void update() override;
    void references(References& r) override;

  private:
    void show();
    bool choosing_ = false;
    double choiceStart_ = 0; // game time the choice began
    int shown_ = -2;         // what the line shows: seconds left, -1 a choice made (rewritten on change)
};

} // namespace tessaro
