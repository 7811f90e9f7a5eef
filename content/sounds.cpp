#include "content/sounds.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>

#include "foundations/names.hpp"
#include "platform/audio.hpp"

namespace tessaro::content {

namespace {

constexpr float kTau = 6.28318530718f;

// Equal temperament: 12 semitones double the frequency, so 12 gives 880 Hz and -12 gives 220 Hz.
float noteHz(float semitonesFromA4) {
    return 440.f * std::pow(2.f, semitonesFromA4 / 12.f);
}

enum class Timbre { Pluck, Pad, Bass, Lead, Bell };

// Notes into a clip of `length` samples, of which `out` holds the stretch from `from` on (the whole clip,
// or the part a stream renders); with wrap, what passes the clip's end continues at its start (seamless
// loops). A stretch holds exactly the samples of the whole clip there: each note adds to a sample in the
// same order.
struct Synth {
    float* out;
    size_t count; // samples in out
    float rate;
    bool wrap = false;
    size_t length = count; // of the whole clip
    size_t from = 0;       // where out starts in it

    Synth(std::vector<float>& whole, float r, bool w = false)
        : out(whole.data()), count(whole.size()), rate(r), wrap(w), length(whole.size()) {}
    Synth(float* stretch, size_t n, float r, size_t clipLength, size_t at)
        : out(stretch), count(n), rate(r), wrap(true), length(clipLength), from(at) {}

    // Adds sample(t) over `seconds` from `start`, t counting from the start; sample is a function of t.
    template <class Sample> void add(float start, float seconds, Sample sample) {
        size_t s0 = static_cast<size_t>(start * rate);
        size_t n = static_cast<size_t>(seconds * rate);
        // The note's samples i land at s0 + i - k * length on the k-th pass over the clip.
        for (size_t k = 0; k == 0 || (wrap && k * length < s0 + n); ++k) {
            size_t base = k * length;                      // the pass's start, in the note's terms
            size_t first = std::max(base + from, s0) - s0; // first i in the stretch
            size_t last = std::min({base + length, base + from + count, s0 + n}); // past the last, + s0
            for (size_t i = first; i + s0 < last; ++i)
                out[s0 + i - base - from] += sample(static_cast<float>(i) / rate);
        }
    }

