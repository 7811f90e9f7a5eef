// The mix: voices on two channels, three volumes multiplied, loops, stops and voice stealing.
#include <gtest/gtest.h>

#include "platform/audio.hpp"

using namespace tessaro;

namespace {

std::vector<float> flat(size_t n, float v) {
    return std::vector<float>(n, v);
}

// Mixes the given number of stereo frames, at least 1, and returns the last one. Voices move
// forward with each call, so successive calls hear later parts of a clip.
float first(AudioMixer& m, int frames = 1) {
    std::vector<float> out(static_cast<size_t>(frames) * 2);
    m.mix(out.data(), frames, 2);
    EXPECT_EQ(out[0], out[1]); // the mono mix on both channels
    return out[static_cast<size_t>(frames - 1) * 2];
}

TEST(AudioMixer, ChannelListenerAndVoiceVolumesMultiply) {
    AudioMixer m;
    m.addClip("fx", flat(100, 0.5f));
    m.addClip("song", flat(100, 0.4f));
    m.play("fx", 1, false, AudioChannel::Effects);
    VoiceId song = m.play("song", 1, true, AudioChannel::Music);
    m.setChannelVolume(AudioChannel::Music, 0.5f);
    // 0.5 from the effect plus 0.4 x 0.5 = 0.2 from the music.
    EXPECT_FLOAT_EQ(first(m), 0.5f + 0.2f);
    m.setChannelVolume(AudioChannel::Effects, 0);
    EXPECT_FLOAT_EQ(first(m), 0.2f);
    m.setVoiceVolume(song, 0.5f);
    // 0.4 x 0.5 for the channel x 0.5 for the voice = 0.1.
    EXPECT_FLOAT_EQ(first(m), 0.1f);
    m.setListenerVolume(0);
    EXPECT_EQ(first(m), 0.f);
    m.setListenerVolume(2); // volumes stay within 0 and 1; the sum is clipped
    m.setChannelVolume(AudioChannel::Effects, 1);
    m.addClip("loud", flat(100, 0.9f));
    m.play("loud", 1, false, AudioChannel::Effects);
    // The listener volume of 2 counts as 1; 0.5 + 0.1 + 0.9 = 1.5 is then cut to 1.
    EXPECT_EQ(first(m), 1.f);
}

TEST(AudioMixer, OneShotsEndLoopsWrapAndStopsStop) {
    AudioMixer m;
    m.addClip("a", flat(10, 0.5f));
    VoiceId shot = m.play("a", 1, false, AudioChannel::Effects);
    VoiceId loop = m.play("a", 1, true, AudioChannel::Music);
    // The 25th frame is sample 24, so the loop is at 24 - 20 = 4 in its third pass; both voices
    // together would give 1.
    EXPECT_FLOAT_EQ(first(m, 25), 0.5f); // frame 25: the shot is over, the loop plays on
    EXPECT_FALSE(m.playing(shot));
    EXPECT_TRUE(m.playing(loop));
    m.stop(loop);
    EXPECT_EQ(first(m), 0.f);
    // An unknown clip yields id 0, which stands for no voice.
    EXPECT_EQ(m.play("missing", 1, false, AudioChannel::Effects), 0u);
}

TEST(AudioMixer, AFullMixerGivesUpTheEffectNearestItsEndNeverTheMusic) {
    AudioMixer m;
    m.addClip("long", flat(1000, 0.01f));
    m.addClip("short", flat(10, 0.01f));
    VoiceId music = m.play("long", 1, true, AudioChannel::Music);
    VoiceId nearEnd = m.play("short", 1, false, AudioChannel::Effects);
    // Starts at 2 because the music and the short effect already hold two places.
    for (int i = 2; i < AudioMixer::kMaxVoices; ++i)
        m.play("long", 1, false, AudioChannel::Effects);
    // One voice too many: the short effect has 10 frames left against 1000 for the others, so it
    // gives way.
    VoiceId extra = m.play("long", 1, false, AudioChannel::Effects);
    EXPECT_TRUE(m.playing(extra));
    EXPECT_TRUE(m.playing(music));
    EXPECT_FALSE(m.playing(nearEnd));
}

} // namespace
