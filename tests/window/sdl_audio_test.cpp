// The window's sound device: a clip it was never given plays nothing and is logged once, not at every
// play (a gem chime at each pickup).
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/sdl/sdl_audio.hpp"
#include "tests/support/capture_log.hpp"

using namespace tessaro;

namespace {

TEST(SdlAudio, AnUnknownClipPlaysNothingAndIsLoggedOnce) {
    setenv("SDL_AUDIODRIVER", "dummy", 1); // a device without a sound card
    Log log;
    test::CaptureLog capture{log};
    sdl::SdlAudio audio(log);
    if (!audio.open())
        GTEST_SKIP() << "no dummy audio device";
    audio.addClip("known", std::vector<float>(100, 0.1f));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(audio.play("missing", 1, false, AudioChannel::Effects), 0u);
    EXPECT_NE(audio.play("known", 1, false, AudioChannel::Effects), 0u);
    EXPECT_EQ(capture.count("unknown sound: missing"), 1u);
}

} // namespace
