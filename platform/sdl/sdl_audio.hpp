#pragma once
// Audio through SDL2: a few small clips made by our own code at start-up, mixed in the audio callback.
// Without an audio device the game goes on silently.
#include <SDL.h>

#include <atomic>
#include <map>
#include <string>
#include <vector>

#include "platform/audio.hpp"
#include "platform/log.hpp"

namespace tessaro::sdl {

// Mono float samples of one of the game's clips ("splash", "click", "coin", "music"); empty if unknown.
std::vector<float> makeClip(const std::string& name, int sampleRate);

class SdlAudio : public AudioDevice {
  public:
    explicit SdlAudio(Log& log);
    ~SdlAudio() override;
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    bool open() const { return device_ != 0; }
    void setListenerVolume(float volume) override;
    float listenerVolume() const override { return volume_.load(); }
    void play(std::string_view clip, float volume, bool loop) override;
    void stopAll() override;

    static constexpr int kMaxVoices = 16;

  private:
    struct Voice {
        const std::vector<float>* clip = nullptr;
        size_t position = 0;
        float volume = 0;
        bool loop = false;
    };
    static void callback(void* self, Uint8* stream, int len);
    void mix(float* out, int frames);

    Log& log_;
    SDL_AudioDeviceID device_ = 0;
    int channels_ = 1;
    std::map<std::string, std::vector<float>, std::less<>> clips_;
    Voice voices_[kMaxVoices];
    std::atomic<float> volume_{1};
};

} // namespace tessaro::sdl
