// The game's own sounds: every clip is made, deterministic and levelled, the tracks loop smoothly, and in
// the mix the music sits under the effects and follows its own volume.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "content/sounds.hpp"
#include "foundations/names.hpp"
#include "platform/audio.hpp"
#include "platform/headless/recording_audio.hpp"

using namespace tessaro;

namespace {

constexpr int kRate = 22050; // half the device rate: the same shapes, twice as fast to make

float peak(const std::vector<float>& v) {
    float p = 0;
    for (float s : v)
        p = std::max(p, std::fabs(s));
    return p;
}

bool isMusic(std::string_view name) {
    return name.starts_with("musique");
}

TEST(Sounds, EveryClipIsMadeLevelledAndTheSameEachTime) {
    auto names = content::soundNames();
    ASSERT_EQ(names.size(), 9u);
    for (std::string_view name : names) {
        std::vector<float> a = content::makeSound(name, kRate);
        ASSERT_FALSE(a.empty()) << name;
        EXPECT_TRUE(std::all_of(a.begin(), a.end(), [](float s) { return std::isfinite(s); })) << name;
        EXPECT_NEAR(peak(a), isMusic(name) ? content::kMusicPeak : content::kEffectPeak, 1e-5) << name;
        EXPECT_EQ(a, content::makeSound(name, kRate)) << name;
    }
    EXPECT_TRUE(content::makeSound("no such sound", kRate).empty());
}

TEST(Sounds, TracksLastSeveralSecondsAndLoopWithoutAJump) {
    for (const char* name : {names::clip::musique1, names::clip::musique2, names::clip::musique3}) {
        std::vector<float> t = content::makeSound(name, kRate);
        EXPECT_GT(t.size(), static_cast<size_t>(10 * kRate)) << name;
        // Notes that pass the end carry on at the start, so the loop point is no louder a step than any.
        float jump = std::fabs(t.front() - t.back());
        float typical = 0;
        for (size_t i = 1; i < t.size(); ++i)
            typical = std::max(typical, std::fabs(t[i] - t[i - 1]));
        EXPECT_LE(jump, typical) << name;
    }
}

TEST(Sounds, TheMusicPlaysUnderTheEffectsOnItsOwnVolume) {
    RecordingAudio audio;
    audio.keepSamples(true);
    content::addGameSounds(audio);
    auto render = [&](int frames) {
        std::vector<float> out(static_cast<size_t>(frames));
        audio.render(out.data(), frames, 1);
        return out;
    };
    const int window = audio.sampleRate() / 4;
    VoiceId track = audio.play(names::clip::musique1, 1, true, AudioChannel::Music);
    std::vector<float> musicAlone = render(window);
    EXPECT_GT(peak(musicAlone), 0.05f);
    EXPECT_LE(peak(musicAlone), content::kMusicPeak + 1e-6f);
    audio.stop(track);
    audio.play(names::clip::gem, 1, false, AudioChannel::Effects);
    EXPECT_NEAR(peak(render(window)), content::kEffectPeak, 1e-5);
    audio.stopAll();

    // At half the music volume the music is half as loud; with the music channel at 0 only the effect
    // is heard, sample for sample.
    track = audio.play(names::clip::musique1, 1, true, AudioChannel::Music);
    audio.setChannelVolume(AudioChannel::Music, 0.5f);
    std::vector<float> half = render(window);
    for (size_t i = 0; i < half.size(); i += 97)
        ASSERT_NEAR(half[i], musicAlone[i] * 0.5f, 1e-6) << i;
    audio.stop(track);
    audio.setChannelVolume(AudioChannel::Music, 0);
    audio.play(names::clip::musique2, 1, true, AudioChannel::Music);
    audio.play(names::clip::gem, 1, false, AudioChannel::Effects);
    std::vector<float> effectOnly = render(window);
    audio.stopAll();
    audio.play(names::clip::gem, 1, false, AudioChannel::Effects);
    EXPECT_EQ(render(window), effectOnly);
    // The sound switch silences everything.
    audio.setListenerVolume(0);
    audio.play(names::clip::reward, 1, false, AudioChannel::Effects);
    EXPECT_EQ(peak(render(window)), 0.f);
}

// The music tracks are most of the samples and a scene plays one: a device that can wait for a clip gets
// each track as a way to make its stream, and only the effects made. A stream rendered in stretches of
// any size, across its loop point too, gives makeSound's samples.
TEST(Sounds, TheTracksAreGivenAsStreamsThatPlayTheirSamplesAndTheEffectsAsSamples) {
    struct Sorting : RecordingAudio {
        std::vector<std::string> samples;
        std::map<std::string, ClipMaker> makers;
        void addClip(std::string_view name, std::vector<float>) override { samples.emplace_back(name); }
        void addClipMaker(std::string_view name, ClipMaker make) override {
            makers.emplace(std::string(name), std::move(make));
        }
    } device;
    device.keepSamples(true);
    content::addGameSounds(device);
    std::vector<std::string> music, effects;
    for (std::string_view name : content::soundNames())
        (isMusic(name) ? music : effects).emplace_back(name);
    EXPECT_EQ(device.samples, effects);
    ASSERT_EQ(device.makers.size(), music.size());
    for (const std::string& track : music) {
        ASSERT_TRUE(device.makers.contains(track)) << track;
        std::shared_ptr<const ClipStream> stream = device.makers[track](kRate);
        ASSERT_TRUE(stream) << track;
        const std::vector<float> whole = content::makeSound(track, kRate);
        ASSERT_EQ(stream->frames(), whole.size()) << track;
        for (size_t stretch : {size_t{777}, size_t{4096}, size_t{40000}}) {
            std::vector<float> played(whole.size() + stretch); // once round and into the loop again
            for (size_t at = 0; at < played.size(); at += stretch) {
                size_t from = at % whole.size();
                size_t n = std::min({stretch, played.size() - at, whole.size() - from});
                stream->render(from, played.data() + at, n);
                if (n < stretch && at + n < played.size()) { // the loop point: on from the start
                    stream->render(0, played.data() + at + n, std::min(stretch - n, played.size() - at - n));
                }
            }
            for (size_t i = 0; i < played.size(); ++i)
                ASSERT_EQ(played[i], whole[i % whole.size()])
                    << track << " stretch " << stretch << " at " << i;
        }
    }
    EXPECT_EQ(content::makeStream(names::clip::gem, kRate), nullptr);
}

} // namespace
