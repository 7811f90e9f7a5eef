#pragma once
// Audio: a global listener volume, two channels (effects and music) with a volume each, and sources that
// play one of the game's clips at a volume. The clips are samples the game makes itself and hands to the
// device once (addClip); a device that only records (headless) may take names alone.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio_mixer.hpp"
#include "platform/component.hpp"

namespace tessaro {

class AudioDevice {
  public:
    virtual ~AudioDevice() = default;
    virtual int sampleRate() const { return AudioMixer::kDefaultRate; }
    // Whether the device plays samples (false: clips are known by name only, nothing to synthesise).
    virtual bool playsSamples() const { return true; }
    // Mono samples at sampleRate(), from -1 to 1.
    virtual void addClip(std::string_view name, std::vector<float> samples) = 0;
    virtual void setListenerVolume(float volume) = 0;
    virtual float listenerVolume() const = 0;
    virtual void setChannelVolume(AudioChannel channel, float volume) = 0;
    virtual float channelVolume(AudioChannel channel) const = 0;
    // Returns the voice playing it (0: nothing plays, e.g. an unknown clip).
    virtual VoiceId play(std::string_view clip, float volume, bool loop,
                         AudioChannel channel = AudioChannel::Effects) = 0;
    virtual void setVoiceVolume(VoiceId voice, float volume) = 0;
    virtual void stop(VoiceId voice) = 0;
    virtual void stopAll() = 0;
};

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

class AudioSource : public ComponentOf<AudioSource> {
  public:
    std::string clip;
    float volume = 1;
    bool loop = false;
    AudioChannel channel = AudioChannel::Effects;
    void play();
    void stop();
    // Also changes the voice this source is playing.
    void setVolume(float v);
    // A looping clip stops with its source (the music of a scene that is reloaded); a short effect plays out.
    void onDisable() override {
        if (loop)
            stop();
    }

  private:
    NotCopied<VoiceIdHolder> voice_;
};

} // namespace tessaro
