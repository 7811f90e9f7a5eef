#pragma once
// Audio: a global listener volume and sources that play a clip at a volume.
#include <string>
#include <string_view>
#include <vector>

#include "platform/component.hpp"

namespace tessaro {

class AudioDevice {
  public:
    virtual ~AudioDevice() = default;
    virtual void setListenerVolume(float volume) = 0;
    virtual float listenerVolume() const = 0;
    virtual void play(std::string_view clip, float volume, bool loop) = 0;
    virtual void stopAll() {}
};

// Keeps what would have been played (headless runs and tests).
class RecordingAudio : public AudioDevice {
  public:
    struct Played {
        std::string clip;
        float volume;
        bool loop;
    };
    void setListenerVolume(float v) override { volume_ = v; }
    float listenerVolume() const override { return volume_; }
    void play(std::string_view clip, float volume, bool loop) override {
        if (played.size() < 4096)
            played.push_back({std::string(clip), volume, loop});
        ++playCount;
    }
    std::vector<Played> played;
    size_t playCount = 0;

  private:
    float volume_ = 1;
};

class AudioSource : public ComponentOf<AudioSource> {
  public:
    std::string clip;
    float volume = 1;
    bool loop = false;
    void play();
};

} // namespace tessaro