    void note(float start, float length, float hz, float amp, Timbre timbre) {
        add(start, length, [&](float t) {
            float fade = 1.f - t / length; // every note ends at zero: no click
            float ph = kTau * hz * t;
            float s = 0;
            switch (timbre) {
            case Timbre::Pluck:
                s = (std::sin(ph) + 0.3f * std::sin(2 * ph) + 0.1f * std::sin(3 * ph)) * std::exp(-t * 5.f) *
                    std::min(1.f, t * 200.f);
                break;
            case Timbre::Pad:
                s = (std::sin(ph) + std::sin(ph * 1.005f) + 0.4f * std::sin(2 * ph * 0.998f)) * 0.5f *
                    std::min(1.f, t * 2.f);
                break;
            case Timbre::Bass:
                s = (std::sin(ph) + 0.25f * std::sin(2 * ph)) * std::min(1.f, t * 40.f) * std::exp(-t * 1.2f);
                break;
            case Timbre::Lead: {
                float tri = 2.f / 3.14159265f * std::asin(std::sin(ph));
                float vibrato = 1.f + 0.004f * std::sin(kTau * 5.f * t);
                s = (0.7f * tri + 0.3f * std::sin(ph * vibrato)) * std::min(1.f, t * 30.f) *
                    std::exp(-t * 1.5f);
                break;
            }
            case Timbre::Bell:
                s = (std::sin(ph) + 0.5f * std::sin(2.76f * ph) + 0.25f * std::sin(5.4f * ph)) *
                    std::exp(-t * 6.f) * std::min(1.f, t * 400.f);
                break;
            }
            return amp * s * fade;
        });
    }
    // A short noise burst (hi-hat, ticks), from a fixed generator so that every run sounds the same: the
    // generator and its filter step through every sample of the burst in order, written or not.
    void noise(float start, float seconds, float amp, uint32_t& seed, float brightness) {
        size_t s0 = static_cast<size_t>(start * rate);
        size_t n = static_cast<size_t>(seconds * rate);
        // A burst that misses the stretch (on this pass over the clip or, wrapping, the next) only moves
        // the generator on, by the steps it takes.
        auto touches = [&](size_t base) { return s0 < base + from + count && s0 + n > base + from; };
        if (!touches(0) && !(wrap && touches(length))) {
            size_t steps = wrap ? n : std::min(n, length > s0 ? length - s0 : 0);
            for (size_t i = 0; i < steps; ++i)
                seed = seed * 1664525u + 1013904223u;
            return;
        }
        float low = 0;
        for (size_t i = 0; i < n; ++i) {
            size_t at = s0 + i;
            if (at >= length) {
                if (!wrap)
                    break;
                at %= length;
            }
            seed = seed * 1664525u + 1013904223u;
            float white = static_cast<float>(seed >> 8) / 8388608.f - 1.f;
            low += brightness * (white - low);
            if (at >= from && at < from + count) {
                float t = static_cast<float>(i) / rate;
                out[at - from] += amp * (white - low) * std::exp(-t * 60.f) * (1.f - t / seconds);
            }
        }
    }
};

// Scales so that the loudest sample lands on peak: with a top of 1.6 and a peak of 0.8 every
// sample is halved.
void normalise(std::vector<float>& v, float peak) {
    float top = 0;
    for (float s : v)
        top = std::max(top, std::fabs(s));
    // A silent or empty buffer is left alone, as there is nothing to divide by.
    if (top > 0)
        for (float& s : v)
            s *= peak / top;
}

// Silence of the given length, cut down to whole samples: 2 s at 44100 Hz is 88200 zeros.
std::vector<float> seconds(float length, float rate) {
    return std::vector<float>(static_cast<size_t>(length * rate), 0.f);
}

// Bars of `beatsPerBar` beats; chords as semitones from A4; the arpeggio walks each chord.
struct Song {
    float bpm;
    int beatsPerBar;
    // The number of chords sets the length of the song. Each needs at least two notes, because the
    // pads read the first and the second.
    std::vector<std::vector<int>> chords; // one a bar
    std::vector<int> melody;              // one note a beat (semitones from A4), -99: rest
    Timbre arpeggio, lead;
    bool hats;
};

size_t songLength(const Song& song, float rate) {
    float bar = 60.f / song.bpm * static_cast<float>(song.beatsPerBar);
    return static_cast<size_t>(bar * static_cast<float>(song.chords.size()) * rate);
}

// The stretch of the song from `from` on, `count` samples, before its levelling.
void playSong(const Song& song, float rate, float* out, size_t count, size_t from) {
    float beat = 60.f / song.bpm;
    float bar = beat * static_cast<float>(song.beatsPerBar);
    std::fill(out, out + count, 0.f);
    Synth syn(out, count, rate, songLength(song, rate), from);
    uint32_t seed = 777;
    for (size_t b = 0; b < song.chords.size(); ++b) {
        const std::vector<int>& chord = song.chords[b];
        float t0 = bar * static_cast<float>(b);
        syn.note(t0, bar, noteHz(static_cast<float>(chord[0] - 24)), 0.5f, Timbre::Bass);
        syn.note(t0, bar, noteHz(static_cast<float>(chord[0] - 12)), 0.12f, Timbre::Pad);
        syn.note(t0, bar, noteHz(static_cast<float>(chord[1] - 12)), 0.1f, Timbre::Pad);
        int steps = song.beatsPerBar * 2;
        for (int i = 0; i < steps; ++i) {
            int note = chord[static_cast<size_t>(i) % chord.size()] + (i >= steps - 2 ? 12 : 0);
            syn.note(t0 + beat * 0.5f * static_cast<float>(i), beat * 0.9f, noteHz(static_cast<float>(note)),
                     0.16f, song.arpeggio);
            if (song.hats)
                syn.noise(t0 + beat * 0.5f * static_cast<float>(i), 0.05f, i % 2 ? 0.05f : 0.1f, seed, 0.3f);
        }
    }
    for (size_t i = 0; i < song.melody.size(); ++i)
        if (song.melody[i] > -99)
            syn.note(beat * static_cast<float>(i), beat * 1.8f, noteHz(static_cast<float>(song.melody[i])),
                     0.22f, song.lead);
}

// A music track made as it plays: its level found once (the loudest sample of a first pass, stretch by
// stretch), then any stretch played at that level. Nothing but the song and two numbers is kept.
class SongStream : public ClipStream {
  public:
    SongStream(const Song& song, float rate) : song_(song), rate_(rate), length_(songLength(song, rate)) {
        float top = 0;
        std::array<float, 4096> stretch;
        for (size_t at = 0; at < length_; at += stretch.size()) {
            size_t n = std::min(stretch.size(), length_ - at);
            playSong(song_, rate_, stretch.data(), n, at);
            for (size_t i = 0; i < n; ++i)
                top = std::max(top, std::fabs(stretch[i]));
        }
        top_ = top;
    }
    size_t frames() const override { return length_; }
    void render(size_t from, float* out, size_t n) const override {
        playSong(song_, rate_, out, n, from);
        if (top_ > 0) // as normalise() levels a whole clip
            for (size_t i = 0; i < n; ++i)
                out[i] *= kMusicPeak / top_;
    }

