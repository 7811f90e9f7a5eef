// The run's HUD pulses: the gem count at each gem picked up, the score once when it passes the best
// score; each pulse swells the drawn label and eases it back to its size within a quarter of a second.
#include <gtest/gtest.h>

#include <algorithm>

#include "foundations/keys.hpp"
#include "platform/physics.hpp"
#include "run/hud_pulse.hpp"
#include "tests/game/game_fixture.hpp"

using namespace tessaro;

namespace {

// The frames (of 10 ms) a label is drawn bigger, and the biggest it gets.
struct Swell {
    int frames = 0;
    int pulses = 0;
    float biggest = 1;
    bool was = false;
    void see(const Widget& w) {
        bool on = w.drawScale != 1;
        frames += on;
        pulses += on && !was;
        biggest = std::max(biggest, w.drawScale);
        was = on;
    }
};

TEST(HudPulse, TheGemCountPulsesAtAPickupAndTheScoreOnceWhenItPassesTheBest) {
    EXPECT_EQ(HudPulse::sizeAt(0), 1);
    EXPECT_EQ(HudPulse::sizeAt(HudPulse::kSeconds), 1);
    EXPECT_NEAR(HudPulse::sizeAt(HudPulse::kSeconds * 0.3f), 1 + HudPulse::kGrowth, 1e-4f);

    test::GameFixture g;
    g.prefs.setInt(keys::HighScore, 3); // read as the scene starts
    g.startRun();
    Deplacemennt& p = g.player();
    Swell gems, score;
    auto watch = [&](int frames, float step) {
        for (int i = 0; i < frames; ++i) {
            if (step > 0) { // above the obstacles
                Vec3 at = p.transform().position();
                p.transform().setPosition({at.x + step, 6, 0});
            }
            g.rt.frame();
            gems.see(*p.coins);
            score.see(*p.Score);
        }
    };
    watch(50, 0);
    EXPECT_EQ(gems.frames, 0);

    GameObject& o = g.rt.scene().create("gem");
    o.setTag(names::tag::Emeraude);
    o.addComponent<BoxCollider>().isTrigger = true;
    o.transform().setPosition(p.transform().position());
    watch(60, 0);
    EXPECT_EQ(p.coinsParty, 1);
    EXPECT_EQ(gems.pulses, 1);
    EXPECT_GT(gems.biggest, 1.2f);
    EXPECT_LE(gems.frames, 26); // a quarter of a second
    EXPECT_EQ(p.coins->drawScale, 1);
    EXPECT_EQ(score.frames, 0);

    // From a score of 0 far past the best of 3: one pulse, as it passes.
    ASSERT_LT(p.scoreTotal, 3);
    watch(600, 2);
    EXPECT_GT(p.scoreTotal, 6);
    EXPECT_EQ(score.pulses, 1);
    EXPECT_GT(score.biggest, 1.2f);
    EXPECT_EQ(p.Score->drawScale, 1);
    EXPECT_TRUE(p.Strt);
}

} // namespace
