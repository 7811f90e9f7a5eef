#pragma once
// A volume slider: sets the volume of its audio source's channel (the music, or every effect) and keeps
// the level in the saved progress, so each scene starts at it.
#include <string_view>

#include "platform/audio.hpp"
#include "platform/ui/widgets.hpp"

namespace tessaro {

class ChangeVolume : public ComponentOf<ChangeVolume> {
  public:
    Slider* Volume = nullptr;           // 0 to 1
    AudioSource* audioSource = nullptr; // a source of the channel the slider sets
    std::string_view key;               // where the level is kept (keys.hpp)

    void OnSoundValueChange(); // the slider moved: sets the channel and saves the level

    void awake() override;
    void start() override; // the saved level to the slider and the channel
    void references(References& r) override {
        r(TESSARO_REF(Volume));
        r(TESSARO_REF(audioSource));
    }

  private:
    void apply(float level);
};

} // namespace tessaro
