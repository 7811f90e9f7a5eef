#pragma once
// Audio through SDL2: the game's clips mixed (AudioMixer) in SDL's audio thread. Without an audio device
// the game goes on silently.
//
// The device is opened once the game shows (start(), after the first frame), and the game's clips are
// made then on a thread of their own: opening a sound server and making a few minutes of music took
// longer than the rest of the launch. A looping sound asked for meanwhile (the menu's music) starts once
// its clip is made; an effect asked for meanwhile is not played.
#include <SDL.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio.hpp"
#include "platform/util/log.hpp"

namespace tessaro::sdl {

class SdlAudio : public AudioDevice {
  public:
    explicit SdlAudio(Log& log);
    ~SdlAudio() override;
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    // Opens the device; where it opened, makeClips hands the game's clips (through addClip, at this
    // device's sampleRate()) on a thread of its own. Once only.
    void start(std::function<void(AudioDevice&)> makeClips);
    bool open() const { return device_ != 0; }
    // The clips made by start()'s makeClips are all in (or there is no device to make them for).
    bool clipsReady() const { return clipsReady_.load(); }
    bool playing(VoiceId voice) const;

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
    // Holds SDL's audio lock for a scope (the callback mixes under it, the clip maker hands its clips
    // under it).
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
    // A looping sound asked for before its clip was made: the id handed out, what to play, and the
    // mixer's voice once it plays.
    struct Waiting {
        VoiceId id;
        std::string clip;
        float volume;
        AudioChannel channel;
        VoiceId voice = 0;
    };
    static constexpr VoiceId kWaitingIds = 0x80000000u; // ids handed out for waiting sounds
    static void callback(void* self, Uint8* stream, int len);
    bool waitingForClips() const { return !clipsReady_.load(); }
    Waiting* waiting(VoiceId id);
    VoiceId mixerVoice(VoiceId id); // the mixer's voice behind an id (a waiting one's once it plays)

    Log& log_;
    SDL_AudioDeviceID device_ = 0;
    bool started_ = false;
    int channels_ = 1;
    int rate_ = AudioMixer::kDefaultRate; // asked of the device, which converts to its own
    AudioMixer mixer_;
    std::vector<std::string> unknownSaid_; // clips asked for but never added: each is logged once
    std::vector<Waiting> waiting_;
    VoiceId nextWaiting_ = kWaitingIds;
    std::atomic<bool> clipsReady_{false};
    std::thread maker_;
};

} // namespace tessaro::sdl
