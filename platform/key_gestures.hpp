#pragma once
// Keys that play the game's touch gestures, so a keyboard or a gamepad can do all a finger does:
// "finger" holds a finger on the screen while it is held (hold-to-play), "slow_motion" plays quick taps
// that the double-tap detector takes (four, since the first touch after a scene load opens no window).
// The touches are added after the real ones, at the screen's centre, with fingers from kKeyFinger up:
// they press no widget. They come from key events, so a recorded run replays them.
#include <cstdint>

#include "platform/input.hpp"

namespace tessaro {

class KeyGestures {
  public:
    static constexpr int kTaps = 4;
    // After the input source each frame. playing: the run's screen is the current one (elsewhere the
    // keys confirm and move the focus, and a held finger is let go).
    void apply(Input& input, bool playing);
    // What a frame leaves for the next: the held finger, the taps still to play.
    struct State {
        bool fingerDown = false;
        int tapFrames = 0;
    };
    State state() const { return {fingerDown_, tapFrames_}; }
    void restore(State s) {
        fingerDown_ = s.fingerDown;
        tapFrames_ = s.tapFrames < 0 ? 0 : (s.tapFrames > 2 * kTaps ? 2 * kTaps : s.tapFrames);
    }

  private:
    bool fingerDown_ = false;
    int tapFrames_ = 0; // frames of the taps still to play: each tap is a press, then its release
};

} // namespace tessaro
