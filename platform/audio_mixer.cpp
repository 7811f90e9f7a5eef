/*
 * Mixes mono clips through a fixed set of voice slots. A slot with a null clip is free: play fills
 * one, mix advances it and frees it when a one-shot ends. Voices point straight into the clip map,
 * so replacing a clip has to stop its voices first.
 */
#include "platform/audio_mixer.hpp"

#include <cstring>

namespace tessaro {

void AudioMixer::addClip(std::string_view name, std::vector<float> samples) {
    auto it = clips_.find(name);
    if (it != clips_.end()) {
        // A voice may be reading the old samples: stop those first.
        for (Voice& v : voices_)
            if (v.clip == &it->second)
                v = {};
        it->second = std::move(samples);
    } else {
        // Map nodes do not move, so adding a clip leaves the pointers held by voices valid.
        clips_.emplace(std::string(name), std::move(samples));
    }
}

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
    if (it == clips_.end() || it->second.empty())
        return 0;
    Voice* pick = nullptr;
    size_t bestLeft = SIZE_MAX;
    for (Voice& v : voices_) {
        if (!v.clip) {
            pick = &v;
            break;
        }
        // A looping voice ranks one below the starting value of bestLeft, so it can still be
        // picked when all slots loop; pick is therefore never null after the search.
        size_t left = v.loop ? SIZE_MAX - 1 : v.clip->size() - v.position;
        if (left < bestLeft) {
            bestLeft = left;
            pick = &v;
        }
    }
    VoiceId id = nextId_++;
    // On wrap-around 0 is skipped, as it means no voice.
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
        const std::vector<float>& c = *v.clip;
        float gain = v.volume * channels_[static_cast<size_t>(v.channel)] * listener_;
        for (int f = 0; f < frames; ++f) {
            // Checked before each read, so a loop wraps in the middle of a block without a gap.
            if (v.position >= c.size()) {
                if (!v.loop) {
                    v = {};
                    break;
                }
                v.position = 0;
            }
            float s = c[v.position++] * gain;
            for (int ch = 0; ch < channels; ++ch)
                out[static_cast<size_t>(f) * static_cast<size_t>(channels) + static_cast<size_t>(ch)] += s;
        }
    }
    // Clipped after all voices are summed: 0.8 and 0.7 together go out as 1.
    for (size_t i = 0; i < total; ++i)
        out[i] = out[i] > 1 ? 1 : (out[i] < -1 ? -1 : out[i]);
}

} // namespace tessaro
