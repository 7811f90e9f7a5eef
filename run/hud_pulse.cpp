#include "run/hud_pulse.hpp"

#include "foundations/keys.hpp"
#include "platform/runtime/runtime.hpp"
#include "platform/ui/widgets.hpp"
#include "run/deplacemennt.hpp"

namespace tessaro {

float HudPulse::sizeAt(float age) {
    if (!(age > 0) || age >= kSeconds)
        return 1;
    // Up in the first third, eased out; back down in the rest, eased in and out.
    constexpr float kRise = 0.3f;
    float u = age / kSeconds;
    float k;
    if (u < kRise) {
        float v = u / kRise;
        k = 1 - (1 - v) * (1 - v);
    } else {
        float v = (u - kRise) / (1 - kRise);
        k = 1 - v * v * (3 - 2 * v);
    }
    return 1 + kGrowth * k;
}

void HudPulse::start() {
    gemsSeen_ = player ? player->coinsParty : 0;
    best_ = runtime().prefs().getInt(keys::HighScore);
    bestPassed_ = false;
}

void HudPulse::update() {
    if (player) {
        if (player->coinsParty > gemsSeen_)
            gemsAge_ = 0;
        gemsSeen_ = player->coinsParty;
        // A first game has no best to pass.
        if (!bestPassed_ && best_ > 0 && player->scoreTotal > best_) {
            bestPassed_ = true;
            scoreAge_ = 0;
        }
    }
    // Real seconds: the pulse keeps its length in the slow motion.
    float dt = runtime().time().unscaledDeltaTime();
    float gemsSize = sizeAt(gemsAge_), scoreSize = sizeAt(scoreAge_);
    if (gems)
        gems->drawScale = gemsSize;
    if (gemIcon)
        gemIcon->drawScale = gemsSize;
    if (score)
        score->drawScale = scoreSize;
    gemsAge_ += dt;
    scoreAge_ += dt;
}

void HudPulse::references(References& r) {
    r(TESSARO_REF(player));
    r(TESSARO_REF(score));
    r(TESSARO_REF(gems));
    r(TESSARO_REF(gemIcon), Need::Optional); // a wallet without its gem: only the count pulses
}

} // namespace tessaro
