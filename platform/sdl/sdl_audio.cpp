#include "platform/sdl/sdl_audio.hpp"

#include "platform/sdl/library_noise.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace tessaro::sdl {

SdlAudio::SdlAudio(Log& log) : log_(log) {
    // The sound library complains on stderr when there is no sound card: that goes to the log.
    StderrCapture noise;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        noise.finish(log_, "audio");
        log_.warning(LogLine() << "no audio: " << SDL_GetError() << "; the game plays silently");
        return;
    }
    SDL_AudioSpec want{}, have{};
    want.freq = AudioMixer::kDefaultRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = &SdlAudio::callback;
    want.userdata = this;
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
    noise.finish(log_, "audio");
    if (device_ == 0) {
        log_.warning(LogLine() << "no audio device: " << SDL_GetError() << "; the game plays silently");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    channels_ = have.channels > 0 ? have.channels : 1;
    rate_ = have.freq > 0 ? have.freq : AudioMixer::kDefaultRate;
    SDL_PauseAudioDevice(device_, 0);
}

SdlAudio::~SdlAudio() {
    if (device_) {
        SDL_CloseAudioDevice(device_);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

void SdlAudio::addClip(std::string_view name, std::vector<float> samples) {
    Locked lock(device_);
    mixer_.addClip(name, std::move(samples));
}

void SdlAudio::setListenerVolume(float volume) {
    Locked lock(device_);
    mixer_.setListenerVolume(volume);
}

float SdlAudio::listenerVolume() const {
    Locked lock(device_);
    return mixer_.listenerVolume();
}

void SdlAudio::setChannelVolume(AudioChannel channel, float volume) {
    Locked lock(device_);
    mixer_.setChannelVolume(channel, volume);
}

float SdlAudio::channelVolume(AudioChannel channel) const {
    Locked lock(device_);
    return mixer_.channelVolume(channel);
}

VoiceId SdlAudio::play(std::string_view clip, float volume, bool loop, AudioChannel channel) {
    if (!device_)
        return 0;
    Locked lock(device_);
    VoiceId voice = mixer_.play(clip, volume, loop, channel);
    if (!voice && std::find(unknownSaid_.begin(), unknownSaid_.end(), clip) == unknownSaid_.end()) {
        unknownSaid_.emplace_back(clip); // a gem chime every pickup must not fill the log
        log_.warning(LogLine() << "unknown sound: " << clip);
    }
    return voice;
}

void SdlAudio::setVoiceVolume(VoiceId voice, float volume) {
    Locked lock(device_);
    mixer_.setVoiceVolume(voice, volume);
}

void SdlAudio::stop(VoiceId voice) {
    Locked lock(device_);
    mixer_.stop(voice);
}

void SdlAudio::stopAll() {
    Locked lock(device_);
    mixer_.stopAll();
}

void SdlAudio::callback(void* self, Uint8* stream, int len) {
    auto* audio = static_cast<SdlAudio*>(self);
    int frames = len / static_cast<int>(sizeof(float)) / audio->channels_;
    audio->mixer_.mix(reinterpret_cast<float*>(stream), frames, audio->channels_);
}

} // namespace tessaro::sdl
