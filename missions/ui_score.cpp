#include "missions/ui_score.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <utility>
#include <vector>

#include "collection/skin.hpp"
#include "foundations/keys.hpp"
#include "foundations/saturating.hpp"
#include "foundations/saved_progress.hpp"
#include "missions/gestion_mission.hpp"
#include "platform/runtime/runtime.hpp"
#include "platform/ui/widgets.hpp"

namespace tessaro {

int64_t roundHalfToEven(float value) {
    if (!std::isfinite(value))
        return 0;
    // Casting a double outside the int64_t range is undefined, so the value is first held within
    // 9e18, just inside the limit of about 9.22e18.
    double v = std::clamp(static_cast<double>(value), -9e18, 9e18);
    double down = std::floor(v), frac = v - down;
    int64_t n = static_cast<int64_t>(down);
    // Works for negatives too: -2.5 has floor -3 and fraction 0.5, -3 is odd, so the result is -2.
    if (frac > 0.5 || (frac == 0.5 && n % 2 != 0))
        ++n;
    return n;
}

namespace {
// A bar: its horizontal scale, its vertical kept, its depth 0.
void setBar(GameObject* bar, float horizontal) {
    if (!bar)
        return;
    Vec3 s = bar->transform().localScale();
    bar->transform().setLocalScale({horizontal, s.y, 0});
}
// A stored per-game score as the whole number it holds.
int64_t wholeScore(float score) {
    if (!std::isfinite(score))
        return 0;
    // The upper bound is the largest float below 2^31; 2147483647 itself would round up to 2^31 as
    // a float. The cast drops the fraction, so 12.9 counts as 12.
    return static_cast<int64_t>(std::clamp(score, -2147483648.f, 2147483520.f));
}
} // namespace

void Ui_score::references(References& r) {
    r(TESSARO_REF(HighScore));
    r(TESSARO_REF(NombredeGame));
    r(TESSARO_REF(Moyenne));
    r(TESSARO_REF(GemmesCollected));
    r(TESSARO_REF(TotalScore));
    r(TESSARO_REF(skin));
    r(TESSARO_REF(GlobalProgression));
    r(TESSARO_REF(PourcentageGlobalProgression));
    r(TESSARO_REF(SkinProgression));
    r(TESSARO_REF(SkinGlobalProgression));
    r(TESSARO_REF(MissionProgression));
    r(TESSARO_REF(MissionProgressionPourcentage));
}

void Ui_score::SetScrore() {
    Runtime& rt = runtime();
    Preferences& prefs = rt.prefs();
    Log& log = rt.log();
    setNumber(HighScore, prefs.getInt(keys::HighScore));
    setNumber(NombredeGame, prefs.getInt(keys::nbrParties));
    setNumber(Moyenne, roundHalfToEven(prefs.getFloat(keys::Moyenne)));
    setNumber(GemmesCollected, prefs.getInt(keys::CoinAll));

    // Total score: the stored scores of the games counted, in game order.
    const int32_t n = savedGameCount(prefs);
    log.debug([&](LogLine& l) { l << n << "c'est le nombre de partie"; });
    std::vector<std::pair<int32_t, float>> scores = storedGameScores(prefs);
    int64_t total = 0;
    for (auto& game : scores) {
        const float score =
            game.second; // a plain name: a lambda cannot capture a structured binding in clang 14
        log.debug([&](LogLine& l) { l << score; });
        total = saturatingAdd(total, wholeScore(score));
    }
    log.debug([&](LogLine& l) { l << "total score :" << total; });
    setNumber(TotalScore, total);

    // Skins owned: the catalogue's names are their ownership keys.
    int64_t owned = 0, catalogue = 0;
    if (skin)
        for (GameObject* t : skin->Skin1) {
            ++catalogue;
            owned += t && prefs.getInt(t->name()) == 1;
        }
    log.debug([&](LogLine& l) { l << owned << "c'est le nombre de skin unlocked"; });
    const int64_t s = catalogue > 0 ? owned * 100 / catalogue : 0;
    log.debug([&](LogLine& l) { l << "C'est le ratio " << s; });
    log.debug([&](LogLine& l) { l << "C'est le pourecentage" << s; });
    setNumber(SkinGlobalProgression, s, {}, "%");
    setBar(SkinProgression, 1.f - static_cast<float>(s) / 100.f);

    // Missions: each one completed counts as one percent (and more than 100 go past the bar's end).
    int64_t m = 0;
    for (const MissionRule& rule : kMissionRules)
        m += missionsCompleted(prefs, rule);
    setNumber(MissionProgressionPourcentage, m, {}, "%");
    setBar(MissionProgression, 1.f - static_cast<float>(m) / 100.f);

    setBar(GlobalProgression,
           ((1.f - static_cast<float>(s) / 100.f) + (1.f - static_cast<float>(m) / 100.f)) / 2.f);
    setNumber(PourcentageGlobalProgression, (s + m) / 2, {}, "%");
    setNumber(GemmesCollected, prefs.getInt(keys::CoinAll));
}

} // namespace tessaro
