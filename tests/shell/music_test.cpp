// The background music of a scene: a track at random, and a scene without a player or without tracks
// that goes on silently with one warning.
#include <gtest/gtest.h>

#include "platform/headless/recording_audio.hpp"
#include "platform/runtime/runtime.hpp"
#include "shell/music.hpp"
#include "tests/support/capture_log.hpp"

using namespace tessaro;

namespace {

// rt comes first because log and audio are initialised from it. The log is attached before the
// scene loads, so a warning given while it starts is captured. The cast holds only as long as the
// runtime's default audio is a RecordingAudio.
struct MusicScene {
    Runtime rt;
    test::CaptureLog log{rt.log()};
    RecordingAudio& audio = static_cast<RecordingAudio&>(rt.audio());

    MusicScene(bool withSource, std::vector<std::string> tracks, uint64_t seed = 1)
        : rt(Runtime::Services{.seed = seed}) {
        // Captured by value: the runtime keeps this function after the constructor's parameters
        // are gone.
        rt.registerScene("T", [=](Scene& s) {
            GameObject& o = s.create("Music");
            auto& m = o.addComponent<music>();
            if (withSource) {
                auto& src = o.addComponent<AudioSource>();
                src.loop = true;
                src.channel = AudioChannel::Music;
                m.audioSource = &src;
            }
            m.musique = tracks;
        });
        rt.loadScene("T");
        rt.runFrames(3);
    }
};

TEST(Music, WithASingleTrackThatTrackAlwaysPlays) {
    // Five seeds, so that the result does not hang on one lucky draw.
    for (uint64_t seed = 1; seed < 6; ++seed) {
        MusicScene m(true, {"only"}, seed);
        ASSERT_EQ(m.audio.looping(), std::vector<std::string>{"only"});
    }
}

TEST(Music, NoPlayerOrNoTrackPlaysNothingAndSaysSoOnce) {
    MusicScene noSource(false, {"a", "b"});
    MusicScene noTracks(true, {});
    for (MusicScene* m : {&noSource, &noTracks}) {
        EXPECT_EQ(m->audio.playCount, 0u);
        size_t warnings = 0;
        for (auto& l : m->log.lines)
            warnings += l.level == LogLevel::Warning && l.text.starts_with("music:");
        // Exactly one after three frames: the warning must not come back each frame.
        EXPECT_EQ(warnings, 1u);
    }
}

} // namespace
