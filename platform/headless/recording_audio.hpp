#pragma once
// The audio device of headless runs and tests: mixes in the caller's thread and keeps what was played.
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio.hpp"

namespace tessaro {

// A device that mixes in the caller's thread: the recording device of headless runs and tests, which
// also keeps what was played, and whose mix a test can pull (render) when clips were given.
class RecordingAudio : public AudioDevice {
  public:
    struct Played {
        std::string clip;
        float volume;
        bool loop;
        AudioChannel channel;
    };
    bool playsSamples() const override { return samples_; }
    // Tests that listen to the mix give the clips' samples; headless runs do not.
    void keepSamples(bool keep) { samples_ = keep; }
    void addClip(std::string_view name, std::vector<float> samples) override {
        mixer_.addClip(name, std::move(samples));
    }
    void addClipMaker(std::string_view name, ClipMaker make) override { // played as a stream, as a window's
        if (std::shared_ptr<const ClipStream> stream = make(sampleRate()))
            mixer_.addClip(name, std::move(stream));
    }
    void setListenerVolume(float v) override { mixer_.setListenerVolume(v); }
    float listenerVolume() const override { return mixer_.listenerVolume(); }
    void setChannelVolume(AudioChannel c, float v) override { mixer_.setChannelVolume(c, v); }
    float channelVolume(AudioChannel c) const override { return mixer_.channelVolume(c); }
    VoiceId play(std::string_view clip, float volume, bool loop, AudioChannel channel) override;
    void setVoiceVolume(VoiceId voice, float volume) override { mixer_.setVoiceVolume(voice, volume); }
    void stop(VoiceId voice) override;
    void stopAll() override;
    // Interleaved output of the voices playing, as a device would hear it.
    void render(float* out, int frames, int channels) { mixer_.mix(out, frames, channels); }
    // The looping voices still playing (the music), by clip name.
    std::vector<std::string> looping() const;

    std::vector<Played> played;
    size_t playCount = 0;

  private:
    struct Loop {
        VoiceId voice;
        std::string clip;
    };
    AudioMixer mixer_;
    std::vector<Loop> loops_;
    VoiceId nextName_ = 0; // voices of clips without samples
    bool samples_ = false;
};

} // namespace tessaro
