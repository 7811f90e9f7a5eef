#pragma once
// Audio through SDL2: the game's clips mixed (AudioMixer) in SDL's audio thread. Without an audio device
// the game goes on silently.
//
// The device is opened once the game shows (start(), after the first frame), and the game's clips are
// made then on a thread of their own: opening a sound server and making a few minutes of music took
// longer than the rest of the launch. A clip given as a way to make it (addClipMaker: the music tracks,
// of which a scene plays one) is made on that thread when it is first played, and then plays as a stream
// (its samples made as the mixer needs them), so a launch holds no track's samples. A looping sound asked for
// before its clip is made (the menu's music) starts once made; an effect asked for meanwhile is not played.
#include <SDL.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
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

    // Opens the device; where it opened, makeClips hands the game's clips (through addClip and
    // addClipMaker, at this device's sampleRate()) on a thread of its own. Once only.
    void start(std::function<void(AudioDevice&)> makeClips);
    bool open() const { return device_ != 0; }
    // The clips made by start()'s makeClips are all in (or there is no device to make them for); those
    // it gave as makers are made when first played.
    bool clipsReady() const { return clipsReady_.load(); }
    bool playing(VoiceId voice) const;
    // Whether the mixer holds that clip (a clip given as a maker: once played and made).
    bool hasClip(std::string_view clip) const;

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
    Waiting* waiting(VoiceId id);
    VoiceId mixerVoice(VoiceId id); // the mixer's voice behind an id (a waiting one's once it plays)
    // Under the device's lock: whether the clip is on its way (the clips still being made, or a maker's
    // clip, asked of the maker thread at its first call).
    bool coming(std::string_view clip);
    // The maker thread: the clips of start()'s makeClips, then each maker's clip as it is asked for, until
    // the device closes (what was asked by then is made first).
    void makeClips(const std::function<void(AudioDevice&)>& makeClips);
    void handOver(const std::string& name,
                  std::shared_ptr<const ClipStream> stream); // under the device's lock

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
    // Under the device's lock: the clips of makers, not yet made, and whether each was asked for.
    std::map<std::string, bool, std::less<>> toMake_;
    // The maker thread's own: the makers, by clip.
    std::map<std::string, ClipMaker, std::less<>> makers_;
    // The names asked of the maker thread, and its end; under asksMutex_ (taken inside the device's lock,
    // never around it).
    std::mutex asksMutex_;
    std::condition_variable asked_;
    std::vector<std::string> asks_;
    bool closing_ = false;
    std::thread maker_;
};

} // namespace tessaro::sdl
