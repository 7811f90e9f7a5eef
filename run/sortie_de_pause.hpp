#pragma once
// The way out of the pause: a three-second countdown shown in large digits, counted in real time (the
// game time stands still meanwhile), after which the run goes on.
#include "platform/runtime/component.hpp"
#include "platform/ui/widgets.hpp"

namespace tessaro {

class Deplacemennt;

class sortieDePause : public ComponentOf<sortieDePause> {
  public:
    Text* stopPause = nullptr;      // the countdown's label
    Canvas* Basique = nullptr;      // the in-game canvas, drawn again at the end
    Deplacemennt* Player = nullptr; // resumed at the end (time scale 1, no longer paused)

    // Shows "3", "2", "1" a real second apart, then lets the game go on.
    void decompte();
    // A pause during the countdown stops it: its timers must not resume the game behind the pause screen.
    void cancel();
    bool counting() const { return end_ != 0; }

    void references(References& r) override;

  private:
    Sequence showAfter(float seconds, const char* digit);
    Sequence finishAfter(float seconds);
    SequenceId step_ = 0, step2_ = 0, end_ = 0; // the "2", the "1" and the end under way (0: none)
};

} // namespace tessaro
