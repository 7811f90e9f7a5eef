#pragma once
// The mix of the game's sounds: clips of mono samples, a fixed set of voices playing them on the effects
// or the music channel, and three volumes (listener, effects, music). Plain code with no device: the SDL
// back end calls mix() from its audio thread under its lock, tests call it directly.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tessaro {

enum class AudioChannel : uint8_t { Effects, Music };
inline constexpr size_t kAudioChannelCount = 2;

using VoiceId = uint32_t; // 0: no voice

// A voice handle that a copy of its owner does not share (see NotCopied).
struct VoiceIdHolder {
    VoiceId id = 0;
};

// A clip whose samples are made as it plays, not kept: frames() long, render() writing any stretch of it.
// Rendered in the mixer's thread (the audio thread), so it allocates nothing and keeps no state.
class ClipStream {
  public:
    virtual ~ClipStream() = default;
    virtual size_t frames() const = 0;
    // Writes the samples from..from+n, within the clip.
    virtual void render(size_t from, float* out, size_t n) const = 0;
    std::vector<float> samples() const; // the whole clip
};

class AudioMixer {
  public:
    static constexpr int kDefaultRate = 44100;
    static constexpr int kMaxVoices = 16;

    void addClip(std::string_view name, std::vector<float> samples);
    void addClip(std::string_view name, std::shared_ptr<const ClipStream> stream);
    bool hasClip(std::string_view name) const { return clips_.find(name) != clips_.end(); }
    // A free voice, or else the one nearest its end (a looping one only when all loop). 0: unknown clip.
    VoiceId play(std::string_view clip, float volume, bool loop, AudioChannel channel);
    void setVoiceVolume(VoiceId voice, float volume);
    void stop(VoiceId voice);
    void stopAll();
    bool playing(VoiceId voice) const;

    void setListenerVolume(float v) { listener_ = clampVolume(v); }
    float listenerVolume() const { return listener_; }
    void setChannelVolume(AudioChannel c, float v) { channels_[static_cast<size_t>(c)] = clampVolume(v); }
    float channelVolume(AudioChannel c) const { return channels_[static_cast<size_t>(c)]; }

    // Writes `frames` interleaved frames of `channels` samples (the mono mix on each), clipped to [-1, 1].
    void mix(float* out, int frames, int channels);

  private:
    struct Clip {
        std::vector<float> samples;
        std::shared_ptr<const ClipStream> stream; // else the samples
        size_t frames() const { return stream ? stream->frames() : samples.size(); }
    };
    struct Voice {
        const Clip* clip = nullptr;
        size_t position = 0;
        float volume = 0;
        bool loop = false;
        AudioChannel channel = AudioChannel::Effects;
        VoiceId id = 0;
    };
    static float clampVolume(float v) { return v > 0 ? (v < 1 ? v : 1) : 0; } // NaN counts as 0
    Voice* find(VoiceId id);
    void put(std::string_view name, Clip clip);
    std::map<std::string, Clip, std::less<>> clips_;
    std::array<float, 512> streamed_{}; // a stream's stretch, rendered to be mixed
    std::array<Voice, kMaxVoices> voices_{};
    std::array<float, kAudioChannelCount> channels_{1, 1};
    float listener_ = 1;
    VoiceId nextId_ = 1;
};

} // namespace tessaro
