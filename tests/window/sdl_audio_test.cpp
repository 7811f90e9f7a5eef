// The window's sound device (SDL's dummy driver: a device without a sound card): a clip it was never given
// plays nothing and is logged once, not at every play (a gem chime at each pickup); the device opens once
// the game shows and its clips are made aside, the music asked for before that coming in once made; a
// clip given as a maker is made when first played, once, and a device closing makes what was asked first.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <optional>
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

// Waits up to ten seconds for what a thread of the device does.
template <class Done> bool eventually(Done done) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return done();
}

// A second of a steady level, made as it plays.
struct SteadyStream : ClipStream {
    size_t length;
    explicit SteadyStream(int rate) : length(static_cast<size_t>(rate)) {}
    size_t frames() const override { return length; }
    void render(size_t, float* out, size_t n) const override { std::fill(out, out + n, 0.1f); }
};

// A maker of such a stream that counts its calls and keeps the rate it was asked for.
struct CountingMaker {
    std::atomic<int> calls{0};
    std::atomic<int> rate{0};
    AudioDevice::ClipMaker maker() {
        return [this](int r) {
            ++calls;
            rate = r;
            return std::make_shared<SteadyStream>(r);
        };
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

TEST_F(DummyAudio, AClipGivenAsAMakerIsMadeWhenFirstPlayedAndOnlyOnce) {
    CountingMaker menuTrack, otherTrack, neverPlayed;
    VoiceId early = audio.play("menu track", 0.5f, true, AudioChannel::Music); // the scene's start
    bool started = start([&](AudioDevice& made) {
        made.addClip("chime", std::vector<float>(100, 0.1f));
        made.addClipMaker("menu track", menuTrack.maker());
        made.addClipMaker("other track", otherTrack.maker());
        made.addClipMaker("never played", neverPlayed.maker());
    });
    if (!started)
        GTEST_SKIP() << "no dummy audio device";
    ASSERT_TRUE(eventually([&] { return audio.playing(early); })) << "the music asked for early comes in";
    EXPECT_EQ(menuTrack.calls, 1);
    EXPECT_EQ(menuTrack.rate, audio.sampleRate());

    // Another track, played after the start (a reloaded scene's pick): made then, and played once made;
    // asked for again meanwhile, it is made once.
    EXPECT_FALSE(audio.hasClip("other track"));
    EXPECT_EQ(audio.play("other track", 1, false, AudioChannel::Effects), 0u) << "not made yet: not heard";
    VoiceId other = audio.play("other track", 1, true, AudioChannel::Music);
    EXPECT_NE(other, 0u);
    ASSERT_TRUE(eventually([&] { return audio.playing(other); }));
    audio.stop(other);
    VoiceId again = audio.play("other track", 1, true, AudioChannel::Music);
    EXPECT_TRUE(audio.playing(again)) << "made before: plays at once";
    EXPECT_EQ(otherTrack.calls, 1);

    EXPECT_EQ(neverPlayed.calls, 0);
    EXPECT_FALSE(audio.hasClip("never played"));
    EXPECT_EQ(capture.count("unknown sound"), 0u);
    // What was made is said (from the maker's thread, once it handed the clip over).
    EXPECT_TRUE(capture.contains("sound: 1 clips made ("));
    EXPECT_TRUE(capture.contains(" Hz), 3 to make when first played"));
    for (const char* line : {"sound: menu track made when first played (1 s)",
                             "sound: other track made when first played (1 s)"})
        EXPECT_TRUE(eventually([&] { return capture.count(line) == 1; })) << line;
}

TEST(DummyAudioClosing, ADeviceClosingMakesTheClipsAskedForFirstAndNoOthers) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    Log log;
    CountingMaker asked, notAsked;
    {
        sdl::SdlAudio audio{log};
        audio.play("asked", 1, true, AudioChannel::Music);
        audio.start([&](AudioDevice& made) {
            made.addClipMaker("asked", asked.maker());
            made.addClipMaker("not asked", notAsked.maker());
        });
        if (!audio.open())
            GTEST_SKIP() << "no dummy audio device";
    } // closed at once, the clips perhaps not made yet
    EXPECT_EQ(asked.calls, 1);
    EXPECT_EQ(notAsked.calls, 0);
}

} // namespace
