/*
 * Plays named clips through a fixed array of voices: play() gives a clip to a voice, and mix()
 * advances the voices in use and sums them into the output. A null clip pointer marks a voice as
 * free, so resetting it to {} is how it ends. Voices point into the clips_ map, whose entries keep
 * their address as others are added. Nothing here locks, so the caller must keep other calls from
 * overlapping mix().
 */
#include "platform/audio_mixer.hpp"

#include <algorithm>
#include <cstring>

namespace tessaro {

std::vector<float> ClipStream::samples() const {
    std::vector<float> out(frames());
    render(0, out.data(), out.size());
    return out;
}

void AudioMixer::addClip(std::string_view name, std::vector<float> samples) {
    put(name, {std::move(samples), nullptr});
}

void AudioMixer::addClip(std::string_view name, std::shared_ptr<const ClipStream> stream) {
    put(name, {{}, std::move(stream)});
}

void AudioMixer::put(std::string_view name, Clip clip) {
    auto it = clips_.find(name);
    if (it != clips_.end()) {
        // A voice may be reading the old samples: stop those first.
        for (Voice& v : voices_)
            if (v.clip == &it->second)
                v = {};
        it->second = std::move(clip);
    } else {
        clips_.emplace(std::string(name), std::move(clip));
    }
}

// The id of a voice that has ended or been taken over matches nothing, so a late stop() or volume
// change has no effect.
AudioMixer::Voice* AudioMixer::find(VoiceId id) {
    if (id == 0)
        return nullptr;
    for (Voice& v : voices_)
        if (v.clip && v.id == id)
            return &v;
    return nullptr;
}

VoiceId AudioMixer::play(std::string_view clip, float volume, bool loop, AudioChannel channel) {
    auto it = clips_.find(clip);
    if (it == clips_.end() || it->second.frames() == 0)
        return 0;
    Voice* pick = nullptr;
    size_t bestLeft = SIZE_MAX;
    for (Voice& v : voices_) {
        if (!v.clip) {
            pick = &v;
            break;
        }
        // SIZE_MAX - 1 ranks loops last yet still below the starting bestLeft, so a voice is found
        // even when all loop.
        size_t left = v.loop ? SIZE_MAX - 1 : v.clip->frames() - v.position;
        if (left < bestLeft) {
            bestLeft = left;
            pick = &v;
        }
    }
    VoiceId id = nextId_++;
    // 0 means no voice, so the counter skips it on wrapping.
    if (nextId_ == 0)
        nextId_ = 1;
    *pick = {&it->second, 0, clampVolume(volume), loop, channel, id};
    return id;
}

void AudioMixer::setVoiceVolume(VoiceId voice, float volume) {
    if (Voice* v = find(voice))
        v->volume = clampVolume(volume);
}

void AudioMixer::stop(VoiceId voice) {
    if (Voice* v = find(voice))
        *v = {};
}

void AudioMixer::stopAll() {
    for (Voice& v : voices_)
        v = {};
}

bool AudioMixer::playing(VoiceId voice) const {
    for (const Voice& v : voices_)
        if (v.clip && v.id == voice)
            return true;
    return false;
}

void AudioMixer::mix(float* out, int frames, int channels) {
    if (frames <= 0 || channels <= 0)
        return;
    size_t total = static_cast<size_t>(frames) * static_cast<size_t>(channels);
    std::memset(out, 0, sizeof(float) * total);
    for (Voice& v : voices_) {
        if (!v.clip)
            continue;
        const Clip& c = *v.clip;
        const size_t length = c.frames();
        float gain = v.volume * channels_[static_cast<size_t>(v.channel)] * listener_;
        // Stretch by stretch: to the clip's end, and for a stream what its buffer holds.
        for (size_t f = 0; f < static_cast<size_t>(frames);) {
            if (v.position >= length) {
                if (!v.loop) {
                    v = {};
                    break;
                }
                v.position = 0;
            }
            // A loop of 1000 samples at position 900, asked for 256 frames, gives 100, restarts
            // and gives 156. play() refuses empty clips, so each pass moves forward.
            size_t n = std::min(static_cast<size_t>(frames) - f, length - v.position);
            const float* from = c.samples.data() + v.position;
            if (c.stream) {
                n = std::min(n, streamed_.size());
                c.stream->render(v.position, streamed_.data(), n);
                from = streamed_.data();
            }
            for (size_t i = 0; i < n; ++i) {
                float s = from[i] * gain;
                for (int ch = 0; ch < channels; ++ch)
                    out[(f + i) * static_cast<size_t>(channels) + static_cast<size_t>(ch)] += s;
            }
            v.position += n;
            f += n;
        }
    }
    // Clipped only after the full sum: 0.8 + 0.8 - 0.7 stays 0.9, where clipping along the way
    // would give 0.3.
    for (size_t i = 0; i < total; ++i)
        out[i] = out[i] > 1 ? 1 : (out[i] < -1 ? -1 : out[i]);
}

} // namespace tessaro
