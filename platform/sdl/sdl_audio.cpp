/*
 * Plays the game's sounds through an SDL audio device while a second thread makes the clips, so
 * the caller of start() does not wait for them. The game's calls and the maker thread change the
 * mixer under the device's lock, and SDL's callback mixes from it. When play() is asked for a clip
 * still to come, an effect is dropped, while a loop leaves a record in waiting_ that the maker
 * thread later turns into a mixer voice. Names of clips to make travel to that thread through
 * asks_, whose mutex is taken inside the device's lock.
 */
#include "platform/sdl/sdl_audio.hpp"

#include "platform/sdl/library_noise.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <utility>

namespace tessaro::sdl {

namespace {

// What the clip maker hands over, kept until it is done: no lock is held while the clips are made.
class ClipCollector : public AudioDevice {
  public:
    explicit ClipCollector(int rate) : rate_(rate) {}
    std::vector<std::pair<std::string, std::vector<float>>> clips;
    std::map<std::string, AudioDevice::ClipMaker, std::less<>> makers;

    // The opened device's rate, so what the clip maker produces needs no resampling later.
    int sampleRate() const override { return rate_; }
    void addClip(std::string_view name, std::vector<float> samples) override {
        clips.emplace_back(std::string(name), std::move(samples));
    }
    void addClipMaker(std::string_view name, ClipMaker make) override {
        makers.insert_or_assign(std::string(name), std::move(make));
    }
    void setListenerVolume(float) override {}
    float listenerVolume() const override { return 1; }
    void setChannelVolume(AudioChannel, float) override {}
    float channelVolume(AudioChannel) const override { return 1; }
    // Nothing sounds through the collector: 0 is the id for no voice.
    VoiceId play(std::string_view, float, bool, AudioChannel) override { return 0; }
    void setVoiceVolume(VoiceId, float) override {}
    void stop(VoiceId) override {}
    void stopAll() override {}

