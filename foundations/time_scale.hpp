#pragma once
// Every write of the game's time scale goes through here, so the fixed step always follows it
// (time scale x 0.01 s): physics keeps stepping 100 times per real second whatever the scale.
#include "platform/time.hpp"

namespace tessaro {

inline constexpr float kFixedStepAtScaleOne = 0.01f;

inline void setGameTimeScale(Time& time, float scale) {
    time.setTimeScale(scale);
    if (scale > 0)
        time.setFixedDeltaTime(scale * kFixedStepAtScaleOne);
}

} // namespace tessaro
