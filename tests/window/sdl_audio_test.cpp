// The window's sound device (SDL's dummy driver: a device without a sound card): a clip it was never given
// plays nothing and is logged once, not at every play (a gem chime at each pickup); the device opens once
// the game shows and its clips are made aside, the music asked for before that coming in once made.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/sdl/sdl_audio.hpp"
#include "tests/support/capture_log.hpp"

using namespace tessaro;

namespace {

struct DummyAudio : ::testing::Test {
    void SetUp() override { setenv("SDL_AUDIODRIVER", "dummy", 1); }
    Log log;
    test::CaptureLog capture{log};
    sdl::SdlAudio audio{log};

    // Starts the device with those clips made aside, and waits until they are in; false without a device.
    bool start(std::function<void(AudioDevice&)> makeClips) {
        audio.start(std::move(makeClips));
        if (!audio.open())
            return false;
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!audio.clipsReady() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return audio.clipsReady();
    }
};

TEST_F(DummyAudio, AnUnknownClipPlaysNothingAndIsLoggedOnce) {
    if (!start(nullptr))
        GTEST_SKIP() << "no dummy audio device";
    audio.addClip("known", std::vector<float>(100, 0.1f));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(audio.play("missing", 1, false, AudioChannel::Effects), 0u);
    EXPECT_NE(audio.play("known", 1, false, AudioChannel::Effects), 0u);
    EXPECT_EQ(capture.count("unknown sound: missing"), 1u);
}

TEST_F(DummyAudio, MusicAskedForBeforeItsClipIsMadePlaysOnceMadeAndAnEffectMeanwhileIsNot) {
    VoiceId music = audio.play("music", 0.5f, true, AudioChannel::Music);
    VoiceId stopped = audio.play("wind", 0.5f, true, AudioChannel::Music);
    EXPECT_NE(music, 0u);
    EXPECT_NE(stopped, music);
    EXPECT_EQ(audio.play("chime", 1, false, AudioChannel::Effects), 0u);
    audio.stop(stopped); // stopped before it could play: it never does
    audio.setVoiceVolume(music, 0.3f);
    EXPECT_FALSE(audio.playing(music));
    int rate = 0;
    bool started = start([&rate](AudioDevice& made) {
        rate = made.sampleRate();
        for (const char* clip : {"music", "wind", "chime"})
            made.addClip(clip, std::vector<float>(made.sampleRate(), 0.1f));
    });
    if (!started)
        GTEST_SKIP() << "no dummy audio device";
    EXPECT_EQ(rate, audio.sampleRate()) << "the clips are made at the device's rate";
    EXPECT_TRUE(audio.playing(music));
    EXPECT_FALSE(audio.playing(stopped));
    EXPECT_NE(audio.play("chime", 1, false, AudioChannel::Effects), 0u) << "effects play once made";
    audio.stop(music);
    EXPECT_FALSE(audio.playing(music));
    EXPECT_EQ(capture.count("unknown sound"), 0u);
}

} // namespace
