#include "platform/sdl/sdl_audio.hpp"

#include "platform/sdl/library_noise.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

namespace tessaro::sdl {

namespace {

// What the clip maker hands over, kept until it is done: no lock is held while the clips are made.
class ClipCollector : public AudioDevice {
  public:
    explicit ClipCollector(int rate) : rate_(rate) {}
    std::vector<std::pair<std::string, std::vector<float>>> clips;

    int sampleRate() const override { return rate_; }
    void addClip(std::string_view name, std::vector<float> samples) override {
        clips.emplace_back(std::string(name), std::move(samples));
    }
    void setListenerVolume(float) override {}
    float listenerVolume() const override { return 1; }
    void setChannelVolume(AudioChannel, float) override {}
    float channelVolume(AudioChannel) const override { return 1; }
    VoiceId play(std::string_view, float, bool, AudioChannel) override { return 0; }
    void setVoiceVolume(VoiceId, float) override {}
    void stop(VoiceId) override {}
    void stopAll() override {}

  private:
    int rate_;
};

} // namespace

SdlAudio::SdlAudio(Log& log) : log_(log) {}

void SdlAudio::start(std::function<void(AudioDevice&)> makeClips) {
    if (started_)
        return;
    started_ = true;
    // The sound library complains on stderr when there is no sound card: that goes to the log.
    StderrCapture noise;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        noise.finish(log_, "audio");
        log_.warning(LogLine() << "no audio: " << SDL_GetError() << "; the game plays silently");
        waiting_.clear();
        clipsReady_ = true;
        return;
    }
    SDL_AudioSpec want{}, have{};
    want.freq = AudioMixer::kDefaultRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = &SdlAudio::callback;
    want.userdata = this;
    SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
    noise.finish(log_, "audio");
    if (device == 0) {
        log_.warning(LogLine() << "no audio device: " << SDL_GetError() << "; the game plays silently");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        waiting_.clear();
        clipsReady_ = true;
        return;
    }
    channels_ = have.channels > 0 ? have.channels : 1;
    rate_ = have.freq > 0 ? have.freq : AudioMixer::kDefaultRate;
    device_ = device; // from here on every use of the mixer holds the device's lock
    SDL_PauseAudioDevice(device_, 0);
    maker_ = std::thread([this, makeClips = std::move(makeClips)] {
        ClipCollector made(rate_);
        if (makeClips)
            makeClips(made);
        Locked lock(device_);
        for (auto& [name, samples] : made.clips)
            mixer_.addClip(name, std::move(samples));
        for (Waiting& w : waiting_)
            if (!w.voice)
                w.voice = mixer_.play(w.clip, w.volume, true, w.channel);
        clipsReady_ = true;
    });
}

SdlAudio::~SdlAudio() {
    if (maker_.joinable())
        maker_.join();
    if (device_) {
        SDL_CloseAudioDevice(device_);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

SdlAudio::Waiting* SdlAudio::waiting(VoiceId id) {
    if (id < kWaitingIds)
        return nullptr;
    for (Waiting& w : waiting_)
        if (w.id == id)
            return &w;
    return nullptr;
}

VoiceId SdlAudio::mixerVoice(VoiceId id) {
    if (id < kWaitingIds)
        return id;
    Waiting* w = waiting(id);
    return w ? w->voice : 0;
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
    if (started_ && !device_)
        return 0; // no device: the game plays silently
    Locked lock(device_);
    if (!clipsReady_.load() && !mixer_.hasClip(clip)) {
        if (!loop)
            return 0; // an effect before its clip is made: gone by the time it could play
        waiting_.push_back({nextWaiting_++, std::string(clip), volume, channel});
        return waiting_.back().id;
    }
    VoiceId voice = mixer_.play(clip, volume, loop, channel);
    if (!voice && std::find(unknownSaid_.begin(), unknownSaid_.end(), clip) == unknownSaid_.end()) {
        unknownSaid_.emplace_back(clip); // a gem chime every pickup must not fill the log
        log_.warning(LogLine() << "unknown sound: " << clip);
    }
    return voice;
}

bool SdlAudio::playing(VoiceId voice) const {
    Locked lock(device_);
    VoiceId v = const_cast<SdlAudio*>(this)->mixerVoice(voice);
    return v && mixer_.playing(v);
}

void SdlAudio::setVoiceVolume(VoiceId voice, float volume) {
    Locked lock(device_);
    if (Waiting* w = waiting(voice))
        w->volume = volume;
    if (VoiceId v = mixerVoice(voice))
        mixer_.setVoiceVolume(v, volume);
}

void SdlAudio::stop(VoiceId voice) {
    Locked lock(device_);
    if (VoiceId v = mixerVoice(voice))
        mixer_.stop(v);
    std::erase_if(waiting_, [voice](const Waiting& w) { return w.id == voice; });
}

void SdlAudio::stopAll() {
    Locked lock(device_);
    mixer_.stopAll();
    waiting_.clear();
}

void SdlAudio::callback(void* self, Uint8* stream, int len) {
    auto* audio = static_cast<SdlAudio*>(self);
    int frames = len / static_cast<int>(sizeof(float)) / audio->channels_;
    audio->mixer_.mix(reinterpret_cast<float*>(stream), frames, audio->channels_);
}

} // namespace tessaro::sdl
