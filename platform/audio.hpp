#pragma once
// Audio: a global listener volume, two channels (effects and music) with a volume each, and sources that
// play one of the game's clips at a volume. The clips are samples the game makes itself and hands to the
// device once (addClip), or a way to make them when first played (addClipMaker); a device that only
// records (headless) may take names alone.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio_mixer.hpp"
#include "platform/runtime/component.hpp"

namespace tessaro {

class AudioDevice {
  public:
    virtual ~AudioDevice() = default;
    virtual int sampleRate() const { return AudioMixer::kDefaultRate; }
    // Whether the device plays samples (false: clips are known by name only, nothing to synthesise).
    virtual bool playsSamples() const { return true; }
    // Mono samples at sampleRate(), from -1 to 1.
    virtual void addClip(std::string_view name, std::vector<float> samples) = 0;
    // A clip made as it plays (a music track: its samples are most of the game's), made ready at the rate
    // given.
    using ClipMaker = std::function<std::shared_ptr<const ClipStream>(int rate)>;
    // A clip that needs making only when it is first played (a music track, of which a scene plays one),
    // and then plays as a stream. A device that cannot wait for it, or mixes no streams, takes its samples
    // at once.
    virtual void addClipMaker(std::string_view name, ClipMaker make) {
        if (std::shared_ptr<const ClipStream> stream = make(sampleRate()))
            addClip(name, stream->samples());
    }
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
