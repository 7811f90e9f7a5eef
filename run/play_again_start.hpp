#pragma once
// In a scene loaded to play again (the game-over screen's PLAY AGAIN, the pause screen's RESTART), PLAY
// is pressed as soon as the menu takes a press: in the scene's second frame (the first shows the menu
// whole, as after any reload), or once a panel shown at the scene's start (the daily reward, the pseudo
// prompt, the review prompt) has been answered, so the run starts as that press of PLAY starts it.
#include "platform/runtime/component.hpp"
#include "platform/ui/widgets.hpp"

namespace tessaro {

class PlayAgainStart : public ComponentOf<PlayAgainStart> {
  public:
    Button* play = nullptr; // the main menu's PLAY

    void update() override;
    void references(References& r) override { r(TESSARO_REF(play)); }

  private:
    int frames_ = 0;
};

} // namespace tessaro
