#include "platform/sdl/sdl_audio.hpp"

#include "platform/sdl/library_noise.hpp"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace tessaro::sdl {

namespace {
constexpr int kRate = 44100;
constexpr float kTau = 6.28318530718f;

float noteHz(int semitonesFromA4) {
    return 440.f * std::pow(2.f, static_cast<float>(semitonesFromA4) / 12.f);
}
} // namespace

std::vector<float> makeClip(const std::string& name, int rate) {
    std::vector<float> out;
    float fr = static_cast<float>(rate);
    if (name == "click") {
        // A short tick: a high tone that dies within 30 ms.
        out.resize(static_cast<size_t>(0.03f * fr));
        for (size_t i = 0; i < out.size(); ++i) {
            float t = static_cast<float>(i) / fr;
            out[i] = 0.5f * std::sin(kTau * 1800.f * t) * std::exp(-t * 160.f);
        }
    } else if (name == "coin") {
        // Two rising notes, the classic pickup chime.
        out.resize(static_cast<size_t>(0.28f * fr));
        for (size_t i = 0; i < out.size(); ++i) {
            float t = static_cast<float>(i) / fr;
            float f = t < 0.07f ? 988.f : 1319.f;
            float local = t < 0.07f ? t : t - 0.07f;
            float env = std::exp(-local * 14.f) * std::min(1.f, local * 400.f);
            float s = std::sin(kTau * f * t);
            out[i] = 0.35f * env * (s + 0.3f * std::sin(2 * kTau * f * t));
        }
    } else if (name == "splash") {
        // Filtered noise with a falling pitch: a soft whoosh. A fixed generator keeps it the same every run.
        out.resize(static_cast<size_t>(0.45f * fr));
        uint32_t seed = 12345;
        float low = 0;
        for (size_t i = 0; i < out.size(); ++i) {
            float t = static_cast<float>(i) / fr;
            seed = seed * 1664525u + 1013904223u;
            float noise = static_cast<float>(seed >> 8) / 8388608.f - 1.f;
            float cutoff = 0.25f * std::exp(-t * 5.f) + 0.02f;
            low += cutoff * (noise - low);
            float env = std::exp(-t * 7.f) * std::min(1.f, t * 200.f);
            out[i] = 0.9f * env * low + 0.15f * env * std::sin(kTau * (300.f - 250.f * t) * t);
        }
    } else if (name == "music") {
        // Eight seconds of soft arpeggios over four chords, at a low level; it loops seamlessly because
        // every note ends before the loop point.
        const float beat = 0.25f;
        const int chords[4][3] = {{0, 4, 7}, {-3, 0, 4}, {-7, -3, 0}, {-5, -1, 2}}; // A, F#m, D, E (from A4)
        out.assign(static_cast<size_t>(8.f * fr), 0.f);
        for (int bar = 0; bar < 4; ++bar)
            for (int step = 0; step < 8; ++step) {
                int note = chords[bar][step % 3] + (step >= 6 ? 12 : 0) - 12;
                float f = noteHz(note);
                float start = static_cast<float>(bar * 8 + step) * beat;
                size_t s0 = static_cast<size_t>(start * fr);
                size_t len = static_cast<size_t>(beat * 1.6f * fr);
                for (size_t i = 0; i < len && s0 + i < out.size(); ++i) {
                    float t = static_cast<float>(i) / fr;
                    float env = std::min(1.f, t * 60.f) * std::exp(-t * 4.f) * (1.f - t / (beat * 1.6f));
                    out[s0 + i] +=
                        0.09f * env * (std::sin(kTau * f * t) + 0.25f * std::sin(kTau * 2 * f * t));
                }
                // The root one octave down, held for the bar.
                if (step == 0) {
                    float fb = noteHz(chords[bar][0] - 24);
                    size_t blen = static_cast<size_t>(2.f * fr);
                    for (size_t i = 0; i < blen && s0 + i < out.size(); ++i) {
                        float t = static_cast<float>(i) / fr;
                        float env = std::min(1.f, t * 20.f) * (1.f - t / 2.f);
                        out[s0 + i] += 0.07f * env * std::sin(kTau * fb * t);
                    }
                }
            }
    }
    return out;
}

