#pragma once
// The settings a run sets through the settings screen before its first game (--settings).
#include <optional>
#include <string>
#include <string_view>

namespace tessaro::app {

struct SettingsRequest {
    std::optional<float> sensivity;  // 1 to 6, in tenths (the scrollbar's steps)
    std::optional<bool> sound;       // sound=1|0
    std::optional<bool> pausefinger; // hold-to-play, pausefinger=1|0
    std::optional<int> reverse;      // 1 normal, 2 inverted steering
    std::optional<bool> showfps;     // the frame-rate readout, showfps=1|0
    bool empty() const { return !sensivity && !sound && !pausefinger && !reverse && !showfps; }
};

// "sensivity=2.5,sound=0,pausefinger=1,reverse=2,showfps=1" (any of them, in any order); nullopt and why
// in error.
std::optional<SettingsRequest> parseSettingsRequest(std::string_view text, std::string& error);

} // namespace tessaro::app