  private:
    const Song& song_;
    float rate_;
    size_t length_;
    float top_ = 0;
};

const std::vector<int> kRest(8, -99);

std::vector<int> melodyOf(std::initializer_list<std::vector<int>> bars) {
    std::vector<int> m;
    for (const auto& b : bars)
        m.insert(m.end(), b.begin(), b.end());
    return m;
}

// The three music tracks, by clip name.
const Song* songNamed(std::string_view name) {
    using namespace names::clip;
    static const std::pair<std::string_view, Song> kSongs[] = {
        // A major, brisk arpeggios: A, F#m, D, E twice, a tune the second time round.
        {musique1,
         {120,
          4,
          {{0, 4, 7}, {-3, 0, 4}, {-7, -3, 0}, {-5, -1, 2}, {0, 4, 7}, {-3, 0, 4}, {-7, -3, 0}, {-5, -1, 2}},
          melodyOf({kRest,
                    kRest,
                    kRest,
                    kRest,
                    {12, -99, 11, 9},
                    {7, -99, 9, -99},
                    {5, -99, 4, 2},
                    {4, -99, -99, -99}}),
          Timbre::Pluck,
          Timbre::Lead,
          false}},
        // D minor, slower: pads under a bell tune.
        {musique2,
         {96,
          4,
          {{-7, -4, 0},
           {-11, -7, -4},
           {-16, -12, -9},
           {-14, -10, -7},
           {-7, -4, 0},
           {-11, -7, -4},
           {-16, -12, -9},
           {-14, -10, -7}},
          melodyOf({{5, -99, 3, -99},
                    {1, -99, 0, -99},
                    {-4, -99, -2, 0},
                    {-2, -99, -99, -99},
                    {5, -99, 7, -99},
                    {8, -99, 7, 5},
                    {3, -99, 1, 0},
                    {-2, -99, -99, -99}}),
          Timbre::Bell,
          Timbre::Pluck,
          false}},
        // G major, fast, with hats: the track for long runs.
        {musique3,
         {132,
          4,
          {{-2, 2, 5},
           {-7, -3, 0},
           {-10, -7, -3},
           {-5, -2, 2},
           {-2, 2, 5},
           {-7, -3, 0},
           {-10, -7, -3},
           {-12, -8, -5}},
          melodyOf({{10, 10, 12, 14},
                    {12, -99, 10, -99},
                    {7, 9, 10, 9},
                    {7, -99, -99, -99},
                    {10, 10, 12, 14},
                    {15, -99, 14, 12},
                    {10, 9, 7, 5},
                    {7, -99, -99, -99}}),
          Timbre::Pluck,
          Timbre::Lead,
          true}},
    };
    for (const auto& [songName, song] : kSongs)
        if (songName == name)
            return &song;
    return nullptr;
}

} // namespace

std::vector<std::string_view> soundNames() {
    using namespace names::clip;
    // Each name here has its branch in makeSound; a new sound needs both, since a name without a
    // branch yields an empty buffer.
    return {splash, click, gem, gameOver, roulette, reward, musique1, musique2, musique3};
}

std::shared_ptr<const ClipStream> makeStream(std::string_view name, int rateHz) {
    const Song* song = songNamed(name);
    if (!song)
        return nullptr;
    return std::make_shared<SongStream>(*song, static_cast<float>(rateHz > 0 ? rateHz : 44100));
}

std::vector<float> makeSound(std::string_view name, int rateHz) {
    using namespace names::clip;
    float rate = static_cast<float>(rateHz > 0 ? rateHz : 44100);
    std::vector<float> out;
    if (const Song* song = songNamed(name))
        return SongStream(*song, rate).samples();
    if (name == click) {
        out = seconds(0.03f, rate);
        for (size_t i = 0; i < out.size(); ++i) {
            float t = static_cast<float>(i) / rate;
            out[i] = std::sin(kTau * 1800.f * t) * std::exp(-t * 160.f) * (1.f - t / 0.03f);
        }
    } else if (name == gem) {
        // Two rising notes: the pickup chime.
        out = seconds(0.3f, rate);
        Synth syn{out, rate};
        syn.note(0, 0.1f, 988.f, 1, Timbre::Bell);
        syn.note(0.07f, 0.23f, 1319.f, 1, Timbre::Bell);
    } else if (name == splash) {
        // Filtered noise with a falling tone: a soft whoosh.
        out = seconds(0.45f, rate);
        uint32_t seed = 12345;
        float low = 0;
        for (size_t i = 0; i < out.size(); ++i) {
            float t = static_cast<float>(i) / rate;
            seed = seed * 1664525u + 1013904223u;
            float white = static_cast<float>(seed >> 8) / 8388608.f - 1.f;
            low += (0.25f * std::exp(-t * 5.f) + 0.02f) * (white - low);
            float env = std::exp(-t * 7.f) * std::min(1.f, t * 200.f) * (1.f - t / 0.45f);
            out[i] = env * (0.9f * low + 0.15f * std::sin(kTau * (300.f - 250.f * t) * t));
        }
    } else if (name == gameOver) {
        // Three falling notes.
        out = seconds(1.2f, rate);
        Synth syn{out, rate};
        syn.note(0, 0.35f, noteHz(7), 1, Timbre::Lead);
        syn.note(0.25f, 0.35f, noteHz(3), 1, Timbre::Lead);
        syn.note(0.5f, 0.7f, noteHz(-2), 1, Timbre::Lead);
        syn.note(0.5f, 0.7f, noteHz(-14), 0.6f, Timbre::Bass);
    } else if (name == roulette) {
        // Ticks that slow down, like a strip coming to rest.
        out = seconds(2.f, rate);
        Synth syn{out, rate};
        uint32_t seed = 4242;
        float t = 0, gap = 0.05f;
        while (t < 1.9f) {
            syn.noise(t, 0.03f, 0.6f, seed, 0.6f);
            syn.note(t, 0.04f, 2200.f, 0.3f, Timbre::Bell);
            t += gap;
            gap *= 1.12f;
        }
    } else if (name == reward) {
        // A rising arpeggio and a held chord.
        out = seconds(1.4f, rate);
        Synth syn{out, rate};
        const int steps[] = {0, 4, 7, 12, 16};
        for (int i = 0; i < 5; ++i)
            syn.note(0.08f * static_cast<float>(i), 0.5f, noteHz(static_cast<float>(steps[i] + 3)), 0.7f,
                     Timbre::Bell);
        for (int n : {15, 19, 22})
            syn.note(0.4f, 1.f, noteHz(static_cast<float>(n)), 0.35f, Timbre::Pad);
    } else {
        return {};
    }
    normalise(out, kEffectPeak);
    return out;
}

void addGameSounds(AudioDevice& audio) {
    if (!audio.playsSamples())
        return;
    // The music tracks are most of the samples and a scene plays one of them: each is made when it is
    // first played, where the device can wait for it.
    for (std::string_view name : soundNames()) {
        if (songNamed(name))
            audio.addClipMaker(name, [name](int rate) { return makeStream(name, rate); });
        else
            audio.addClip(name, makeSound(name, audio.sampleRate()));
    }
}

} // namespace tessaro::content
