// The roulette's strip and the skin won have their sounds, on the effects channel.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/audio.hpp"
#include "platform/headless/recording_audio.hpp"
#include "tests/collection/collection_fixture.hpp"

using namespace tessaro;
using test::CollectionFixture;

namespace {

TEST(EffectSounds, APaidDrawPlaysTheStripWhenPushedAndTheFanfareWhenTheSkinIsWon) {
    CollectionFixture g(VideoOutcome::NeverLoads, 3);
    auto& audio = static_cast<RecordingAudio&>(g.rt.audio());
    // Exactly the price of a first draw, so the wallet falling from 5 to 0 shows below that the
    // draw was paid.
    g.prefs.setInt(keys::Coin, 5);
    g.openRoulette();
    ASSERT_TRUE(g.runUntil([&] { return g.pressable(names::object::Launch); }, 200));
    // Counts over the whole recorded list, which the test never clears: an expected 1 also fails
    // on a repeated sound, and a clip played on another channel counts as 0.
    auto played = [&](const char* clip) {
        return std::count_if(audio.played.begin(), audio.played.end(), [&](const RecordingAudio::Played& p) {
            return p.clip == clip && p.channel == AudioChannel::Effects;
        });
    };
    g.press(names::object::Launch);
    EXPECT_EQ(played(names::clip::roulette), 0); // the push comes 2 s later
    // The draw is paid at the push, so the emptied wallet marks when to check the strip's sound;
    // the wait takes about 200 of these 400 frames.
    ASSERT_TRUE(g.runUntil([&] { return g.prefs.getInt(keys::Coin) == 0; }, 400));
    EXPECT_EQ(played(names::clip::roulette), 1);
    EXPECT_EQ(played(names::clip::reward), 0);
    ASSERT_TRUE(g.runUntil([&] { return g.shown(names::object::HUD_Récompense); }, 3000));
    EXPECT_EQ(played(names::clip::reward), 1);
}

} // namespace
