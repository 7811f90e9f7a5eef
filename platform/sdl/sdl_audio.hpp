#pragma once
// Audio through SDL2: the game's clips mixed (AudioMixer) in SDL's audio thread. Without an audio device
// the game goes on silently.
#include <SDL.h>

#include <string>
#include <vector>

#include "platform/audio.hpp"
#include "platform/log.hpp"

namespace tessaro::sdl {

class SdlAudio : public AudioDevice {
  public:
    explicit SdlAudio(Log& log);
    ~SdlAudio() override;
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    bool open() const { return device_ != 0; }
    int sampleRate() const override { return rate_; }
    bool playsSamples() const override { return device_ != 0; }
    void addClip(std::string_view name, std::vector<float> samples) override;
    void setListenerVolume(float volume) override;
    float listenerVolume() const override;
    void setChannelVolume(AudioChannel channel, float volume) override;
    float channelVolume(AudioChannel channel) const override;
    VoiceId play(std::string_view clip, float volume, bool loop, AudioChannel channel) override;
    void setVoiceVolume(VoiceId voice, float volume) override;
    void stop(VoiceId voice) override;
    void stopAll() override;

  private:
    // Holds SDL's audio lock for a scope (the callback mixes under it).
    class Locked {
      public:
        explicit Locked(SDL_AudioDeviceID d) : d_(d) {
            if (d_)
                SDL_LockAudioDevice(d_);
        }
        ~Locked() {
            if (d_)
                SDL_UnlockAudioDevice(d_);
        }
        Locked(const Locked&) = delete;
        Locked& operator=(const Locked&) = delete;

      private:
        SDL_AudioDeviceID d_;
    };
    static void callback(void* self, Uint8* stream, int len);

    Log& log_;
    SDL_AudioDeviceID device_ = 0;
    int channels_ = 1;
    int rate_ = AudioMixer::kDefaultRate;
    AudioMixer mixer_;
    std::vector<std::string> unknownSaid_; // clips asked for but never added: each is logged once
};

} // namespace tessaro::sdl
