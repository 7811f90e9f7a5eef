#pragma once
// The background music: a track drawn at random when the scene starts.
#include <string>
#include <vector>

#include "platform/audio.hpp"

namespace tessaro {

class music : public ComponentOf<music> {
  public:
    AudioSource* audioSource = nullptr; // the music player (its loop setting is kept)
    std::vector<std::string> musique;   // the tracks' clip names

    void start() override;
    void references(References& r) override { r(TESSARO_REF(audioSource)); }
};

} // namespace tessaro
