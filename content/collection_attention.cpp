#include "content/builders.hpp"
#include "content/collection.hpp"
#include "content/economy.hpp"
#include "foundations/names.hpp"
#include "shell/gestion_hud.hpp"

namespace tessaro::content {

namespace {
// Which menu button calls for attention with which animation; pressing the button answers the call.
struct Call {
    const char* button;
    Animator* GestionAnimation::*animation;
    void (GestionAnimation::*answer)(bool);
};
const Call kCalls[] = {
    {names::object::SkinsButton, &GestionAnimation::Skin, &GestionAnimation::SkinAnimation},
    {names::object::RouletteButton, &GestionAnimation::BuySkin, &GestionAnimation::BuySkinAnimation},
    {names::object::UpgradesButton, &GestionAnimation::Upgrades, &GestionAnimation::UpgradesAnimation},
    {names::object::MissionsButton, &GestionAnimation::Mission, &GestionAnimation::MissionAnimation},
};
} // namespace

// The collection's and the upgrades' and missions' entries get their pulse (the decor screen makes the
// decor's and the leaderboard's), each calmed by a press on its entry.
void buildAttentionAnimations(Scene& s) {
    auto* animations = named<GestionAnimation>(s, names::object::HUDAnimations);
    if (!animations)
        return;
    for (const Call& call : kCalls) {
        auto* b = named<Button>(s, call.button);
        if (!b || animations->*call.animation)
            continue;
        animations->*call.animation = &attentionAnimation(s, *b);
        b->onClick.add([animations, answer = call.answer] { (animations->*answer)(false); });
    }
    // The leaderboard's pulse comes with the decor themes, which set it; its entry calms it.
    if (auto* ranking = named<Button>(s, names::object::RankingButton); ranking && animations->ScoreBoard)
        ranking->onClick.add([animations] { animations->ScoreBoardAnimation(false); });
}

} // namespace tessaro::content
