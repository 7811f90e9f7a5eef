#include "platform/key_gestures.hpp"

#include "platform/key_bindings.hpp"

namespace tessaro {

void KeyGestures::apply(Input& input, bool playing) {
    Vec2 centre{static_cast<float>(input.screenWidth()) / 2, static_cast<float>(input.screenHeight()) / 2};
    bool hold = playing && input.getKey(control::Finger);
    if (hold) {
        input.addTouch({kKeyFinger, fingerDown_ ? TouchPhase::Stationary : TouchPhase::Began, centre});
        fingerDown_ = true;
    } else if (fingerDown_) {
        input.addTouch({kKeyFinger, TouchPhase::Ended, centre}); // let go: one frame ended, then gone
        fingerDown_ = false;
    }

    if (playing && input.getKeyDown(control::SlowMotion) && tapFrames_ == 0)
        tapFrames_ = 2 * kTaps;
    if (tapFrames_ > 0) {
        // Even frames press, odd ones release: tap after tap, well within the double-tap window.
        bool press = tapFrames_ % 2 == 0;
        input.addTouch({kKeyFinger + 1, press ? TouchPhase::Began : TouchPhase::Ended, centre});
        --tapFrames_;
    }
}

} // namespace tessaro