SdlAudio::SdlAudio(Log& log) : log_(log) {
    // The sound library complains on stderr when there is no sound card: that goes to the log.
    StderrCapture noise;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        noise.finish(log_, "audio");
        log_.warning(LogLine() << "no audio: " << SDL_GetError() << "; the game plays silently");
        return;
    }
    SDL_AudioSpec want{}, have{};
    want.freq = kRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = &SdlAudio::callback;
    want.userdata = this;
    for (const char* name : {"splash", "click", "coin", "music"})
        clips_[name] = makeClip(name, kRate);
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
    noise.finish(log_, "audio");
    if (device_ == 0) {
        log_.warning(LogLine() << "no audio device: " << SDL_GetError() << "; the game plays silently");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    channels_ = have.channels > 0 ? have.channels : 1;
    SDL_PauseAudioDevice(device_, 0);
}

SdlAudio::~SdlAudio() {
    if (device_) {
        SDL_CloseAudioDevice(device_);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

void SdlAudio::setListenerVolume(float volume) {
    volume_.store(volume < 0 ? 0 : (volume > 1 ? 1 : volume));
}

void SdlAudio::play(std::string_view clip, float volume, bool loop) {
    if (!device_)
        return;
    auto it = clips_.find(clip);
    if (it == clips_.end()) {
        log_.warning(LogLine() << "unknown sound: " << clip);
        return;
    }
    SDL_LockAudioDevice(device_);
    // A free voice, or else the one nearest its end (never a looping one while others exist).
    int pick = -1;
    size_t bestLeft = SIZE_MAX;
    for (int i = 0; i < kMaxVoices; ++i) {
        Voice& v = voices_[i];
        if (!v.clip) {
            pick = i;
            break;
        }
        size_t left = v.loop ? SIZE_MAX - 1 : v.clip->size() - v.position;
        if (left < bestLeft) {
            bestLeft = left;
            pick = i;
        }
    }
    if (pick >= 0)
        voices_[pick] = {&it->second, 0, volume < 0 ? 0 : volume, loop};
    SDL_UnlockAudioDevice(device_);
}

void SdlAudio::stopAll() {
    if (!device_)
        return;
    SDL_LockAudioDevice(device_);
    for (Voice& v : voices_)
        v = {};
    SDL_UnlockAudioDevice(device_);
}

void SdlAudio::callback(void* self, Uint8* stream, int len) {
    auto* audio = static_cast<SdlAudio*>(self);
    int frames = len / static_cast<int>(sizeof(float)) / audio->channels_;
    audio->mix(reinterpret_cast<float*>(stream), frames);
}

void SdlAudio::mix(float* out, int frames) {
    std::memset(out, 0, sizeof(float) * static_cast<size_t>(frames) * static_cast<size_t>(channels_));
    float master = volume_.load();
    for (Voice& v : voices_) {
        if (!v.clip || v.clip->empty()) {
            v.clip = nullptr;
            continue;
        }
        const std::vector<float>& c = *v.clip;
        float g = v.volume * master;
        for (int f = 0; f < frames; ++f) {
            if (v.position >= c.size()) {
                if (!v.loop) {
                    v.clip = nullptr;
                    break;
                }
                v.position = 0;
            }
            float s = c[v.position++] * g;
            for (int ch = 0; ch < channels_; ++ch)
                out[f * channels_ + ch] += s;
        }
    }
    for (int i = 0; i < frames * channels_; ++i)
        out[i] = out[i] > 1 ? 1 : (out[i] < -1 ? -1 : out[i]);
}

} // namespace tessaro::sdl