  private:
    int rate_;
};

// Length for the log, to a tenth of a second: 70000 frames at 44100 Hz are 1.587 s, given as 1.6.
double secondsOf(size_t frames, int rate) {
    return std::round(static_cast<double>(frames) / rate * 10) / 10;
}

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
        // No clip will ever be made now, so the waiting loops are dropped, and clipsReady_ is set
        // or a caller polling it would wait for good.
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
    // The device may open with another channel count than the two asked for. The callback divides
    // by channels_, so it is set, and kept above zero, before the device is unpaused.
    channels_ = have.channels > 0 ? have.channels : 1;
    rate_ = have.freq > 0 ? have.freq : AudioMixer::kDefaultRate;
    device_ = device; // from here on every use of the mixer holds the device's lock
    SDL_PauseAudioDevice(device_, 0);
    // Started last, since the thread reads rate_ and locks device_ from its first steps.
    maker_ = std::thread([this, makeClips = std::move(makeClips)] { this->makeClips(makeClips); });
}

void SdlAudio::makeClips(const std::function<void(AudioDevice&)>& makeClips) {
    ClipCollector made(rate_);
    if (makeClips)
        makeClips(made);
    size_t frames = 0;
    for (const auto& clip : made.clips)
        frames += clip.second.size();
    const size_t madeCount = made.clips.size();
    size_t toMake = 0;
    // Needs no lock: after this only the maker thread touches makers_, while other threads look at
    // toMake_.
    makers_ = std::move(made.makers);
    {
        Locked lock(device_);
        for (auto& [name, samples] : made.clips)
            mixer_.addClip(name, std::move(samples));
        // A name given both as samples and as a maker keeps its samples, and its maker is never
        // asked.
        for (const auto& maker : makers_)
            if (!mixer_.hasClip(maker.first))
                toMake_.emplace(maker.first, false);
        // Set before the loop below, because coming() answers without queueing anything while this
        // is false. As play() holds the same lock, a loop is either in waiting_ by now or will
        // find toMake_ filled.
        clipsReady_ = true;
        for (Waiting& w : waiting_)
            if (!w.voice && mixer_.hasClip(w.clip))
                w.voice = mixer_.play(w.clip, w.volume, true, w.channel);
            else if (!w.voice)
                coming(w.clip); // a maker's clip: asked now
        toMake = toMake_.size();
    }
    log_.info(LogLine() << "sound: " << static_cast<int64_t>(madeCount) << " clips made ("
                        << secondsOf(frames, rate_) << " s at " << rate_ << " Hz), "
                        << static_cast<int64_t>(toMake) << " to make when first played");
    for (;;) {
        std::string name;
        {
            std::unique_lock lock(asksMutex_);
            // The queue is looked at before closing_, so an empty queue after the wait can only
            // mean the end, and names asked before closing are still made.
            asked_.wait(lock, [this] { return !asks_.empty() || closing_; });
            if (asks_.empty())
                return;
            name = std::move(asks_.front());
            asks_.erase(asks_.begin());
        }
        auto maker = makers_.find(name);
        if (maker == makers_.end() || !maker->second)
            continue;
        // Made with no lock held, so mixing and the game's calls go on however long the maker
        // takes.
        std::shared_ptr<const ClipStream> stream = maker->second(rate_);
        maker->second = nullptr; // made once
        const size_t length = stream ? stream->frames() : 0;
        {
            Locked lock(device_);
            handOver(name, std::move(stream));
        }
        log_.info(LogLine() << "sound: " << name << " made when first played (" << secondsOf(length, rate_)
                            << " s)");
    }
}

// Call with the device's lock held. For a maker's clip the first call sets its flag and queues the
// name; a second call finds the flag set and returns true without queueing again. False means the
// clip is in the mixer already or was never given.
bool SdlAudio::coming(std::string_view clip) {
    if (!clipsReady_.load())
        return true;
    auto it = toMake_.find(clip);
    if (it == toMake_.end())
        return false;
    if (!it->second) {
        it->second = true;
        {
            std::lock_guard lock(asksMutex_);
            asks_.emplace_back(clip);
        }
        asked_.notify_one();
    }
    return true;
}

// Adding the clip, taking it off toMake_ and starting its loops happen under one lock, so play()
// never sees the clip as neither coming nor there. A null stream still leaves toMake_, so later
// calls stop waiting for it.
void SdlAudio::handOver(const std::string& name, std::shared_ptr<const ClipStream> stream) {
    if (stream)
        mixer_.addClip(name, std::move(stream));
    if (auto it = toMake_.find(name); it != toMake_.end())
        toMake_.erase(it);
    for (Waiting& w : waiting_)
        if (!w.voice && w.clip == name)
            w.voice = mixer_.play(w.clip, w.volume, true, w.channel);
}

SdlAudio::~SdlAudio() {
    {
        // Set under the mutex, or the maker thread could test closing_ just before the change and
        // then sleep through the notification.
        std::lock_guard lock(asksMutex_);
        closing_ = true;
    }
    asked_.notify_one();
    // Joined before the device closes, as the thread still locks the device to hand over clips.
    // Closing then ends the callback before the mixer is destroyed.
    if (maker_.joinable())
        maker_.join();
    if (device_) {
        SDL_CloseAudioDevice(device_);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

// Ids from kWaitingIds up belong to waiting_, lower ones to the mixer: 5 gives null at once,
// 0x80000001 is searched for. The pointer holds only until waiting_ changes, so keep the device's
// lock while using it.
SdlAudio::Waiting* SdlAudio::waiting(VoiceId id) {
    if (id < kWaitingIds)
        return nullptr;
    for (Waiting& w : waiting_)
        if (w.id == id)
            return &w;
    return nullptr;
}

// Gives 0 for a loop that has not started yet or was stopped, which callers take as nothing to do.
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
    // Before start() there is no device either, but then the call goes on, so that a loop can wait
    // for its clip.
    if (started_ && !device_)
        return 0; // no device: the game plays silently
    Locked lock(device_);
    if (!mixer_.hasClip(clip) && coming(clip)) {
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

bool SdlAudio::hasClip(std::string_view clip) const {
    Locked lock(device_);
    return mixer_.hasClip(clip);
}

bool SdlAudio::playing(VoiceId voice) const {
    Locked lock(device_);
    // The cast is needed only because the lookup is not const; it changes nothing. A loop still
    // waiting for its clip counts as not playing.
    VoiceId v = const_cast<SdlAudio*>(this)->mixerVoice(voice);
    return v && mixer_.playing(v);
}

void SdlAudio::setVoiceVolume(VoiceId voice, float volume) {
    Locked lock(device_);
    // Kept in the record too, so a loop whose volume changes while it waits starts at the new one.
    if (Waiting* w = waiting(voice))
        w->volume = volume;
    if (VoiceId v = mixerVoice(voice))
        mixer_.setVoiceVolume(v, volume);
}

void SdlAudio::stop(VoiceId voice) {
    Locked lock(device_);
    // The mixer's voice is looked up before the record goes, since the record alone links the two.
    // Erasing it also keeps a loop that has not started from starting later.
    if (VoiceId v = mixerVoice(voice))
        mixer_.stop(v);
    std::erase_if(waiting_, [voice](const Waiting& w) { return w.id == voice; });
}

void SdlAudio::stopAll() {
    Locked lock(device_);
    mixer_.stopAll();
    waiting_.clear();
}

// SDL holds the device's lock during this call, so it takes none. The length is in bytes: 8192
// bytes in stereo are 2048 floats, or 1024 frames.
void SdlAudio::callback(void* self, Uint8* stream, int len) {
    auto* audio = static_cast<SdlAudio*>(self);
    int frames = len / static_cast<int>(sizeof(float)) / audio->channels_;
    audio->mixer_.mix(reinterpret_cast<float*>(stream), frames, audio->channels_);
}

} // namespace tessaro::sdl
